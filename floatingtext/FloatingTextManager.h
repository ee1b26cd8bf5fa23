/*
 * Joins a glyph atlas, a quad pool and a renderer in one scene component and offers the calls that
 * spawn, pose and clear popups. The pool is owned outright, while the atlas and renderer are held
 * by reference and may be null. Spawning shares one scratch layout and one scratch array, so each
 * spawn overwrites what the previous one left there.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "floatingtext/FloatingTextInstance.h"
#include "floatingtext/FloatingTextLayout.h"
#include "floatingtext/FloatingTextPool.h"
#include "floatingtext/FloatingTextRenderer.h"
#include "floatingtext/PreparedDamageText.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

namespace host {
class Camera;
}

namespace Game::FloatingText {

class DamageTextGlyphAtlas;

// The component game logic spawns combat popups through. A request becomes
// a block of quads taken all-or-nothing from the pool, placed around the
// anchor along the camera's screen axes; every frame the live quads advance
// and late in the frame the renderer receives them.
class FloatingTextManager final : public host::Component {
public:
    FloatingTextManager() = default;
    // The capacities are read when Initialize first builds the pool, which raises values below 1
    // to 1.
    FloatingTextManager(std::int32_t poolInitialCapacity, std::int32_t poolCapacity)
        : _poolInitialCapacity(poolInitialCapacity), _poolCapacity(poolCapacity) {}
    ~FloatingTextManager() override;

    // The engine's first manager awake, until it goes.
    static FloatingTextManager* Instance() { return s_Instance; }
    DamageTextGlyphAtlas* GlyphAtlas() const { return _glyphAtlas.get(); }
    void SetGlyphAtlas(DamageTextGlyphAtlas* atlas);
    FloatingTextRenderer* Renderer() const { return _renderer.get(); }
    FloatingTextPool* Pool() const { return _pool.get(); }
    bool IsBackendAvailable() const;
    FloatingTextRenderBackend ActiveBackend() const;
    std::int32_t ActiveInstanceCount() const { return _pool ? _pool->ActiveCount() : 0; }
    std::int32_t Capacity() const { return _pool ? _pool->Capacity() : 0; }
    // While set, quads neither age nor finish, but LateUpdate keeps submitting them, so they stay
    // in their current pose.
    bool PauseSimulation = false;

    void Initialize(host::Camera* targetCamera);
    void SetTargetCamera(host::Camera* camera);
    void ApplyAtlasToRenderer();

    // Returns false without taking a quad if there is nothing to show, the text has no layout, the
    // lifetime is not finite, or the pool or backend cannot serve it.
    bool CreateDamageText(host::Vec3 worldPos, std::u16string_view text, host::Color color, float scale, float lifeTime,
                          FloatingTextAnimationStyle animStyle, std::uint32_t effectFlags, float horizontalDirection,
                          host::Vec3 horizontalAxis, const FloatingTextLayout& layout, std::uint32_t iconId,
                          std::uint32_t bgId);
    // Reads `prepared` during the call only, so the caller may reuse one layout for many popups
    // while the atlas stays the same.
    bool CreatePreparedDamageText(host::Vec3 worldPos, const PreparedDamageText* prepared, host::Color color,
                                  float scale, float lifeTime, FloatingTextAnimationStyle animStyle,
                                  std::uint32_t effectFlags, float horizontalDirection, host::Vec3 horizontalAxis,
                                  const FloatingTextLayout& layout, std::uint32_t iconId, std::uint32_t bgId);
    FloatingTextInstance* CreateTextBuiltIn(host::Vec3 worldPos, std::u16string_view text, host::Color color,
                                            float scale, float lifeTime, FloatingTextAnimationStyle animStyle,
                                            std::uint32_t effectFlags, float horizontalDirection,
                                            host::Vec3 horizontalAxis);
    // Returns the desired size unchanged if there is no atlas or it does not know the glyph.
    host::Vec2 ResolveSpriteDataScale(std::uint32_t glyphId, host::Vec2 desiredWorldScale) const;
    void ApplyAnimationProgress(float progress);
    void ClearAll();

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Holds the instance pointer in an engine service instead of a plain static.
    struct State final : host::EngineService {
        explicit State(host::Engine&) {}
        FloatingTextManager* s_Instance = nullptr;
    };
    static inline host::ServiceSlot<State, &State::s_Instance> s_Instance;

    host::Ref<DamageTextGlyphAtlas> _glyphAtlas;
    host::Ref<FloatingTextRenderer> _renderer;
    std::int32_t _poolInitialCapacity = FloatingTextPool::DefaultInitialCapacity;
    std::int32_t _poolCapacity = FloatingTextPool::DefaultCapacity;
    // Stays null until Initialize; ClearAll empties it but keeps its memory.
    std::unique_ptr<FloatingTextPool> _pool;
    // Borrowed pointers to the quads of the latest spawn; its size is the most quads one popup can
    // have.
    std::array<FloatingTextInstance*, 64> _tempAllocBuffer{};
    // Scratch for CreateDamageText, emptied whenever the atlas changes.
    PreparedDamageText _preparedText;
};

}  // namespace Game::FloatingText

}  // namespace resident
