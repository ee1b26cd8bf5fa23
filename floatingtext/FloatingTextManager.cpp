/*
 * Turns a popup request into a block of pooled quads and moves those quads to the renderer each
 * frame. A text request is laid out into the shared scratch layout and then follows the same path
 * as a layout the caller prepared. That path checks everything that can fail before it takes
 * quads, then gives each quad its place, size and motion axes. From then on Update ages the quads
 * and LateUpdate submits them. Initialize has to run before a spawn can succeed, because it
 * creates the pool and finds or adds the renderer.
 */
#include "floatingtext/FloatingTextManager.h"

#include <cmath>

#include "floatingtext/DamageTextFontLayout.h"
#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/graphics/Camera.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace resident::Game::FloatingText {
namespace {
// World units per layout unit at scale 1: a glyph offset of 10 at scale 2 lands 10 · 2 · 0.0995 =
// 1.99 units out.
constexpr float kLayoutUnitToWorld = 0.0995f;
// Icons and backgrounds take this instead of the caller's colour, which tints glyphs only.
const host::Color kSpriteColor{1, 1, 1, 1};
}  // namespace

FloatingTextManager::~FloatingTextManager() {
    if (s_Instance == this) s_Instance = nullptr;
}

void FloatingTextManager::Awake() {
    // A later manager leaves the slot alone but still builds its own pool and renderer.
    if (!s_Instance) s_Instance = this;
    Initialize(nullptr);
}

void FloatingTextManager::OnDestroy() {
    if (s_Instance == this) s_Instance = nullptr;
    ClearAll();
}

void FloatingTextManager::Initialize(host::Camera* targetCamera) {
    // Repeated calls keep the existing pool, so live quads survive a change of camera.
    if (!_pool) _pool = std::make_unique<FloatingTextPool>(_poolInitialCapacity, _poolCapacity);
    if (!_renderer) {
        FloatingTextRenderer* own = GetComponent<FloatingTextRenderer>();
        _renderer = own ? own : sceneObject().AddComponent<FloatingTextRenderer>();
    }
    _renderer->Initialize(targetCamera);
    // An atlas set before the renderer existed reached nobody, so it is handed over here.
    ApplyAtlasToRenderer();
}

void FloatingTextManager::SetGlyphAtlas(DamageTextGlyphAtlas* atlas) {
    // The scratch layout holds glyph ids of the old atlas, so it goes before the switch.
    _preparedText.Clear();
    _glyphAtlas = atlas;
    ApplyAtlasToRenderer();
}

void FloatingTextManager::ApplyAtlasToRenderer() {
    if (FloatingTextRenderer* r = _renderer.get()) r->SetGlyphAtlas(_glyphAtlas.get());
}

void FloatingTextManager::SetTargetCamera(host::Camera* camera) {
    if (FloatingTextRenderer* r = _renderer.get()) r->SetTargetCamera(camera);
}

bool FloatingTextManager::IsBackendAvailable() const {
    const FloatingTextRenderer* r = _renderer.get();
    return r && r->IsBackendAvailable();
}

FloatingTextRenderBackend FloatingTextManager::ActiveBackend() const {
    const FloatingTextRenderer* r = _renderer.get();
    return r ? r->ActiveBackend() : FloatingTextRenderBackend::Unavailable;
}

bool FloatingTextManager::CreateDamageText(host::Vec3 worldPos, std::u16string_view text, host::Color color,
                                           float scale, float lifeTime, FloatingTextAnimationStyle animStyle,
                                           std::uint32_t effectFlags, float horizontalDirection,
                                           host::Vec3 horizontalAxis, const FloatingTextLayout& layout,
                                           std::uint32_t iconId, std::uint32_t bgId) {
    if (iconId == 0 && bgId == 0 && text.empty()) return false;
    if (!_pool || !IsBackendAvailable()) return false;
    // The result is not read here: text without a layout is turned down by the HasText and
    // HasLayout test of the next call.
    DamageTextFontLayout::TryPrepare(text, _glyphAtlas.get(), _preparedText);
    return CreatePreparedDamageText(worldPos, &_preparedText, color, scale, lifeTime, animStyle, effectFlags,
                                    horizontalDirection, horizontalAxis, layout, iconId, bgId);
}

bool FloatingTextManager::CreatePreparedDamageText(host::Vec3 worldPos, const PreparedDamageText* prepared,
                                                   host::Color color, float scale, float lifeTime,
                                                   FloatingTextAnimationStyle animStyle, std::uint32_t effectFlags,
                                                   float horizontalDirection, host::Vec3 horizontalAxis,
                                                   const FloatingTextLayout& layout, std::uint32_t iconId,
                                                   std::uint32_t bgId) {
    // NaN passes every clamp of the lifetime and infinity never runs out:
    // either would keep its quads alive for good.
    if (!std::isfinite(lifeTime)) return false;
    // Glyph ids mean something only in the atlas they were prepared with, so a layout kept across
    // an atlas change is refused.
    if (!prepared || prepared->Atlas != _glyphAtlas.get()) return false;
    // Text that could not be laid out refuses the whole popup, even if it has an icon or
    // background.
    if (prepared->HasText && !prepared->HasLayout) return false;
    if (!_pool || !IsBackendAvailable()) return false;
    int glyphs = prepared->HasLayout ? prepared->GlyphCount : 0;
    int n = glyphs + (bgId != 0 ? 1 : 0) + (iconId != 0 ? 1 : 0);
    // The scratch array sets the limit: 62 glyphs with icon and background make 64 and pass, 63
    // make 65 and are refused.
    if (n < 1 || n > static_cast<int>(_tempAllocBuffer.size())) return false;
    // This is the last step that may fail. The pool counts these quads as live from here on, so
    // exactly n of them must be activated below.
    if (!_pool->TryAllocateAtomic(n, _tempAllocBuffer, 0)) return false;

    host::Camera* camera = _renderer->TargetCamera();
    if (!camera) camera = host::Camera::main();
    // The axes are read once, at spawn: a camera that turns later does not change the offsets or
    // the direction of rise.
    host::Vec3 R = camera ? camera->right() : host::Vec3::right();
    host::Vec3 U = camera ? camera->up() : host::Vec3::up();
    // A default layout has motion scale 0, which counts as 1. The factor stretches the motion axes
    // only, not the offsets.
    float ms = layout.MotionScale() > 0 ? layout.MotionScale() : 1.0f;
    host::Vec3 hAxis = horizontalAxis * ms, vAxis = U * ms;
    float r = scale * kLayoutUnitToWorld;
    // Left alignment moves each glyph right by half the width: a TotalWidth of 40 adds 20 layout
    // units.
    float g = layout.TextAlignment() == FloatingTextHorizontalAlignment::Left ? prepared->TotalWidth * 0.5f : 0.0f;

    std::size_t next = 0;
    auto activate = [&](host::Vec3 offset, std::uint32_t slot, host::Color c, host::Vec2 size, std::uint32_t flags) {
        _tempAllocBuffer[next++]->Activate(worldPos, offset, slot, c, size, lifeTime, animStyle, flags,
                                           horizontalDirection, hAxis, vAxis);
    };
    // Background, glyphs, icon: the quads keep this order in the pool's list, which is what the
    // renderer is given.
    if (bgId != 0)
        activate(R * layout.BackgroundOffset().x + U * layout.BackgroundOffset().y, bgId, kSpriteColor,
                 ResolveSpriteDataScale(bgId, layout.BackgroundScale()),
                 effectFlags | FloatingTextData::IsSprite | FloatingTextData::Background);
    for (int i = 0; i < glyphs; ++i) {
        host::Vec2 o = prepared->Offsets[static_cast<std::size_t>(i)];
        // The text offset is already in world units; only the glyph offset and the alignment shift
        // are multiplied by r.
        activate(R * (layout.TextOffset().x + r * (g + o.x)) + U * (layout.TextOffset().y + r * o.y),
                 prepared->GlyphIds[static_cast<std::size_t>(i)], color, {r, r}, effectFlags);
    }
    if (iconId != 0)
        activate(R * layout.IconOffset().x + U * layout.IconOffset().y, iconId, kSpriteColor,
                 ResolveSpriteDataScale(iconId, layout.IconScale()), effectFlags | FloatingTextData::IsSprite);
    return true;
}

FloatingTextInstance* FloatingTextManager::CreateTextBuiltIn(host::Vec3 worldPos, std::u16string_view text,
                                                             host::Color color, float scale, float lifeTime,
                                                             FloatingTextAnimationStyle animStyle,
                                                             std::uint32_t effectFlags, float horizontalDirection,
                                                             host::Vec3 horizontalAxis) {
    if (!CreateDamageText(worldPos, text, color, scale, lifeTime, animStyle, effectFlags, horizontalDirection,
                          horizontalAxis, FloatingTextLayout{}, 0, 0))
        return nullptr;
    // With no background the first quad is the first glyph. The pool reuses the quad once it
    // finishes, so the pointer then stands for another popup.
    return _tempAllocBuffer[0];
}

host::Vec2 FloatingTextManager::ResolveSpriteDataScale(std::uint32_t glyphId, host::Vec2 desired) const {
    DamageTextGlyphAtlas* atlas = _glyphAtlas.get();
    DamageTextGlyph glyph;
    if (!atlas || !atlas->TryGetGlyphById(glyphId, glyph)) return desired;
    // Dividing by the glyph's own size factor turns a desired 2 with a factor of 0.5 into 4. A
    // factor near zero leaves that axis as it was.
    if (glyph.sizeScale.x > 0.0001f) desired.x /= glyph.sizeScale.x;
    if (glyph.sizeScale.y > 0.0001f) desired.y /= glyph.sizeScale.y;
    return desired;
}

void FloatingTextManager::Update() {
    if (_pool && !PauseSimulation) _pool->UpdateAndRecycleFinished(host::Time::deltaTime());
}

void FloatingTextManager::LateUpdate() {
    if (FloatingTextRenderer* r = _renderer.get(); r && _pool)
        r->PrepareFrame(_pool->AllInstances(), _pool->ActiveCount());
}

void FloatingTextManager::ApplyAnimationProgress(float progress) {
    if (!_pool) return;
    auto live = _pool->AllInstances().first(static_cast<std::size_t>(_pool->ActiveCount()));
    // Nothing is recycled here, so repeated calls pose the same set of quads.
    for (FloatingTextInstance* instance : live) instance->SampleAtProgress(progress);
}

void FloatingTextManager::ClearAll() {
    _preparedText.Clear();
    if (_pool) _pool->ClearAll();
    // Submits an empty frame at once, since no LateUpdate need follow when OnDestroy is the
    // caller.
    if (FloatingTextRenderer* r = _renderer.get()) r->PrepareFrame({}, 0);
}

}  // namespace resident::Game::FloatingText
