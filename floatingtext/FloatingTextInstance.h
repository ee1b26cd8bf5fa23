#pragma once

#include <array>
#include <bit>
#include <cstddef>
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

// A pose spread over vector lanes once, for every quad that shares it.
struct FloatingTextPoseLanes {
    using Lanes = FloatingTextData::Lanes;
    FloatingTextPoseLanes() = default;
    explicit FloatingTextPoseLanes(const FloatingTextPose& pose)
        : parentScale{pose.parentScale, pose.parentScale, pose.parentScale, pose.parentScale},
          rise{pose.y, pose.y, pose.y, pose.y},
          size{pose.scale.x, pose.scale.y, 0, 0},
          fade{1, 1, 1, pose.alpha},
          sideways(pose.x) {}
    Lanes parentScale{};
    Lanes rise{};
    Lanes size{};
    Lanes fade{};
    float sideways = 0;
};

// The poses evaluated during one walk and what each was evaluated for (style,
// life, time left, background flag, compared bit for bit): a quad with the
// same key reuses its progress and pose. The quads of a popup sit side by
// side, so the last entry serves most; popups spawned in the same frame with
// the same style and life share a key too, wherever they sit, so misses look
// in a small table before evaluating.
class FloatingTextPoseCache {
public:
    struct Entry {
        std::uint64_t key = ~std::uint64_t{0};  // no valid key has all bits set
        std::uint32_t total = 0;
        float progress = 0;
        FloatingTextPoseLanes lanes;
    };
    // The entry for a quad; its progress and pose are those the quad's key gives.
    const Entry& Lookup(FloatingTextAnimationStyle style, float total, float remaining, bool background) {
        const std::uint64_t key = static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(remaining)) << 32 |
                                  static_cast<std::uint64_t>(static_cast<std::uint32_t>(style) & 0x7fffffffu) << 1 |
                                  (background ? 1u : 0u);
        const auto totalBits = std::bit_cast<std::uint32_t>(total);
        if (_last->key == key && _last->total == totalBits) return *_last;
        Entry& slot = _table[Slot(key, totalBits)];
        _last = &slot;
        if (slot.key == key && slot.total == totalBits) return slot;
        slot.key = key;
        slot.total = totalBits;
        slot.progress = 1 - remaining / total;
        slot.lanes = FloatingTextPoseLanes(Evaluate(style, total * slot.progress, background));
        return slot;
    }

private:
    static constexpr std::size_t kSlots = 64;
    static std::size_t Slot(std::uint64_t key, std::uint32_t total) {
        const std::uint64_t mixed = (key ^ total) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 58);
    }
    static FloatingTextPose Evaluate(FloatingTextAnimationStyle style, float time, bool background);
    std::array<Entry, kSlots> _table{};
    Entry* _last = &_table[0];
};

// One quad of a popup (a glyph, an icon or a background). It is owned by its
// pool for the pool's whole life and rewrites its GPU record every frame from
// fixed keyframe curves over seconds since spawn, so every glyph of a popup
// moves as one block.
class FloatingTextInstance {
public:
    // Ordered for the pool's walk: the record, the state and the life it
    // steps every frame come first (64 bytes), then the inputs every pose
    // reads, the axes only moving styles read last. Each vector is read as
    // four lanes, so something of the quad follows each (see ApplyPose).
    FloatingTextData Data;
    FloatingTextState State = FloatingTextState::Inactive;
    float RemainingLifeTime = 0;
    float TotalLifeTime = 0;
    host::Vec3 BasePosition;
    host::Vec3 OffsetPosition;
    host::Color BaseColor;
    host::Vec2 BaseScale;
    FloatingTextAnimationStyle AnimationStyle = FloatingTextAnimationStyle::None;
    float HorizontalDirection = 0;
    host::Vec3 HorizontalAxis;
    host::Vec3 VerticalAxis;
    std::int32_t Id = 0;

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
    void ApplyPose(const FloatingTextPose& pose) { ApplyPose(FloatingTextPoseLanes(pose)); }
    void ApplyPose(const FloatingTextPoseLanes& pose);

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
    // Progress and pose are functions of the key alone, so an equal key gives the same bits.
    const bool background = (Data.effectFlags & FloatingTextData::Background) != 0;
    const FloatingTextPoseCache::Entry& entry =
        cache.Lookup(AnimationStyle, TotalLifeTime, RemainingLifeTime, background);
    Data.animProgress = entry.progress;
    ApplyPose(entry.lanes);
}

inline FloatingTextPose FloatingTextPoseCache::Evaluate(FloatingTextAnimationStyle style, float time, bool background) {
    return FloatingTextInstance::EvaluatePose(style, time, background);
}

namespace QuadMath {
// Each lane does exactly the operation the scalar form would, so the record's
// bytes are those of per-field arithmetic.
using Floats = FloatingTextData::Lanes;
using Mask = std::int32_t __attribute__((vector_size(16)));

// Four lanes from `offset` in the quad: x, y, z and whatever follows, which
// is cleared (it may hold integers whose bits are denormal floats, slow to
// multiply on some cores).
template <std::size_t offset>
inline Floats Load3(const FloatingTextInstance& quad) {
    static_assert(offset + sizeof(Floats) <= sizeof(FloatingTextInstance));
    Floats out;
    __builtin_memcpy(&out, reinterpret_cast<const std::byte*>(&quad) + offset, sizeof out);
    return std::bit_cast<Floats>(std::bit_cast<Mask>(out) & Mask{-1, -1, -1, 0});
}
}  // namespace QuadMath

inline void FloatingTextInstance::ApplyPose(const FloatingTextPoseLanes& pose) {
    using QuadMath::Floats;
    using QuadMath::Load3;
    // Base + offset · parent scale + motion, each style adding its motion as the scalar form did.
    Floats at = Load3<offsetof(FloatingTextInstance, BasePosition)>(*this) +
                Load3<offsetof(FloatingTextInstance, OffsetPosition)>(*this) * pose.parentScale;
    switch (AnimationStyle) {
        case FloatingTextAnimationStyle::Standard:
        case FloatingTextAnimationStyle::Element:
            at = at + Load3<offsetof(FloatingTextInstance, VerticalAxis)>(*this) * pose.rise;
            break;
        case FloatingTextAnimationStyle::HorizontalArc:
            at = at +
                 (Load3<offsetof(FloatingTextInstance, HorizontalAxis)>(*this) * (pose.sideways * HorizontalDirection) +
                  Load3<offsetof(FloatingTextInstance, VerticalAxis)>(*this) * pose.rise);
            break;
        default:
            at = at + Floats{};
            break;
    }
    // Position and life are the record's first four words: one store.
    at[3] = Data.lifeTime;
    __builtin_memcpy(static_cast<void*>(&Data), &at, sizeof at);
    const Floats size = Floats{BaseScale.x, BaseScale.y, 0, 0} * pose.size;
    __builtin_memcpy(static_cast<void*>(&Data.scale), &size, sizeof Data.scale);
    Floats colour;
    __builtin_memcpy(&colour, &BaseColor, sizeof colour);
    Data.packedColor = FloatingTextData::PackColor(colour * pose.fade);
}

}  // namespace resident::Game::FloatingText
