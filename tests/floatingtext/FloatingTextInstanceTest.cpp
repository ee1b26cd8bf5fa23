/*
 * Checks the life of a single quad, from activation through its animation to the finished state,
 * along with the colour packing and the curves behind it. Spawn activates a quad with fixed,
 * easily traced numbers, RunTo steps it through Update, and the tests read the resulting render
 * record in Data. The curves are also sampled directly through small adapters, so a wrong curve
 * can be told from a wrong use of it. Times are seconds since spawn, with curve keys written as
 * sixtieths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "floatingtext/FloatingTextInstance.h"

namespace resident::Game::FloatingText {
namespace {

using Style = FloatingTextAnimationStyle;

// The anchor is x = 10 with an offset of 1 along x, so worldPos.x reads as 10 plus the scale
// applied to the offset. The horizontal axis is z and the vertical one defaults to y, which keeps
// sideways motion, rise and offset in separate components.
FloatingTextInstance Spawn(Style style, float life, std::uint32_t flags = 0, float direction = 1,
                           host::Vec3 vertical = {0, 1, 0}) {
    FloatingTextInstance i;
    i.Initialize(3);
    i.Activate({10, 0, 0}, {1, 0, 0}, 5, {1, 1, 1, 1}, {2, 2}, life, style, flags, direction, {0, 0, 1}, vertical);
    return i;
}

// Runs the instance to `t` seconds since spawn.
void RunTo(FloatingTextInstance& i, float t) {
    // Update takes a step, so the time already elapsed is subtracted from t. It comes from
    // TotalLifeTime because activation may have raised the requested life. Successive calls need
    // increasing times.
    i.Update(t - (i.TotalLifeTime - i.RemainingLifeTime));
}

// Alpha is the lowest byte of the packed colour.
float Alpha(const FloatingTextInstance& i) {
    return static_cast<float>(i.Data.packedColor & 0xFF) / 255.0f;
}

TEST(FloatingTextDataTest, PacksClampedChannelsRedFirst) {
    // A channel is scaled by 255 and rounded: 0.5 gives 127.5, hence 128 or 0x80. Below, 2 clamps
    // to 0xFF and -1 to 0.
    EXPECT_EQ(FloatingTextData::PackColor({1, 0.5f, 0, 1}), 0xFF8000FFu);
    EXPECT_EQ(FloatingTextData::PackColor({2, -1, 0.5f, 1}), 0xFF0080FFu);
    float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Non-finite channels become 0, and that includes positive infinity, which is not clamped to
    // 255.
    EXPECT_EQ(FloatingTextData::PackColor({nan, inf, -inf, 1}), 0x000000FFu);
    host::Color c = FloatingTextData::UnpackColor(0xFF8000FFu);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
}

// The table holds plain function pointers from time to value. Evaluators with several outputs
// therefore need the adapters below, which pick one output; the super critical ones return a float
// and fit directly.
struct CurveCase {
    const char* name;
    float (*curve)(float);
    float time;
    float value;
};

float StandardScale(float t) {
    float s, y, a;
    FloatingTextInstance::EvaluateStandard(t, s, y, a);
    return s;
}
float StandardRise(float t) {
    float s, y, a;
    FloatingTextInstance::EvaluateStandard(t, s, y, a);
    return y;
}
float StandardAlpha(float t) {
    float s, y, a;
    FloatingTextInstance::EvaluateStandard(t, s, y, a);
    return a;
}
float CriticalScale(float t) {
    float s, a;
    FloatingTextInstance::EvaluateCritical(t, s, a);
    return s;
}
float ElementAlpha(float t) {
    float s, y, a;
    FloatingTextInstance::EvaluateElement(t, s, y, a);
    return a;
}
float ArcHeight(float t) {
    float x, y, a;
    FloatingTextInstance::EvaluateHorizontalArc(t, x, y, a);
    return y;
}
float ArcSideways(float t) {
    float x, y, a;
    FloatingTextInstance::EvaluateHorizontalArc(t, x, y, a);
    return x;
}

class CurveTest : public ::testing::TestWithParam<CurveCase> {};

// At a key a curve is its key's value whatever the slopes; between keys the
// slopes bend it (cubic Hermite), so the cases between keys tell a slope that
// is ignored or misapplied from the right one. A straight line would give
// 1.25 and 1.275 on the settle, 0.25 on the arc's rise, -0.5 on its fall.
TEST_P(CurveTest, PassesThroughItsKeysAndBendsWithTheirSlopes) {
    EXPECT_NEAR(GetParam().curve(GetParam().time), GetParam().value, 1e-5f);
}

// Besides keys, the cases sample times past the last key, where the value holds, and points
// between keys. For example, the settle goes from 1.3 at 13/60 to 1.2 at 35/60; halfway, at 0.4,
// the slopes give 1.206 instead of 1.25.
INSTANTIATE_TEST_SUITE_P(
    Keys, CurveTest,
    ::testing::Values(
        CurveCase{"StandardPop", StandardScale, 10.0f / 60, 1.8f},
        CurveCase{"StandardSettle", StandardScale, 13.0f / 60, 1.3f},
        CurveCase{"StandardEnd", StandardScale, 2.0f, 1.2f},
        CurveCase{"StandardRiseEnd", StandardRise, 35.0f / 60, 0.36f},
        CurveCase{"StandardRiseBefore", StandardRise, 0.1f, 0.0f},
        CurveCase{"StandardAlphaHeld", StandardAlpha, 0.5f, 1.0f},
        CurveCase{"StandardAlphaGone", StandardAlpha, 35.0f / 60, 0.0f},
        CurveCase{"CriticalHold", CriticalScale, 59.0f / 60, 1.2f},
        CurveCase{"ElementFadeIn", ElementAlpha, 0.0f, 0.0f}, CurveCase{"ElementVisible", ElementAlpha, 0.1f, 1.0f},
        CurveCase{"ArcPeakRegion", ArcHeight, 5.0f / 60, 0.5f}, CurveCase{"ArcLanding", ArcHeight, 0.75f, -1.5f},
        CurveCase{"ArcRampMiddle", ArcSideways, 0.375f, 0.5f},
        CurveCase{"SuperTextStart", FloatingTextInstance::EvaluateSuperTextScale, 0.0f, 0.9f},
        CurveCase{"SuperTextPeak", FloatingTextInstance::EvaluateSuperTextScale, 0.055f, 1.16f},
        CurveCase{"SuperBgAlpha", FloatingTextInstance::EvaluateSuperBackgroundAlpha, 0.76f, 0.46f},
        CurveCase{"StandardSettleMiddle", StandardScale, 0.4f, 1.2060000f},
        CurveCase{"StandardSettleQuarter", StandardScale, 18.5f / 60, 1.2348750f},
        CurveCase{"ArcRiseMiddle", ArcHeight, 2.5f / 60, 0.3167311f},
        CurveCase{"ArcFallMiddle", ArcHeight, (5.0f / 60 + 0.75f) / 2, 0.2763085f},
        CurveCase{"SuperTextAlphaMiddle", FloatingTextInstance::EvaluateSuperTextAlpha, 0.85f, 0.2919231f}),
    [](const ::testing::TestParamInfo<CurveCase>& p) { return p.param.name; });

// The peak lies between keys: the arc passes 0.5 at 5/60 and still climbs on its slope before
// falling to -1.5. A scan in steps of 0.001 finds it, well within the time tolerance of 0.003.
TEST(FloatingTextInstanceTest, ArcPeaksNearAFifthOfASecond) {
    float best = -10, bestT = 0;
    for (float t = 0; t <= 0.75f; t += 0.001f) {
        if (float y = ArcHeight(t); y > best) {
            best = y;
            bestT = t;
        }
    }
    EXPECT_NEAR(best, 0.565f, 0.002f);
    EXPECT_NEAR(bestT, 0.196f, 0.003f);
}

TEST(FloatingTextInstanceTest, ActivationRaisesShortLivesAndFixesDegenerateAxes) {
    // A life of 0 is raised to 0.05 and a zero vertical axis is replaced by up. The position is
    // already 10 + 1 without an Update, so activation writes the first pose itself.
    FloatingTextInstance i = Spawn(Style::Standard, 0, 0, 1, {0, 0, 0});
    EXPECT_FLOAT_EQ(i.TotalLifeTime, 0.05f);
    EXPECT_EQ(i.State, FloatingTextState::Active);
    EXPECT_EQ(i.VerticalAxis, host::Vec3::up());
    EXPECT_EQ(i.Data.charIndex, 5u);
    EXPECT_EQ(i.Data.worldPos, (host::Vec3{11, 0, 0}));
}

TEST(FloatingTextInstanceTest, StandardFadesEarlyButLivesItsWholeLife) {
    FloatingTextInstance i = Spawn(Style::Standard, 2);
    RunTo(i, 10.0f / 60);
    EXPECT_NEAR(i.Data.scale.x, 2 * 1.8f, 1e-4f);
    // The offset from the anchor grows with the scale: 10 + 1 * 1.8.
    EXPECT_NEAR(i.Data.worldPos.x, 11.8f, 1e-4f);
    // The curves run in seconds and are not stretched to the life: at 0.6 the fade and rise, which
    // end at 35/60, are over, yet the quad stays active until 2.
    RunTo(i, 0.6f);
    EXPECT_EQ(Alpha(i), 0.0f);
    EXPECT_NEAR(i.Data.worldPos.y, 0.36f, 1e-5f);
    RunTo(i, 1.99f);
    EXPECT_EQ(i.State, FloatingTextState::Active);
    RunTo(i, 2.0f);
    EXPECT_EQ(i.State, FloatingTextState::Finished);

    // At 0.29 the alpha curve still holds 1, as it does up to at least 0.5, so this quad expires
    // at full opacity.
    FloatingTextInstance shortLived = Spawn(Style::Standard, 0.3f);
    RunTo(shortLived, 0.29f);
    EXPECT_EQ(Alpha(shortLived), 1.0f);  // ends mid-pop, without fading
    RunTo(shortLived, 0.31f);
    EXPECT_EQ(shortLived.State, FloatingTextState::Finished);
}

TEST(FloatingTextInstanceTest, OverlongStepFinishesAtOnceAndClearsTheColour) {
    FloatingTextInstance i = Spawn(Style::Critical, 1);
    // A step of 5 against a life of 1 must leave the remaining time at 0, not -4.
    i.Update(5);
    EXPECT_EQ(i.State, FloatingTextState::Finished);
    EXPECT_EQ(i.Data.packedColor, 0u);
    EXPECT_EQ(i.Data.lifeTime, 0.0f);
    EXPECT_EQ(i.RemainingLifeTime, 0.0f);
    i.Update(0.1f);  // finished quads stand still
    EXPECT_EQ(i.RemainingLifeTime, 0.0f);

    // Progress is clamped to 1, but the remaining time keeps a floor of 0.0001 so that the quad
    // counts as active. After Deactivate, sampling no longer revives it.
    i.SampleAtProgress(1.5f);  // a finished quad not yet recycled comes back
    EXPECT_EQ(i.State, FloatingTextState::Active);
    EXPECT_EQ(i.Data.animProgress, 1.0f);
    EXPECT_FLOAT_EQ(i.RemainingLifeTime, 0.0001f);
    i.Deactivate();
    i.SampleAtProgress(0.5f);
    EXPECT_EQ(i.State, FloatingTextState::Inactive);
}

TEST(FloatingTextInstanceTest, ArcMovesAgainstTheAxisForNegativeDirection) {
    FloatingTextInstance i = Spawn(Style::HorizontalArc, 1, 0, -1);
    // Halfway along the arc the sideways curve gives 0.5; times the direction of -1 along the z
    // axis, that is -0.5.
    RunTo(i, 0.375f);
    EXPECT_NEAR(i.Data.worldPos.z, -0.5f, 1e-4f);
    EXPECT_NEAR(i.Data.worldPos.x, 11.0f, 1e-6f);  // no scale factor on the offset
    EXPECT_EQ(i.Data.scale, (host::Vec2{2, 2}));
}

TEST(FloatingTextInstanceTest, SuperCriticalBackgroundBreathesWithItsOwnFactors) {
    FloatingTextInstance bg = Spawn(Style::SuperCritical, 1, FloatingTextData::Background);
    // At time 0 the curve value is 0.9. The background multiplies it by 0.112 across and 0.078 up,
    // while the text uses it as it is, for its offset too: 10 + 0.9.
    EXPECT_NEAR(bg.Data.scale.x, 2 * 0.9f * 0.112f, 1e-6f);
    EXPECT_NEAR(bg.Data.scale.y, 2 * 0.9f * 0.078f, 1e-6f);
    FloatingTextInstance text = Spawn(Style::SuperCritical, 1);
    EXPECT_NEAR(text.Data.scale.x, 2 * 0.9f, 1e-6f);
    EXPECT_NEAR(text.Data.worldPos.x, 10.9f, 1e-5f);

    // A style value outside the known ones leaves the pose neutral, so base scale and colour come
    // through unchanged.
    FloatingTextInstance none = Spawn(static_cast<Style>(42), 1);
    EXPECT_EQ(none.Data.scale, (host::Vec2{2, 2}));
    EXPECT_EQ(none.Data.packedColor, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace resident::Game::FloatingText
