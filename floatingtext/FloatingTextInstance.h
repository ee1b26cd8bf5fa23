#pragma once

#include <cstdint>

#include "floatingtext/FloatingTextData.h"

namespace resident::Game::FloatingText {

enum class FloatingTextState : std::int32_t { Inactive = 0, Active = 1, Finished = 2 };

enum class FloatingTextAnimationStyle : std::int32_t {
    None = 0,
    Standard = 1,
    Critical = 2,
    Element = 3,
    HorizontalArc = 4,
    SuperCritical = 5,
};

// The curve values of one style at one time since spawn: the same for every
// quad of a popup, so a walk over a popup's quads evaluates them once.
struct FloatingTextPose {
    host::Vec2 scale{1, 1};
    float parentScale = 1;
    float alpha = 1;
    float x = 0;
    float y = 0;
};

// Remembers the last pose evaluated during a walk and what it was evaluated
// for; a quad with the same style, life and background flag reuses it.
struct FloatingTextPoseCache {
    FloatingTextAnimationStyle style = FloatingTextAnimationStyle::None;
    float total = -1;
    float remaining = -1;
    bool background = false;
    float progress = 0;
    FloatingTextPose pose;
};

// One quad of a popup (a glyph, an icon or a background). It is owned by its
// pool for the pool's whole life and rewrites its GPU record every frame from
// fixed keyframe curves over seconds since spawn, so every glyph of a popup
// moves as one block.
class FloatingTextInstance {
public:
    FloatingTextData Data;
    std::int32_t Id = 0;
    FloatingTextState State = FloatingTextState::Inactive;
    float TotalLifeTime = 0;
    float RemainingLifeTime = 0;
    host::Vec3 BasePosition;
    host::Vec3 OffsetPosition;
    host::Vec2 BaseScale;
    host::Color BaseColor;
    FloatingTextAnimationStyle AnimationStyle = FloatingTextAnimationStyle::None;
    float HorizontalDirection = 0;
    host::Vec3 HorizontalAxis;
    host::Vec3 VerticalAxis;

    void Initialize(std::int32_t id);
    void Activate(host::Vec3 worldPos, host::Vec3 offsetPos, std::uint32_t charIndex, host::Color color,
                  host::Vec2 scale, float lifeTime, FloatingTextAnimationStyle animationStyle,
                  std::uint32_t effectFlags, float horizontalDirection, host::Vec3 horizontalAxis,
                  host::Vec3 verticalAxis);
    void Deactivate();
    void Update(float deltaTime);
    // The same step; quads evaluated in a row share curve values through `cache`.
    void Update(float deltaTime, FloatingTextPoseCache& cache);
    // Poses the quad at a progress of its life; brings back a finished quad not yet recycled.
    void SampleAtProgress(float progress);
    void UpdateAnimation(float progress);
    static FloatingTextPose EvaluatePose(FloatingTextAnimationStyle style, float time, bool isBackground);
    // Writes the record's position, scale and colour for a pose of this quad's style.
    void ApplyPose(const FloatingTextPose& pose);

    static void EvaluateStandard(float time, float& scale, float& y, float& alpha);
    static void EvaluateCritical(float time, float& scale, float& alpha);
    static void EvaluateElement(float time, float& scale, float& y, float& alpha);
    static void EvaluateHorizontalArc(float time, float& x, float& y, float& alpha);
    static void EvaluateSuperCritical(float time, bool isBackground, host::Vec2& scale, float& alpha,
                                      float& parentScale);
    static float EvaluateSuperTextScale(float time);
    static float EvaluateSuperTextAlpha(float time);
    static float EvaluateSuperBackgroundScaleX(float time);
    static float EvaluateSuperBackgroundScaleY(float time);
    static float EvaluateSuperBackgroundAlpha(float time);
    // Cubic Hermite between two keys; holds the end values outside them.
    static float EvaluateSegment(float time, float startTime, float startValue, float startSlope, float endTime,
                                 float endValue, float endSlope);
};

// Inline: the pool's walk runs these for every live quad every frame.
inline void FloatingTextInstance::Update(float deltaTime, FloatingTextPoseCache& cache) {
    if (State != FloatingTextState::Active) return;
    RemainingLifeTime -= deltaTime;
    if (RemainingLifeTime <= 0) {
        RemainingLifeTime = 0;
        Data.lifeTime = 0;
        State = FloatingTextState::Finished;
        Data.packedColor = 0;
        return;
    }
    Data.lifeTime = RemainingLifeTime;
    // Progress and pose are functions of these alone, so an equal key gives the same bits.
    const bool background = (Data.effectFlags & FloatingTextData::Background) != 0;
    if (cache.style != AnimationStyle || cache.total != TotalLifeTime || cache.remaining != RemainingLifeTime ||
        cache.background != background) {
        cache.style = AnimationStyle;
        cache.total = TotalLifeTime;
        cache.remaining = RemainingLifeTime;
        cache.background = background;
        cache.progress = 1 - RemainingLifeTime / TotalLifeTime;
        cache.pose = EvaluatePose(AnimationStyle, TotalLifeTime * cache.progress, background);
    }
    Data.animProgress = cache.progress;
    ApplyPose(cache.pose);
}

inline void FloatingTextInstance::ApplyPose(const FloatingTextPose& pose) {
    host::Vec3 m;
    switch (AnimationStyle) {
        case FloatingTextAnimationStyle::Standard:
        case FloatingTextAnimationStyle::Element:
            m = VerticalAxis * pose.y;
            break;
        case FloatingTextAnimationStyle::HorizontalArc:
            m = HorizontalAxis * (pose.x * HorizontalDirection) + VerticalAxis * pose.y;
            break;
        default:
            break;
    }
    Data.worldPos = BasePosition + OffsetPosition * pose.parentScale + m;
    Data.scale = host::Vec2::Scale(BaseScale, pose.scale);
    Data.packedColor = FloatingTextData::PackColor({BaseColor.r, BaseColor.g, BaseColor.b, BaseColor.a * pose.alpha});
}

}  // namespace resident::Game::FloatingText
