#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace resident::host {

class Component;
class Object;
class SceneObject;

// What a field conversion needs to know about the tree around the component:
// reference fields name objects by their path inside a template instance (when
// read from or written to JSON), or follow an original subtree to its copy
// (when cloned). Plain value fields ignore it.
class FieldContext {
public:
    using CopyMap = std::unordered_map<const Object*, Object*>;

    FieldContext() = default;
    // Paths are relative to `root`; "" is the root itself.
    static FieldContext ForTree(const SceneObject& root);
    // Objects found in `copies` are replaced by their copy; the map must outlive the context.
    static FieldContext ForClone(const CopyMap& copies);

    // The object at a slash-separated path of child names below the root, or null.
    SceneObject* Resolve(std::string_view path) const;
    // The path of `object` from the root, or nothing when it lies outside the tree.
    std::optional<std::string> PathOf(const SceneObject& object) const;
    // The copy of `original` when it belongs to the cloned subtree, otherwise `original`.
    Object* CopyOf(Object* original) const;

    // The `index`-th live component on `owner` registered as `typeName`, or null.
    static Component* FindComponent(const SceneObject& owner, std::string_view typeName, int index);
    // The position of `component` among the live components of the same
    // registered type on its scene object (so a path can tell them apart).
    static int IndexAmongSameType(const Component& component);
    // Registered name of the component's type, "" when it is not registered.
    static std::string_view RegisteredName(const Component& component);

private:
    const SceneObject* root_ = nullptr;
    const CopyMap* copies_ = nullptr;
};

}  // namespace resident::host
