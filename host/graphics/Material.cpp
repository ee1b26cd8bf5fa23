#include "host/graphics/Material.h"

namespace resident::host {

Material::Material(Shader* shader, std::string name) : Object(std::move(name)), shader_(shader) {}

}  // namespace resident::host
