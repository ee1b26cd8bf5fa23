/*
 * Answers the questions reference fields ask about their surroundings. A context is made either
 * for a tree, where Resolve and PathOf translate between paths and objects, or for a clone, where
 * CopyOf maps originals to copies; the half that was not set up gives a neutral answer.
 */
#include "host/object/FieldContext.h"

#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

FieldContext FieldContext::ForTree(const SceneObject& root) {
    FieldContext context;
    context.root_ = &root;
    return context;
}

FieldContext FieldContext::ForClone(const CopyMap& copies) {
    FieldContext context;
    context.copies_ = &copies;
    return context;
}

SceneObject* FieldContext::Resolve(std::string_view path) const {
    if (!root_) return nullptr;
    Transform* found = root_->transform().Find(path);
    return found ? &found->sceneObject() : nullptr;
}

std::optional<std::string> FieldContext::PathOf(const SceneObject& object) const {
    if (!root_) return std::nullopt;
    const Transform& rootTransform = root_->transform();
    if (!object.transform().IsChildOf(&rootTransform)) return std::nullopt;
    return object.transform().PathFrom(&rootTransform);
}

Object* FieldContext::CopyOf(Object* original) const {
    if (!copies_ || !original) return original;
    auto it = copies_->find(original);
    return it == copies_->end() ? original : it->second;
}

// Counting starts at 0 and skips destroyed components and other types: with live components A, B,
// A, asking for "A" at index 1 returns the third.
Component* FieldContext::FindComponent(const SceneObject& owner, std::string_view typeName, int index) {
    int seen = 0;
    for (const auto& c : owner.components()) {
        if (c->isDestroyed() || RegisteredName(*c) != typeName) continue;
        if (seen++ == index) return c.get();
    }
    return nullptr;
}

// Must count the same way as FindComponent, or a saved index would lead back to a different
// component.
int FieldContext::IndexAmongSameType(const Component& component) {
    std::string_view name = RegisteredName(component);
    int index = 0;
    for (const auto& c : component.sceneObject().components()) {
        if (c.get() == &component) return index;
        if (!c->isDestroyed() && RegisteredName(*c) == name) ++index;
    }
    return index;
}

std::string_view FieldContext::RegisteredName(const Component& component) {
    return TypeRegistry::TypeNameOf(component);
}

}  // namespace resident::host
