#pragma once

#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Shader.h"
#include "host/object/Object.h"

namespace resident::host {

// A shader with its default inputs. Per-draw property blocks override them.
class Material final : public Object {
public:
    explicit Material(Shader* shader, std::string name = {});

    // The shader while it exists; null once its program was dropped.
    Shader* shader() const { return shader_.get(); }
    PropertyBlock& properties() { return properties_; }
    const PropertyBlock& properties() const { return properties_; }

    // Instanced draws are only issued for materials that allow them.
    bool enableInstancing = false;
    // The render queue set on the material; -1 takes the shader's.
    int renderQueueOverride = -1;
    // The queue draws fall in: the override, else Transparent for a shader
    // that blends and Geometry for one that does not.
    int renderQueue() const;

private:
    Ref<Shader> shader_;
    PropertyBlock properties_;
};

}  // namespace resident::host
