#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/RectTransform.h"
#include "host/scene/Transform.h"

namespace resident {

namespace host {

class Component;
class Scene;

// A node of the scene tree: a name, an active flag, a transform, components
// and children. It owns its components and its children.
class SceneObject final : public Object {
public:
    // Creates a root object in the active scene (or under `parent`).
    static SceneObject* Create(std::string name = "New Game Object");
    static SceneObject* Create(std::string name, Transform* parent);
    static SceneObject* CreateUI(std::string name, Transform* parent = nullptr);
    // The first active object with that name in any loaded scene, or a path
    // "root/child" from a root.
    static SceneObject* Find(std::string_view name);
    // Moves the object's root into the persistent scene, which survives scene changes.
    static void DontDestroyOnLoad(SceneObject* object);

    ~SceneObject() override;

    Transform& transform() const { return *transform_; }
    RectTransform* rectTransform() const { return transform_->asRect(); }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Goes up each time the object stops being active in the hierarchy, so a
    // watcher can tell it was deactivated even if it is active again.
    std::uint32_t deactivationCount() const { return deactivations_; }

    std::string tag = "Untagged";
    int layer = 0;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        static_cast<Component*>(raw)->phases_ = Component::PhasesOf<T>();
        Attach(std::move(owned));
        return raw;
    }
    Component* Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parentObject())
            if (includeInactive || o->activeInHierarchy_)
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<SceneObject>>& childObjects() const { return children_; }
    SceneObject* parentObject() const { return parent_; }

protected:
    void MarkDestroyed() override;
    void Teardown() override;

private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Engine;
    friend class Component;
    SceneObject(std::string name, bool rect);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }

    // Marks an object whose lists are being walked, or one of whose components
    // is inside a hook, for as long as that lasts. Immediate destruction frees
    // such an object (or one above it) only at the end of the frame, after
    // running its hooks at once.
    class WalkScope {
    public:
        explicit WalkScope(const SceneObject& object);
        ~WalkScope();
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
    };
    bool IsWalked() const;
    bool SubtreeIsWalked() const;

    static SceneObject* Place(std::unique_ptr<SceneObject> object, Transform* parent);
    // Takes this object out of its parent's or scene's list.
    std::unique_ptr<SceneObject> Detach();
    void RefreshHierarchy(bool parentActive);
    void SetSceneRecursive(Scene* scene);
    void RunDestroyHooks();
    void RemoveComponent(Component* component);

    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    std::uint32_t deactivations_ = 0;
};

}  // namespace host

namespace host {

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace host

}  // namespace resident
