#pragma once

#include <nlohmann/json.hpp>

namespace resident::host {

class SceneObject;

// The template JSON of a live subtree (see ObjectTemplate.h), for saving
// scenes and checking round trips: Parse + Instantiate of the result rebuilds
// an equal tree. Only registered components are written (others are left out
// with a warning). References outside the subtree, and to components of
// unregistered types, cannot be written as paths: they are saved as null with a
// warning. Objects and components already marked destroyed are left out, and so
// are objects below the root flagged ObjectFlags::DontSave.
nlohmann::json ToTemplateJson(const SceneObject& root);

}  // namespace resident::host
