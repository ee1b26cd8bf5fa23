#pragma once

#include <cstdint>
#include <string>

#include "BattleRules.h"
#include "host/graphics/SpriteRenderer.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"

namespace demo {

// One fighter on the field, placed by the battle template: its team, its
// numbers, and the sprite that flashes when it is struck.
class DemoUnit final : public resident::host::Component {
public:
    static void RegisterType();

    std::int32_t Team = 0;  // 0 blue (left), 1 red (right)
    std::int32_t MaxHp = 1000;
    std::int32_t Attack = 100;
    bool Healer = false;
    std::int32_t UnitElement = 0;  // Element
    resident::host::Ref<resident::host::SpriteRenderer> Body;

    std::int32_t hp() const { return hp_; }
    bool alive() const { return hp_ > 0; }
    Fighter fighter() const { return {Attack, Healer, static_cast<Element>(UnitElement)}; }

    // Full health and visible again, for a new round.
    void Revive();
    void TakeDamage(std::int32_t amount);
    void Heal(std::int32_t amount);
    // A short lunge toward the enemy side.
    void Lunge();

protected:
    void Awake() override;
    void Update() override;

private:
    std::int32_t hp_ = 0;
    float flash_ = 0;
    float lunge_ = 0;
    float homeX_ = 0;
};

}  // namespace demo
