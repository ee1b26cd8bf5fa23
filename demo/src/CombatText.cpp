/*
 * Turns the outcome of a blow into floating popups: a number, and for some blows a word above it.
 * The constructor sets up the render pass, the material and the manager component; after that
 * ShowBlow picks colour, size and style, ShowWord looks words up in the glyph atlas, and both end
 * in Spawn, which hands the popup to the manager and counts it. The manager lives on the host
 * object, while this class owns the material the renderer points to.
 */
#include "CombatText.h"

#include "floatingtext/DamageTextGlyphAtlas.h"
#include "floatingtext/FloatingTextData.h"
#include "floatingtext/FloatingTextRendererFeature.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/Shader.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/text/Utf16.h"

namespace demo {

using namespace resident;
using namespace resident::Game::FloatingText;

namespace {

constexpr host::Color kHitColor{1, 1, 1, 1};
constexpr host::Color kCriticalColor{1, 0.85f, 0.1f, 1};
constexpr host::Color kHealColor{0.35f, 1, 0.45f, 1};
constexpr host::Color kFireColor{1, 0.5f, 0.15f, 1};
constexpr host::Color kIceColor{0.45f, 0.85f, 1, 1};

}  // namespace

// The match is exact and case-sensitive, so "Auto", an empty name and a misspelt one all give the
// automatic choice.
CombatText::Backend CombatText::ParseBackend(std::string_view name) {
    if (name == "Structured") return Backend::StructuredBuffer;
    if (name == "Instanced") return Backend::Instanced;
    return Backend::Auto;
}

const char* CombatText::NameOf(FloatingTextRenderBackend backend) {
    switch (backend) {
        case FloatingTextRenderBackend::StructuredBuffer:
            return "Structured";
        case FloatingTextRenderBackend::Instanced:
            return "Instanced";
        default:
            return "Unavailable";
    }
}

CombatText::CombatText(host::SceneObject& host, host::Camera& camera, DamageTextGlyphAtlas* atlas, Backend backend) {
    // The pass is the pipeline's, which lives as long as the engine: a later
    // battle in the same run finds it there.
    auto& pipeline = host::Engine::Current().Service<host::RenderPipeline>();
    if (!pipeline.FindFeature<FloatingTextRendererFeature>())
        pipeline.AddFeature(std::make_unique<FloatingTextRendererFeature>());
    // Without the shader structured_ stays empty and the renderer is given a null material for
    // this path.
    if (auto* shader = host::Shader::Find(FloatingTextRenderer::StructuredShaderName))
        structured_ = std::make_unique<host::Material>(shader);
    manager_ = host.AddComponent<FloatingTextManager>();
    manager_->SetTargetCamera(&camera);
    manager_->Renderer()->SetMaterials(structured_.get(), nullptr);
    manager_->Renderer()->SetPreference(backend);
    if (atlas) manager_->SetGlyphAtlas(atlas);
}

void CombatText::SetBackend(Backend backend) {
    manager_->Renderer()->SetPreference(backend);
}

// This is the preference last set, which can differ from the backend in use that activeBackendName
// reports.
CombatText::Backend CombatText::backend() const {
    return manager_->Renderer()->Preference();
}

const char* CombatText::activeBackendName() const {
    return NameOf(manager_->ActiveBackend());
}

bool CombatText::Spawn(host::Vec3 at, std::u16string_view text, host::Color color, float scale, float life,
                       FloatingTextAnimationStyle style, std::uint32_t flags, std::uint32_t icon) {
    // Arcs alternate sides so that a burst of blows does not stack in one column.
    side_ = -side_;
    // Icon 0 stands for no icon and keeps the default layout; any other value gets the centred one
    // with its own offsets.
    const FloatingTextLayout layout = icon ? FloatingTextLayout({0.3f, 0}, {-0.55f, 0}, {0.45f, 0.45f}, {0, 0}, {0, 0},
                                                                0, FloatingTextHorizontalAlignment::Center)
                                           : FloatingTextLayout();
    const bool made = manager_->CreateDamageText(at, text, color, scale, life, style, flags, side_, host::Vec3::right(),
                                                 layout, icon, 0);
    // Popups the manager turns down are not counted, so spawned() can be lower than the number of
    // requests. Words count as well as numbers: a critical with an element can add three.
    if (made) ++spawned_;
    return made;
}

void CombatText::ShowWord(host::Vec3 at, std::string_view key, host::Color fallback) {
    // The words are the atlas's own entries, in its language.
    DamageTextLocalizedEntry entry;
    auto* atlas = manager_->GlyphAtlas();
    // With no atlas, or no entry for the key, the word is simply left out; the number beside it is
    // spawned separately and still shows.
    if (!atlas || !atlas->TryGetLocalizedEntry(std::string(key), entry)) return;
    // A colour set on the atlas entry wins over the one the caller passes.
    const host::Color color = entry.HasColorOverride() ? entry.Color() : fallback;
    Spawn(at, host::Utf8ToUtf16(entry.Text()), color, 4, 1.0f, FloatingTextAnimationStyle::Element, 0, 38);
}

// Stacks the popups by height: the number at the given point, "Heal" or "Crit" 0.55 above it and
// the element word 1.0 above it. With a point at y 1.6 that is 1.6, 2.15 and 2.6, so a critical
// with an element shows three lines that do not share a height.
void CombatText::ShowBlow(host::Vec3 at, const Blow& blow) {
    const std::u16string number = host::Utf8ToUtf16(std::to_string(blow.amount));
    const host::Vec3 above{at.x, at.y + 0.55f, at.z};
    switch (blow.kind) {
        case BlowKind::Heal:
            Spawn(at, u"+" + number, kHealColor, 4.5f, 1.0f, FloatingTextAnimationStyle::Element,
                  FloatingTextData::Heal, 0);
            ShowWord(above, "Heal", kHealColor);
            // Heals leave here and skip the element words; Roll gives a heal no element anyway.
            return;
        case BlowKind::Critical:
            Spawn(at, number, kCriticalColor, 6, 1.1f, FloatingTextAnimationStyle::Critical,
                  FloatingTextData::Critical | FloatingTextData::Bold, 0);
            ShowWord(above, "Crit", kCriticalColor);
            break;
        case BlowKind::Hit:
            Spawn(at, number, kHitColor, 4.5f, 0.9f, FloatingTextAnimationStyle::HorizontalArc, 0, 0);
            break;
    }
    if (blow.element == Element::Fire) ShowWord({above.x, above.y + 0.45f, above.z}, "Fire", kFireColor);
    if (blow.element == Element::Ice) ShowWord({above.x, above.y + 0.45f, above.z}, "Ice", kIceColor);
}

}  // namespace demo
