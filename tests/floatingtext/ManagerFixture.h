/*
 * Builds the scene that the floating text tests share: a render target, a camera, and a manager
 * whose renderer has a structured material and the test atlas. SetUp makes the target and camera
 * first because the later steps take pointers to them. The fixture owns the target, material and
 * atlas, while the camera, manager and renderer are raw pointers to parts of the scene.
 */
#pragma once

#include <memory>

#include "floatingtext/AtlasFixture.h"
#include "floatingtext/FloatingTextManager.h"
#include "floatingtext/FloatingTextRenderer.h"
#include "floatingtext/FloatingTextRendererFeature.h"
#include "host/graphics/Camera.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Shader.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::Game::FloatingText::test {

// A battle camera (orthographic, 4 world units tall, looking along +z at the
// origin) rendering into a 128x128 target, and a manager with the test atlas.
class ManagerFixture : public host::test::EngineFixture {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so tests can use the pointers
        // below without checking them.
        if (!host::GraphicsDevice::Capabilities().available) GTEST_SKIP() << "no OpenGL 4.5 on this machine";
        target = std::make_unique<host::RenderTexture>(128, 128);
        camera = MakeCamera("BattleCamera", target.get());
        structured = std::make_unique<host::Material>(host::Shader::Find(FloatingTextRenderer::StructuredShaderName));
        auto* go = host::SceneObject::Create("FloatingText");
        manager = go->AddComponent<FloatingTextManager>(512, poolCapacity);
        renderer = manager->Renderer();
        manager->SetTargetCamera(camera);
        // With null as the second material, the renderer creates its instanced material itself.
        renderer->SetMaterials(structured.get(), nullptr);
        manager->SetGlyphAtlas(atlas.atlas.get());
    }

    host::Camera* MakeCamera(const char* name, host::RenderTexture* texture) {
        auto* go = host::SceneObject::Create(name);
        go->transform().setPosition({0, 0, -10});
        auto* c = go->AddComponent<host::Camera>();
        c->orthographic = true;
        // This is half the view height, so the view spans y from -2 to 2, and the same in x on a
        // square target.
        c->orthographicSize = 2;
        c->targetTexture = texture;
        c->backgroundColor = {0, 0, 0, 1};
        return c;
    }

    void InstallFeature() {
        engine().Service<host::RenderPipeline>().AddFeature(std::make_unique<FloatingTextRendererFeature>());
    }

    // Spawns white text at the origin, the middle of the view. Here icon and bg come before life,
    // but CreateDamageText takes them last.
    bool Spawn(std::u16string_view text, const FloatingTextLayout& layout = {}, std::uint32_t icon = 0,
               std::uint32_t bg = 0, float life = 1,
               FloatingTextAnimationStyle style = FloatingTextAnimationStyle::None, float scale = 1) {
        return manager->CreateDamageText({0, 0, 0}, text, {1, 1, 1, 1}, scale, life, style, 0, 1, {}, layout, icon, bg);
    }

    // Does not check i. Live quads sit in the first slots, below ActiveInstanceCount.
    FloatingTextInstance& Quad(int i) const { return *manager->Pool()->AllInstances()[static_cast<std::size_t>(i)]; }

    // Passed to the manager in SetUp, so a change has to be made earlier, for example in a derived
    // constructor.
    std::int32_t poolCapacity = 4096;
    AtlasFixture atlas;
    std::unique_ptr<host::RenderTexture> target;
    std::unique_ptr<host::Material> structured;
    host::Camera* camera = nullptr;
    FloatingTextManager* manager = nullptr;
    FloatingTextRenderer* renderer = nullptr;
};

}  // namespace resident::Game::FloatingText::test
