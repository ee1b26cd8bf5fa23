#pragma once

#include "host/math/Quaternion.h"
#include "host/math/Vector.h"
#include "host/object/ObjectTemplate.h"

namespace resident::host {

class SceneObject;
class Transform;

// Building a scene object tree from a template follows the engine convention:
// the whole tree is created inactive, every field value (references into the
// new tree included) is set, and only then is the root given its own active
// flag, so each component's Awake and OnEnable run with all fields in place.
// Objects that end up inactive in the hierarchy get no Awake yet.
//
// Unknown component types throw InvalidDataError with the JSON path
// ("children[0].components[1].type: unknown component type 'Foo'") before any
// object is created. Unknown field names and values of the wrong type are
// logged as warnings; such fields keep the component's defaults. Names are
// taken from the template as they are.

// Under `parent` (the active scene's root when null). The template's root
// placement is local to the parent, or with `worldPositionStays` taken as the
// world placement.
SceneObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr,
                         bool worldPositionStays = false);
// With the root at the world `position` and `rotation`.
SceneObject* Instantiate(const ObjectTemplate& objectTemplate, Vec3 position, Quaternion rotation,
                         Transform* parent = nullptr);

}  // namespace resident::host
