/*
 * Animates one floating text quad from keyed curves. Activate stores the base placement and style,
 * then poses the quad at progress 0; SampleAtProgress poses it at any later point. Both go through
 * UpdateAnimation, which turns progress into elapsed time, lets EvaluatePose sample the curves of
 * the style and gives the result to ApplyPose. The curves are fixed tables joined by cubic
 * segments and hold no state of their own.
 */
#include "floatingtext/FloatingTextInstance.h"

#include <algorithm>
#include <span>

namespace resident::Game::FloatingText {
namespace {
// One curve point. The slope is in value per unit of time and serves both the segment ending at
// the key and the one starting there.
struct Key {
    float time, value, slope;
};

// Times written as n/60 in the design are the single-precision values of those fractions.
constexpr float F10 = 10.0f / 60.0f, F13 = 13.0f / 60.0f, F35 = 35.0f / 60.0f, F50 = 50.0f / 60.0f, F59 = 59.0f / 60.0f,
                F5 = 5.0f / 60.0f, F26 = 26.0f / 60.0f, F20 = 20.0f / 60.0f;

constexpr Key kStandardScale[] = {{0, 1, 0}, {F10, 1.8f, 0}, {F13, 1.3f, -0.9599992f}, {F35, 1.2f, 0}};
// The first key is not at 0, so the rise stays at 0 until 13/60 and only then climbs to 0.36.
// Other tables that start late hold their first value in the same way.
constexpr Key kStandardRise[] = {{F13, 0, 0}, {F35, 0.36f, 0}};
constexpr Key kStandardAlpha[] = {{0.5f, 1, 0}, {F35, 0, 0}};

constexpr Key kCriticalScale[] = {{0, 1, 0}, {F10, 1.8f, 0}, {F13, 1.3f, -0.48979548f}, {F59, 1.2f, 0}};
constexpr Key kCriticalAlpha[] = {{F50, 1, 0}, {F59, 0, 0}};

constexpr Key kElementScale[] = {{0, 1, 0}, {0.1f, 1.8f, 0}, {F20, 1.3f, 0}, {F35, 1.3f, 0}, {1, 1.1f, 0}};
constexpr Key kElementRise[] = {{F35, 0, 0}, {1, 0.36f, 0}};
constexpr Key kElementAlpha[] = {{0, 0, 0}, {0.1f, 1, 0}, {F35, 1, 0}, {1, 0, 0}};

// Both slopes equal 1 / 0.75, which makes the cubic a straight line: at 0.375 the sideways value
// is 0.5.
constexpr Key kArcSideways[] = {{0, 0, 1.3333334f}, {0.75f, 1, 1.3333334f}};
// The slope is still positive at the 5/60 key, so the peak lies after it, before the fall to -1.5.
constexpr Key kArcHeight[] = {{0, 0, 7.528795f}, {F5, 0.5f, 1.1226125f}, {0.75f, -1.5f, -8.19309f}};
constexpr Key kArcAlpha[] = {{F26, 1, 0}, {0.75f, 0, 0}};

constexpr Key kSuperTextScale[] = {{0, 0.9f, 0},      {0.055f, 1.16f, 0},           {0.125f, 1.03f, 0},
                                   {0.22f, 1.06f, 0}, {0.42f, 1.02f, -0.12499988f}, {0.7f, 1, -0.12500001f},
                                   {0.9f, 0.96f, 0}};
// The middle slope is the average fall between its neighbours, (0 - 1) / (0.9 - 0.64) = -3.846, so
// the fade passes through that key without a kink.
constexpr Key kSuperTextAlpha[] = {{0.64f, 1, 0}, {0.8f, 0.68f, -3.846154f}, {0.9f, 0, 0}};
constexpr Key kSuperBackgroundX[] = {{0, 0.112f, 0},    {0.055f, 0.145f, 0}, {0.125f, 0.128f, 0}, {0.22f, 0.134f, 0},
                                     {0.42f, 0.13f, 0}, {0.7f, 0.13f, 0},    {0.9f, 0.12f, 0}};
constexpr Key kSuperBackgroundY[] = {{0, 0.078f, 0},    {0.055f, 0.1f, 0}, {0.125f, 0.088f, 0}, {0.22f, 0.092f, 0},
                                     {0.42f, 0.09f, 0}, {0.7f, 0.09f, 0},  {0.9f, 0.083f, 0}};
// Starts fading at 0.56, ahead of the text's 0.64, and both reach 0 at 0.9.
constexpr Key kSuperBackgroundAlpha[] = {{0.56f, 1, 0}, {0.76f, 0.46f, -2.9411767f}, {0.9f, 0, 0}};

// Samples a table, holding the first and last values outside its range. Keys must be non-empty and
// in ascending time order, since the search takes the first key not before t.
float Evaluate(std::span<const Key> keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        // For the standard scale, t = 0.2 passes the key at 10/60 and stops at 13/60, so the
        // segment between those two is used.
        if (t > b.time) continue;
        const Key& a = keys[i - 1];
        return FloatingTextInstance::EvaluateSegment(t, a.time, a.value, a.slope, b.time, b.value, b.slope);
    }
    return keys.back().value;
}

// Compared with a squared length, so it corresponds to an axis length of about 0.00001.
constexpr float kMinAxisSquared = 9.9999994e-11f;

// Replaces a zero or nearly zero axis, which would give no direction to move along. Other axes are
// returned as they are, without normalizing.
host::Vec3 OrDefault(host::Vec3 axis, host::Vec3 fallback) {
    return host::Vec3::Dot(axis, axis) < kMinAxisSquared ? fallback : axis;
}
}  // namespace

// Cubic Hermite interpolation between two keys. The early returns give the exact end values and
// also keep a zero-length segment from reaching the division.
float FloatingTextInstance::EvaluateSegment(float time, float startTime, float startValue, float startSlope,
                                            float endTime, float endValue, float endSlope) {
    if (time <= startTime) return startValue;
    if (time >= endTime) return endValue;
    float d = endTime - startTime;
    float u = (time - startTime) / d;
    float u2 = u * u, u3 = u2 * u;
    // Slopes are multiplied by the duration d because the polynomial works in u, from 0 to 1. With
    // zero slopes, halfway from 1 to 1.8 gives 1.4.
    return (2 * u3 - 3 * u2 + 1) * startValue + (u3 - 2 * u2 + u) * d * startSlope + (3 * u2 - 2 * u3) * endValue +
           (u3 - u2) * d * endSlope;
}

void FloatingTextInstance::EvaluateStandard(float time, float& scale, float& y, float& alpha) {
    scale = Evaluate(kStandardScale, time);
    y = Evaluate(kStandardRise, time);
    alpha = Evaluate(kStandardAlpha, time);
}

// Critical text has no rise curve, so there is no y output.
void FloatingTextInstance::EvaluateCritical(float time, float& scale, float& alpha) {
    scale = Evaluate(kCriticalScale, time);
    alpha = Evaluate(kCriticalAlpha, time);
}

void FloatingTextInstance::EvaluateElement(float time, float& scale, float& y, float& alpha) {
    scale = Evaluate(kElementScale, time);
    y = Evaluate(kElementRise, time);
    alpha = Evaluate(kElementAlpha, time);
}

void FloatingTextInstance::EvaluateHorizontalArc(float time, float& x, float& y, float& alpha) {
    x = Evaluate(kArcSideways, time);
    y = Evaluate(kArcHeight, time);
    alpha = Evaluate(kArcAlpha, time);
}

float FloatingTextInstance::EvaluateSuperTextScale(float time) {
    return Evaluate(kSuperTextScale, time);
}
float FloatingTextInstance::EvaluateSuperTextAlpha(float time) {
    return Evaluate(kSuperTextAlpha, time);
}
float FloatingTextInstance::EvaluateSuperBackgroundScaleX(float time) {
    return Evaluate(kSuperBackgroundX, time);
}
float FloatingTextInstance::EvaluateSuperBackgroundScaleY(float time) {
    return Evaluate(kSuperBackgroundY, time);
}
float FloatingTextInstance::EvaluateSuperBackgroundAlpha(float time) {
    return Evaluate(kSuperBackgroundAlpha, time);
}

// Text and background share the parent curve, so they pulse together; the background multiplies
// its own width and height curves on top and fades on its own alpha curve.
void FloatingTextInstance::EvaluateSuperCritical(float time, bool isBackground, host::Vec2& scale, float& alpha,
                                                 float& parentScale) {
    float p = EvaluateSuperTextScale(time);
    parentScale = p;
    if (isBackground) {
        // At time 0 the parent is 0.9, so the background scale is 0.9 * 0.112 = 0.1008 wide and
        // 0.9 * 0.078 = 0.0702 high.
        scale = {p * EvaluateSuperBackgroundScaleX(time), p * EvaluateSuperBackgroundScaleY(time)};
        alpha = EvaluateSuperBackgroundAlpha(time);
    } else {
        scale = {p, p};
        alpha = EvaluateSuperTextAlpha(time);
    }
}

void FloatingTextInstance::Initialize(std::int32_t id) {
    Id = id;
    State = FloatingTextState::Inactive;
    Data = {};
}

// Fills the base values and the GPU record for a new text. The id is kept, so an instance can be
// activated again without Initialize.
void FloatingTextInstance::Activate(host::Vec3 worldPos, host::Vec3 offsetPos, std::uint32_t charIndex,
                                    host::Color color, host::Vec2 scale, float lifeTime,
                                    FloatingTextAnimationStyle animationStyle, std::uint32_t effectFlags,
                                    float horizontalDirection, host::Vec3 horizontalAxis, host::Vec3 verticalAxis) {
    BasePosition = worldPos;
    OffsetPosition = offsetPos;
    BaseScale = scale;
    BaseColor = color;
    AnimationStyle = animationStyle;
    HorizontalDirection = horizontalDirection;
    State = FloatingTextState::Active;
    // The floor turns a zero or negative lifetime into 0.05, so the total is never zero for such
    // input.
    TotalLifeTime = RemainingLifeTime = std::max(lifeTime, 0.05f);
    HorizontalAxis = OrDefault(horizontalAxis, host::Vec3::right());
    VerticalAxis = OrDefault(verticalAxis, host::Vec3::up());

    Data.worldPos = worldPos + offsetPos;
    Data.lifeTime = TotalLifeTime;
    Data.rotation = 0;
    Data.animProgress = 0;
    Data.charIndex = charIndex;
    Data.effectFlags = effectFlags;
    Data.uvOffset = {0, 0};
    Data.scale = scale;
    Data.packedColor = FloatingTextData::PackColor(color);
    // Has to come last: it reads the style, total lifetime and effect flags set above, and
    // replaces the unanimated values with the first pose.
    UpdateAnimation(0);
}

// Clears the record, but Id and the base fields keep their values until the next Activate.
void FloatingTextInstance::Deactivate() {
    State = FloatingTextState::Inactive;
    Data = {};
}

// Uses a cache that lives for this call only, so no pose carries over to a later update.
void FloatingTextInstance::Update(float deltaTime) {
    FloatingTextPoseCache cache;
    Update(deltaTime, cache);
}

// Jumps straight to a point in the animation. A finished text becomes active again, while an
// inactive one is ignored because its record has been cleared.
void FloatingTextInstance::SampleAtProgress(float progress) {
    if (State != FloatingTextState::Active && State != FloatingTextState::Finished) return;
    State = FloatingTextState::Active;
    progress = std::clamp(progress, 0.0f, 1.0f);
    Data.animProgress = progress;
    // With a total of 2, progress 0.25 leaves 1.5. At progress 1 the floor leaves 0.0001, so the
    // remaining time stays above zero.
    RemainingLifeTime = Data.lifeTime = std::max((1 - progress) * TotalLifeTime, 0.0001f);
    UpdateAnimation(progress);
}

void FloatingTextInstance::UpdateAnimation(float progress) {
    const bool background = (Data.effectFlags & FloatingTextData::Background) != 0;
    // Curves run on elapsed time, not on progress. A standard text with a lifetime of 0.5 ends
    // before its fade begins at 0.5, while a longer lifetime holds the final values.
    ApplyPose(EvaluatePose(AnimationStyle, TotalLifeTime * progress, background));
}

// Depends on its arguments alone, so equal style, time and background flag give equal poses.
// Fields that a style does not write keep the defaults of FloatingTextPose.
FloatingTextPose FloatingTextInstance::EvaluatePose(FloatingTextAnimationStyle style, float t, bool isBackground) {
    FloatingTextPose pose;
    switch (style) {
        case FloatingTextAnimationStyle::Standard: {
            float f = 1;
            EvaluateStandard(t, f, pose.y, pose.alpha);
            pose.scale = {f, f};
            pose.parentScale = f;
            break;
        }
        case FloatingTextAnimationStyle::Critical: {
            float f = 1;
            EvaluateCritical(t, f, pose.alpha);
            pose.scale = {f, f};
            pose.parentScale = f;
            break;
        }
        case FloatingTextAnimationStyle::Element: {
            float f = 1;
            EvaluateElement(t, f, pose.y, pose.alpha);
            pose.scale = {f, f};
            pose.parentScale = f;
            break;
        }
        // The arc has no scale curve, so scale and parentScale stay at their defaults.
        case FloatingTextAnimationStyle::HorizontalArc:
            EvaluateHorizontalArc(t, pose.x, pose.y, pose.alpha);
            break;
        case FloatingTextAnimationStyle::SuperCritical:
            EvaluateSuperCritical(t, isBackground, pose.scale, pose.alpha, pose.parentScale);
            break;
        default:
            break;
    }
    return pose;
}

}  // namespace resident::Game::FloatingText
