namespace resident {

#pragma once

namespace host {

class ObjectTemplate;
class SceneObject;
class Transform;

// A deep copy of `original` and its subtree, placed under `parent` (the active
// scene's root when null) with the original's local placement. Names, tags,
// layers, active and enabled flags, transforms and rectangle values are copied;
// each registered component's fields are copied through its field
// descriptors. References to objects inside the original subtree point at
// their copies; references outside it keep their target; references to
// destroyed objects come out empty. Components of unregistered types are left
// out with a warning. Like an instance, the copy is built inactive and
// activated only when every field is set. Throws ArgumentError when the
// original is already destroyed.
SceneObject* Clone(const SceneObject& original, Transform* parent = nullptr);
// Cloning a template asset is instantiating it.
SceneObject* Clone(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);

}  // namespace host

}  // namespace resident
