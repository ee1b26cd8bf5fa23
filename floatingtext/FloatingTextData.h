#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Inline: every live quad packs its colour every frame. The four channels
    // go through one vector register without branches: each sum is rounded in
    // single precision as written, clamped before converting (out-of-range
    // floats do not convert to integers safely; NaN fails both comparisons and
    // clamps to 0), and a non-finite channel counts as 0.
    static std::uint32_t PackColor(host::Color color) { return PackColor(Lanes{color.r, color.g, color.b, color.a}); }
    // Four single-precision lanes, what the pool's walk computes in.
    using Lanes = float __attribute__((vector_size(16)));
    static std::uint32_t PackColor(Lanes c) {
        using Ints = std::int32_t __attribute__((vector_size(16)));
        Lanes v = c * 255.0f + 0.5f;
        v = v > 0.0f ? v : 0.0f;
        v = v < 255.0f ? v : 255.0f;
        Ints channels = __builtin_convertvector(v, Ints);
        channels &= (std::bit_cast<Ints>(c) & 0x7f800000) != 0x7f800000;
        // The bytes come out red first in memory; the record wants red on top.
        static_assert(std::endian::native == std::endian::little);
#if defined(__SSE2__)
        // Two saturating packs narrow the lanes (already 0..255) in place of a shuffle per byte.
        const __m128i words = _mm_packs_epi32(std::bit_cast<__m128i>(channels), std::bit_cast<__m128i>(channels));
        return __builtin_bswap32(static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))));
#else
        using Bytes = std::uint8_t __attribute__((vector_size(4)));
        return __builtin_bswap32(std::bit_cast<std::uint32_t>(__builtin_convertvector(channels, Bytes)));
#endif
    }
    static host::Color UnpackColor(std::uint32_t packed);
    static constexpr int GetSize() {
        return 52;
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
