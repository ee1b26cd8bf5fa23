#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "BattleRules.h"
#include "floatingtext/FloatingTextManager.h"
#include "floatingtext/FloatingTextRenderer.h"
#include "host/graphics/Material.h"
#include "host/math/Vector.h"

namespace resident::host {
class Camera;
class SceneObject;
}  // namespace resident::host

namespace demo {

// The battle's floating combat text: one FloatingTextManager drawing on the
// battle camera with the language's glyph atlas from the content, and the
// few kinds of popup the battle shows.
class CombatText {
public:
    using Backend = resident::Game::FloatingText::FloatingTextBackendPreference;

    // "Structured", "Instanced" or anything else for the automatic choice.
    static Backend ParseBackend(std::string_view name);
    static const char* NameOf(resident::Game::FloatingText::FloatingTextRenderBackend backend);

    // The manager goes on `host`; the atlas must outlive it (the battle holds its asset).
    CombatText(resident::host::SceneObject& host, resident::host::Camera& camera,
               resident::Game::FloatingText::DamageTextGlyphAtlas* atlas, Backend backend);

    void SetBackend(Backend backend);
    Backend backend() const;
    // The backend in use; "Unavailable" when the GPU has neither.
    const char* activeBackendName() const;

    void ShowBlow(resident::host::Vec3 at, const Blow& blow);
    std::int32_t spawned() const { return spawned_; }
    std::int32_t live() const { return manager_->ActiveInstanceCount(); }

private:
    bool Spawn(resident::host::Vec3 at, std::u16string_view text, resident::host::Color color, float scale, float life,
               resident::Game::FloatingText::FloatingTextAnimationStyle style, std::uint32_t flags, std::uint32_t icon);
    void ShowWord(resident::host::Vec3 at, std::string_view key, resident::host::Color fallback);

    std::unique_ptr<resident::host::Material> structured_;
    resident::Game::FloatingText::FloatingTextManager* manager_ = nullptr;
    std::int32_t spawned_ = 0;
    float side_ = 1;
};

}  // namespace demo
