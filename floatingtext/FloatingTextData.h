#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "host/math/Color.h"
#include "host/math/Vector.h"

namespace resident::Game::FloatingText {

// One quad as the GPU reads it; the structured backend uploads these records
// byte for byte, so layout and size are part of the shader contract.
struct FloatingTextData {
    enum EffectFlags : std::uint32_t {
        None = 0,
        Critical = 1,
        Heal = 2,
        Combo = 4,
        Shield = 8,
        IsSprite = 16,
        Bold = 32,
        Background = 64,
        Italic = 128,
        SuperCriticalGradient = 256,
        ExecutedGradient = 512,
    };

    host::Vec3 worldPos;
    float lifeTime = 0;
    host::Vec2 uvOffset;
    host::Vec2 scale;
    float rotation = 0;
    float animProgress = 0;
    std::uint32_t packedColor = 0;
    std::uint32_t charIndex = 0;
    std::uint32_t effectFlags = 0;

    // RGBA8 with red in the top byte; channels clamp to 0..1, non-finite counts as 0.
    // Inline: every live quad packs its colour every frame.
    static std::uint32_t PackColor(host::Color color) {
        return PackChannel(color.r) << 24 | PackChannel(color.g) << 16 | PackChannel(color.b) << 8 |
               PackChannel(color.a);
    }
    static host::Color UnpackColor(std::uint32_t packed);
    static constexpr int GetSize() { return 52; }

private:
    // Without branches, so that the compiler can keep the four channels in one
    // register: the sum is rounded in single precision as written, clamped
    // before converting (out-of-range floats do not convert to integers
    // safely; NaN fails both comparisons and clamps to 0), and a non-finite
    // channel counts as 0.
    static std::uint32_t PackChannel(float c) {
        float v = c * 255.0f + 0.5f;
        v = v > 0.0f ? v : 0.0f;
        v = v < 255.0f ? v : 255.0f;
        const auto channel = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
        return std::isfinite(c) ? channel : 0u;
    }
};

static_assert(offsetof(FloatingTextData, worldPos) == 0);
static_assert(offsetof(FloatingTextData, lifeTime) == 12);
static_assert(offsetof(FloatingTextData, uvOffset) == 16);
static_assert(offsetof(FloatingTextData, scale) == 24);
static_assert(offsetof(FloatingTextData, rotation) == 32);
static_assert(offsetof(FloatingTextData, animProgress) == 36);
static_assert(offsetof(FloatingTextData, packedColor) == 40);
static_assert(offsetof(FloatingTextData, charIndex) == 44);
static_assert(offsetof(FloatingTextData, effectFlags) == 48);
static_assert(sizeof(FloatingTextData) == FloatingTextData::GetSize());

}  // namespace resident::Game::FloatingText
