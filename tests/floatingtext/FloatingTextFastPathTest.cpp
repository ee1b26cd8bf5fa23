// The frame's fast paths against the plain forms they replace: the packed
// colour against rounding each channel on its own, and the pool's walk (which
// shares curve values between the quads of a popup) against updating every
// quad alone.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "floatingtext/FloatingTextInstance.h"
#include "floatingtext/FloatingTextPool.h"

namespace resident::Game::FloatingText {
namespace {

using Style = FloatingTextAnimationStyle;

// One channel as written out: rounded in single precision, then clamped.
std::uint32_t ReferenceChannel(float c) {
    if (!std::isfinite(c)) return 0;
    float v = std::trunc(c * 255.0f + 0.5f);
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<std::uint32_t>(v);
}

std::uint32_t ReferencePack(host::Color c) {
    return ReferenceChannel(c.r) << 24 | ReferenceChannel(c.g) << 16 | ReferenceChannel(c.b) << 8 |
           ReferenceChannel(c.a);
}

TEST(FloatingTextFastPathTest, EveryChannelRoundsAsWrittenOut) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 255.0f,
                                 1e30f,
                                 -1e30f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // Around each rounding edge k + 0.5 (in units of 1/255), a few steps either side.
    for (int k = -2; k <= 257; ++k) {
        float edge = (static_cast<float>(k) + 0.5f) / 255.0f;
        float below = edge, above = edge;
        for (int step = 0; step < 4; ++step) {
            values.push_back(below);
            values.push_back(above);
            below = std::nextafter(below, -10.0f);
            above = std::nextafter(above, 10.0f);
        }
    }
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
    for (int i = 0; i < 200000; ++i) values.push_back(unit(random));

    for (std::size_t i = 0; i + 3 < values.size(); ++i) {
        host::Color c{values[i], values[i + 1], values[i + 2], values[i + 3]};
        ASSERT_EQ(FloatingTextData::PackColor(c), ReferencePack(c)) << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
}

// Spawns `glyphs` quads of one popup into the pool, as the manager does.
void SpawnPopup(FloatingTextPool& pool, std::mt19937& random, int glyphs) {
    constexpr Style kStyles[] = {Style::None,    Style::Standard,      Style::Critical,
                                 Style::Element, Style::HorizontalArc, Style::SuperCritical};
    std::vector<FloatingTextInstance*> quads(static_cast<std::size_t>(glyphs));
    if (!pool.TryAllocateAtomic(glyphs, quads, 0)) return;
    const Style style = kStyles[random() % std::size(kStyles)];
    const float life = 0.3f + static_cast<float>(random() % 100) / 50.0f;
    const float direction = random() % 2 ? 1.0f : -1.0f;
    for (int g = 0; g < glyphs; ++g) {
        // The last quad of some popups is their background.
        const bool background = g == glyphs - 1 && random() % 3 == 0;
        quads[static_cast<std::size_t>(g)]->Activate(
            {1, 2, 3}, {0.3f * static_cast<float>(g), 0.1f, 0}, static_cast<std::uint32_t>(g), {1, 0.5f, 0.25f, 1},
            {0.8f, 1.1f}, life, style, background ? FloatingTextData::Background : 0u, direction, {0, 0, 1}, {0, 1, 0});
    }
}

TEST(FloatingTextFastPathTest, PoolWalkWritesTheRecordsOfQuadByQuadUpdates) {
    std::mt19937 random(11);
    FloatingTextPool pool(2048);
    for (int frame = 0; frame < 240; ++frame) {
        for (int spawn = random() % 6; spawn > 0; --spawn) SpawnPopup(pool, random, 1 + static_cast<int>(random() % 6));
        const float dt = frame % 50 == 49 ? 0.4f : 1.0f / 60;  // a long frame now and then

        // The expected records: a copy of every live quad, stepped alone.
        const auto live = pool.AllInstances().first(static_cast<std::size_t>(pool.ActiveCount()));
        std::vector<FloatingTextInstance> alone;
        for (const FloatingTextInstance* quad : live) alone.push_back(*quad);
        for (auto& quad : alone) quad.Update(dt);
        std::vector<FloatingTextData> expected;
        for (const auto& quad : alone)
            if (quad.State != FloatingTextState::Finished) expected.push_back(quad.Data);

        pool.UpdateAndRecycleFinished(dt);
        ASSERT_EQ(static_cast<std::size_t>(pool.ActiveCount()), expected.size()) << "frame " << frame;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(std::memcmp(&pool.AllInstances()[i]->Data, &expected[i], sizeof(FloatingTextData)), 0)
                << "frame " << frame << ", quad " << i;
    }
}

// The record of one quad after a step of `dt`, written out with the scalar
// arithmetic the record is defined by: the walk's vector code must give
// exactly these bytes. Empty for a quad the step finishes.
std::optional<FloatingTextData> ScalarRecord(const FloatingTextInstance& quad, float dt) {
    FloatingTextData d = quad.Data;
    if (quad.State != FloatingTextState::Active) return d;
    const float remaining = quad.RemainingLifeTime - dt;
    if (remaining <= 0) return std::nullopt;
    d.lifeTime = remaining;
    d.animProgress = 1 - remaining / quad.TotalLifeTime;
    const bool background = (d.effectFlags & FloatingTextData::Background) != 0;
    const FloatingTextPose pose =
        FloatingTextInstance::EvaluatePose(quad.AnimationStyle, quad.TotalLifeTime * d.animProgress, background);
    host::Vec3 m;
    if (quad.AnimationStyle == Style::Standard || quad.AnimationStyle == Style::Element) m = quad.VerticalAxis * pose.y;
    if (quad.AnimationStyle == Style::HorizontalArc)
        m = quad.HorizontalAxis * (pose.x * quad.HorizontalDirection) + quad.VerticalAxis * pose.y;
    const host::Vec3 anchored = quad.BasePosition + quad.OffsetPosition * pose.parentScale;
    d.worldPos = {anchored.x + m.x, anchored.y + m.y, anchored.z + m.z};
    d.scale = {quad.BaseScale.x * pose.scale.x, quad.BaseScale.y * pose.scale.y};
    const host::Color c = quad.BaseColor;
    d.packedColor = ReferencePack({c.r, c.g, c.b, c.a * pose.alpha});
    return d;
}

// Signed zeros, tiny and huge magnitudes, out-of-range colour channels and
// non-finite values: where lane arithmetic that is not quite the scalar form
// (an add dropped, a product regrouped, a clamp reordered) shows in the bits.
float AwkwardValue(std::mt19937& random) {
    constexpr float kValues[] = {0.0f,
                                 -0.0f,
                                 1e-38f,
                                 -1e-38f,
                                 3e38f,
                                 -3e38f,
                                 0.5f,
                                 -1.25f,
                                 1.0f,
                                 2.0f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    if (random() % 3 == 0) return kValues[random() % std::size(kValues)];
    return std::uniform_real_distribution<float>(-2.0f, 2.0f)(random);
}

host::Vec3 AwkwardVector(std::mt19937& random) {
    return {AwkwardValue(random), AwkwardValue(random), AwkwardValue(random)};
}

// Bit for bit, except that any NaN matches any NaN: which operand's NaN an
// add passes on is up to the compiler's operand order, in the scalar form too.
bool SameRecord(const FloatingTextData& a, const FloatingTextData& b) {
    std::array<std::uint32_t, 13> x{}, y{};
    std::memcpy(x.data(), &a, sizeof a);
    std::memcpy(y.data(), &b, sizeof b);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const bool floatWord = i < 10;  // packed colour, slot and flags are integers
        if (x[i] != y[i] &&
            !(floatWord && std::isnan(std::bit_cast<float>(x[i])) && std::isnan(std::bit_cast<float>(y[i]))))
            return false;
    }
    return true;
}

TEST(FloatingTextFastPathTest, PoolWalkWritesTheScalarFormulasBitForBit) {
    constexpr Style kStyles[] = {Style::None,    Style::Standard,      Style::Critical,
                                 Style::Element, Style::HorizontalArc, Style::SuperCritical};
    std::mt19937 random(23);
    FloatingTextPool pool(1024);
    for (int frame = 0; frame < 300; ++frame) {
        for (int spawn = random() % 4; spawn > 0; --spawn) {
            const int glyphs = 1 + static_cast<int>(random() % 5);
            std::vector<FloatingTextInstance*> quads(static_cast<std::size_t>(glyphs));
            if (!pool.TryAllocateAtomic(glyphs, quads, 0)) break;
            const Style style = kStyles[random() % std::size(kStyles)];
            const float life = 0.05f + static_cast<float>(random() % 100) / 40.0f;
            const host::Vec3 base = AwkwardVector(random), across = AwkwardVector(random), up = AwkwardVector(random);
            const float direction = AwkwardValue(random);
            for (int g = 0; g < glyphs; ++g) {
                const host::Color colour{AwkwardValue(random), AwkwardValue(random), AwkwardValue(random),
                                         AwkwardValue(random)};
                const std::uint32_t flags = random() % 3 == 0 ? FloatingTextData::Background : 0u;
                quads[static_cast<std::size_t>(g)]->Activate(base, AwkwardVector(random), static_cast<std::uint32_t>(g),
                                                             colour, {AwkwardValue(random), AwkwardValue(random)}, life,
                                                             style, flags, direction, across, up);
            }
        }
        const float dt = frame % 40 == 39 ? 0.5f : 1.0f / 60;

        std::vector<FloatingTextData> expected;
        for (const FloatingTextInstance* quad : pool.AllInstances().first(static_cast<std::size_t>(pool.ActiveCount())))
            if (auto record = ScalarRecord(*quad, dt)) expected.push_back(*record);

        pool.UpdateAndRecycleFinished(dt);
        ASSERT_EQ(static_cast<std::size_t>(pool.ActiveCount()), expected.size()) << "frame " << frame;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_TRUE(SameRecord(pool.AllInstances()[i]->Data, expected[i])) << "frame " << frame << ", quad " << i;
    }
}

}  // namespace
}  // namespace resident::Game::FloatingText
