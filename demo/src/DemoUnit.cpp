/*
 * Keeps a fighter's health and two countdown timers, one for the flash and one for the lunge. The
 * action methods only set health or start a timer; Update runs the timers down and turns them into
 * the body's colour and the x position.
 */
#include "DemoUnit.h"

#include <algorithm>

#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace demo {

using namespace resident;

void DemoUnit::RegisterType() {
    host::TypeRegistry::Register<DemoUnit>("DemoUnit")
        .Field("Team", &DemoUnit::Team)
        .Field("MaxHp", &DemoUnit::MaxHp)
        .Field("Attack", &DemoUnit::Attack)
        .Field("Healer", &DemoUnit::Healer)
        .Field("Element", &DemoUnit::UnitElement)
        .Field("Body", &DemoUnit::Body);
}

void DemoUnit::Awake() {
    // Taken once, so each frame's offset starts from the same spot and lunges never add up to a
    // drift.
    homeX_ = transform().localPosition().x;
    Revive();
}

void DemoUnit::Revive() {
    hp_ = MaxHp;
    flash_ = 0;
    lunge_ = 0;
    sceneObject().SetActive(true);
}

void DemoUnit::TakeDamage(std::int32_t amount) {
    hp_ = std::max(0, hp_ - amount);
    flash_ = 0.15f;
}

void DemoUnit::Heal(std::int32_t amount) {
    hp_ = std::min(MaxHp, hp_ + amount);
}

void DemoUnit::Lunge() {
    lunge_ = 0.25f;
}

void DemoUnit::Update() {
    const float dt = host::Time::deltaTime();
    flash_ = std::max(0.0f, flash_ - dt);
    lunge_ = std::max(0.0f, lunge_ - dt);
    if (auto* body = Body.get()) {
        const float white = flash_ > 0 ? 0.45f : 1.0f;
        // A unit at zero health is grey and half transparent even while its flash still runs.
        body->color = alive() ? host::Color{1, white, white, 1} : host::Color{0.4f, 0.4f, 0.4f, 0.5f};
    }
    // Out and back along x: a tent over the lunge's quarter second.
    const float reach = (lunge_ > 0.125f ? 0.25f - lunge_ : lunge_) * 3.2f;
    // At lunge_ 0.2 the reach is 0.05 * 3.2 = 0.16; it peaks at 0.4 when lunge_ is 0.125.
    auto p = transform().localPosition();
    p.x = homeX_ + (Team == 0 ? reach : -reach);
    transform().setLocalPosition(p);
}

}  // namespace demo
