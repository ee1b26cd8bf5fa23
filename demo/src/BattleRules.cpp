/*
 * Turns a seeded state into blows: every draw goes through Next and moves that state on. Roll
 * makes its draws in a fixed order, spread first, then heal, element and critical, so reordering
 * them changes the battle a seed gives.
 */
#include "BattleRules.h"

namespace demo {

std::uint32_t BattleRules::Next() {
    // xorshift64*: plenty for dice, and the same everywhere.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545f4914f6cdd1dull) >> 32);
}

std::int32_t BattleRules::Pick(std::int32_t count) {
    return count > 0 ? static_cast<std::int32_t>(Next() % static_cast<std::uint32_t>(count)) : 0;
}

Blow BattleRules::Roll(const Fighter& attacker) {
    Blow blow;
    // Spread of ±25 % around the attack.
    const std::int32_t spread = attacker.attack / 2 + 1;
    // For attack 100 the spread is 51 and base runs from 75 to 125.
    const std::int32_t base = attacker.attack - attacker.attack / 4 + Pick(spread);
    if (attacker.healer && Percent() < kHealPercent) {
        blow.kind = BlowKind::Heal;
        blow.amount = base;
        return blow;
    }
    if (attacker.element != Element::None && Percent() < kElementPercent) blow.element = attacker.element;
    const bool critical = Percent() < kCriticalPercent;
    blow.kind = critical ? BlowKind::Critical : BlowKind::Hit;
    blow.amount = critical ? base * 2 : base;
    // A third of the undoubled base: 100 becomes 133, or 233 on a critical.
    if (blow.element != Element::None) blow.amount += base / 3;
    return blow;
}

}  // namespace demo
