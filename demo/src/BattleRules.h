#pragma once

#include <cstdint>

namespace demo {

enum class Element : std::int32_t { None = 0, Fire = 1, Ice = 2 };

// What one unit brings to a blow.
struct Fighter {
    std::int32_t attack = 100;
    bool healer = false;
    Element element = Element::None;
};

enum class BlowKind { Hit, Critical, Heal };

struct Blow {
    BlowKind kind = BlowKind::Hit;
    std::int32_t amount = 0;
    Element element = Element::None;  // shown as a word above the number
};

// The dice of the battle: a small generator of our own, so that a seed gives
// the same battle on every machine and every standard library.
class BattleRules {
public:
    static constexpr std::int32_t kCriticalPercent = 20;
    static constexpr std::int32_t kElementPercent = 30;
    static constexpr std::int32_t kHealPercent = 35;

    explicit BattleRules(std::uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}

    // A healer heals an ally about a third of the time; everyone else strikes.
    Blow Roll(const Fighter& attacker);
    // An index below `count`; 0 when count is not positive.
    std::int32_t Pick(std::int32_t count);

private:
    std::uint32_t Next();
    std::int32_t Percent() { return static_cast<std::int32_t>(Next() % 100); }

    std::uint64_t state_;
};

}  // namespace demo
