#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/object/Object.h"
#include "host/tasks/Cancellation.h"

namespace resident::host {

class SceneObject;
class Transform;
class Engine;

// Behaviour attached to a scene object. The frame loop calls the hooks in
// this order: Awake (once, when first active), OnEnable, Start (once, before the
// first update), FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy.
class Component : public Object {
public:
    // The per-frame hooks a component type overrides; the frame loop calls
    // only those. Types created by name get all of them.
    enum Phase : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllPhases = 7 };
    template <class T>
    static constexpr std::uint8_t PhasesOf() {
        // Naming an inherited protected hook through T is allowed here and has
        // the base's member type; an override (of any access) has not.
        constexpr bool inheritsFixed = requires {
            requires std::same_as<decltype(&T::FixedUpdate), void (Component::*)()>;
        };
        constexpr bool inheritsUpdate = requires {
            requires std::same_as<decltype(&T::Update), void (Component::*)()>;
        };
        constexpr bool inheritsLate = requires {
            requires std::same_as<decltype(&T::LateUpdate), void (Component::*)()>;
        };
        return static_cast<std::uint8_t>((inheritsFixed ? 0 : kFixedUpdate) | (inheritsUpdate ? 0 : kUpdate) |
                                         (inheritsLate ? 0 : kLateUpdate));
    }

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
    bool dead_ = false;     // mirrors the destroyed flag where the frame loop reads it hot
    bool counted_ = false;  // in the engine's live count
    // Index in each of the engine's per-phase live lists (fixed, update, late), or -1.
    int phaseSlots_[3] = {-1, -1, -1};
    std::uint8_t phases_ = kAllPhases;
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

}  // namespace resident::host

// The template members above are defined at the end of SceneObject.h.
#include "host/scene/SceneObject.h"
