#pragma once

#include <memory>
#include <vector>

#include "host/object/Object.h"
#include "host/tasks/Cancellation.h"

namespace host {

class SceneObject;
class Transform;
class Engine;

// Behaviour attached to a scene object. The frame loop calls the hooks in
// this order: Awake (once, when first active), OnEnable, Start (once, before the
// first update), FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& sceneObject() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, awake, and its scene object active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }
    bool hasStarted() const { return started_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Fires when this component is torn down.
    CancellationToken destroyCancellationToken();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    void MarkDestroyed() override;
    void Teardown() override;

private:
    friend class SceneObject;
    friend class Engine;
    friend class ComponentAccess;

    // Brings the live state in line with enabled and activeInHierarchy.
    void Refresh();
    void RunAwake();
    void RunTeardownHooks();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;         // between OnEnable and OnDisable
    bool startQueued_ = false;  // waiting in the engine's start list
    bool tornDown_ = false;
    bool dead_ = false;  // mirrors the destroyed flag where the frame loop reads it hot
    int updateSlot_ = -1;       // index in the engine's live list
    std::unique_ptr<CancellationSource> destroyed_;
};

// Lets the engine and tests call the protected hooks without making them public.
class ComponentAccess {
public:
    static void Start(Component& c) { c.Start(); }
    static void FixedUpdate(Component& c) { c.FixedUpdate(); }
    static void Update(Component& c) { c.Update(); }
    static void LateUpdate(Component& c) { c.LateUpdate(); }
};

}  // namespace host

// The template members above are defined at the end of SceneObject.h.
#include "host/scene/SceneObject.h"
