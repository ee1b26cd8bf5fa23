/*
 * Builds a small glyph atlas, plays a handful of popups through a private engine and saves the
 * last frame as a PNG. Setup runs in a fixed order: the atlas is given its GPU textures, the
 * renderer feature and camera are put in place, and the manager receives camera, materials and
 * atlas before the first popup is created. After that, time moves only through the manual clock,
 * so the picture does not depend on how fast the machine runs. A missing device, a failed atlas
 * build, a failed encoding and a failed write come back as false with a message.
 */
#include "tools/lib/FloatingTextDemo.h"

#include <memory>

#include "floatingtext/FloatingTextManager.h"
#include "floatingtext/FloatingTextRendererFeature.h"
#include "host/graphics/Camera.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Texture2D.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/text/Utf16.h"
#include "host/time/Clock.h"
#include "tools/lib/DamageTextAtlasBuilder.h"
#include "tools/lib/ToolFiles.h"

namespace resident::Game::FloatingText {
namespace {
constexpr const char* kSharedFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Word and font are chosen together: with the CJK font installed the entry reads 暴击, without it
// CRIT in the shared font. The key stays "Crit" either way, so the lookup in
// RenderFloatingTextDemo works for both.
std::optional<DamageTextAtlasBuilder::Output> BuildAtlas(std::string* error) {
    DamageTextAtlasBuilder::Input input;
    input.languageName = "zh-CN";
    input.sharedFont = kSharedFont;
    bool cjk = std::filesystem::exists(kCjkFont);
    input.languageFont = cjk ? kCjkFont : kSharedFont;
    std::string word = cjk ? "暴击" : "CRIT";
    input.languageCharacters = DamageTextAtlasBuilder::CollectCharacters({host::Utf8ToUtf16(word)});
    input.sprites = DamageTextAtlasBuilder::DefaultSprites();
    input.entries = {{"Crit", word, true, {1.0f, 0.85f, 0.2f, 1}}};
    return DamageTextAtlasBuilder::Build(input, error);
}
}  // namespace

bool RenderFloatingTextDemo(const std::filesystem::path& pngPath, std::string* error, int width, int height) {
    // Fills the message only when the caller passed a pointer, and returns false so that a failing
    // step can report and leave in one statement.
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    // Checked first, because the textures, render target and material below need a device.
    if (!host::GraphicsDevice::Capabilities().available) return fail("no OpenGL 4.5 device");
    // BuildAtlas writes its own message through the same pointer, so the next line returns plain
    // false; going through fail would overwrite it.
    auto built = BuildAtlas(error);
    if (!built) return false;

    host::Engine engine(std::make_unique<host::ManualClock>());
    engine.uncapped = true;
    host::Texture2D shared(built->sharedAtlas, "shared"), language(built->languageAtlas, "language");
    DamageTextGlyphAtlas& atlas = *built->atlas;
    // Hands the atlas its own values back; only the two texture pointers are new. The language
    // texture comes before the shared one here, the reverse of the declaration above.
    atlas.SetBuildData(atlas.LanguageName(), atlas.SchemaVersion(), atlas.SourceHash(), &language, &shared,
                       atlas.Glyphs(), atlas.LocalizedEntries());
    host::RenderTexture target(width, height, "FloatingTextDemo");
    host::Material structured(host::Shader::Find(FloatingTextRenderer::StructuredShaderName));
    engine.Service<host::RenderPipeline>().AddFeature(std::make_unique<FloatingTextRendererFeature>());

    auto* cameraObject = host::SceneObject::Create("BattleCamera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform().setPosition({0, 1, -10});
    auto* camera = cameraObject->AddComponent<host::Camera>();
    camera->fieldOfView = 40;
    // Sends the camera's picture to the texture that ReadPixels reads at the end.
    camera->targetTexture = &target;
    camera->backgroundColor = {0.12f, 0.14f, 0.2f, 1};

    auto* manager = host::SceneObject::Create("FloatingText")->AddComponent<FloatingTextManager>();
    manager->SetTargetCamera(camera);
    manager->Renderer()->SetMaterials(&structured, nullptr);
    manager->SetGlyphAtlas(&atlas);

    using Style = FloatingTextAnimationStyle;
    const host::Vec3 side = host::Vec3::right();
    const FloatingTextLayout plain;
    manager->CreateDamageText({-3.2f, 2.2f, 0}, u"1234", {1, 1, 1, 1}, 5, 1.2f, Style::Standard, 0, 1, side, plain, 0,
                              0);
    manager->CreateDamageText({-3.6f, 0.4f, 0}, u"-587", {1, 0.55f, 0.3f, 1}, 4, 1.2f, Style::HorizontalArc, 0, -1,
                              side, plain, 0, 0);
    manager->CreateDamageText({0.2f, 2.6f, 0}, u"99999", {1, 0.3f, 0.2f, 1}, 7, 1.5f, Style::Critical,
                              FloatingTextData::Critical | FloatingTextData::Bold, 1, side, plain, 0, 0);
    manager->CreateDamageText({3.4f, 1.6f, 0}, u"+2500", {0.35f, 1, 0.45f, 1}, 5, 1.2f, Style::Element,
                              FloatingTextData::Heal, 1, side, plain, 0, 0);
    DamageTextLocalizedEntry entry;
    // Text and colour come from the atlas entry, so the popup shows whichever word BuildAtlas
    // picked. If the entry is missing, the frame is still rendered with the other four popups.
    if (atlas.TryGetLocalizedEntry("Crit", entry)) {
        FloatingTextLayout withIcon({0.35f, 0}, {-0.9f, 0}, {0.6f, 0.6f}, {0, 0}, {24, 14}, 0,
                                    FloatingTextHorizontalAlignment::Center);
        manager->CreateDamageText({0.4f, -0.6f, 0}, host::Utf8ToUtf16(entry.Text()), entry.Color(), 7, 1.5f,
                                  Style::SuperCritical, FloatingTextData::SuperCriticalGradient, 1, side, withIcon, 38,
                                  39);
    }
    // Pose the burst just after the pop, when every style is fully visible.
    for (int i = 0; i < 14; ++i) {
        // The cast holds because the engine was constructed with a ManualClock. Advancing before
        // RunFrame lets each frame see the new time; 14 steps of 1/60 s come to about 0.23 s.
        static_cast<host::ManualClock&>(engine.clock()).Advance(1.0 / 60);
        engine.RunFrame();
    }
    const auto png = target.ReadPixels().EncodePng();
    // An empty buffer is treated as an encoder failure, so no empty file is written.
    if (png.empty()) return fail("cannot encode the frame as PNG");
    // WriteFile reports by exception; it is turned into the false-plus-message form that callers
    // of this function expect.
    try {
        tools::WriteFile(pngPath, png);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return true;
}

}  // namespace resident::Game::FloatingText
