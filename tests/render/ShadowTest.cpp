/*
 * These tests render small scenes through real cameras and check the pixels, the global shader
 * values and the queued passes that result. The shadow switch travels from a ShadowRenderFlag
 * component into a global float, and a test shader turns it into red, so a pixel tells what the
 * switch was when that camera drew. The planar pass is checked first through its settings and then
 * by letting a feature enqueue it for a frame. Global shader values are shared by all cameras and
 * tests, so the fixture clears them before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/app/ShaderGlobals.h"
#include "host/graphics/CameraRenderer.h"
#include "host/graphics/RendererFeature.h"
#include "host/scene/SceneObject.h"
#include "registry/GameRegistry.h"
#include "render/Feature_PlanarShadow.h"
#include "render/Pass_PlanarShadow.h"
#include "render/PlanarShaowCamera.h"
#include "render/ShadowRenderFeature.h"
#include "render/ShadowRenderFlag.h"
#include "support/RenderFixture.h"

namespace resident {
namespace {

using Game::Render::FilterSettings;
using Game::Render::Pass_PlanarShadow;
using Game::Render::RenderQueueType;
using host::SceneObject;

class ShadowTest : public host::test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // shader and material would still be built.
        if (IsSkipped()) return;
        host::ShaderGlobals::Clear();
        // Red as bright as the shadow switch is while the square is drawn.
        host::Shader::RegisterBuiltIn("Test/ShadowSwitch", R"(uniform mat4 host_MatrixVP;
uniform mat4 host_ObjectToWorld;
uniform float _ShadowEnable;
#ifdef VERTEX
layout(location = 0) in vec3 position;
void main() { gl_Position = host_MatrixVP * host_ObjectToWorld * vec4(position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 colour;
void main() { colour = vec4(_ShadowEnable, 0.0, 0.0, 1.0); }
#endif
)");
        material = std::make_unique<host::Material>(host::Shader::Find("Test/ShadowSwitch"));
        QuadRenderer("Ground", {0, 0, 0}, 4, material.get());
    }
    void TearDown() override { host::ShaderGlobals::Clear(); }

    std::unique_ptr<host::Material> material;
};

TEST_F(ShadowTest, TheSwitchIsOnWhileTheFlaggedCameraRendersAndOffForTheNextOne) {
    SceneObject& flagged = camera->sceneObject();
    // The object is inactive while the component is added, so ShadowFlag already has its value
    // when activation enables the component.
    flagged.SetActive(false);
    auto* flag = flagged.AddComponent<ShadowRenderFlag>();
    flag->ShadowFlag = 1;
    flagged.SetActive(true);
    camera->depth = 0;
    auto second = std::make_unique<host::RenderTexture>(64, 64);
    host::Camera* plain = MakeCamera("Plain", {0, 0, -10});
    plain->targetTexture = second.get();
    plain->depth = 1;  // after the flagged one

    Step();
    EXPECT_EQ(At(32, 32).r, 255);
    EXPECT_EQ(second->ReadPixels().at(32, 32)[0], 0);
    // The fallback of -1 separates a switch that was written as 0 from one that was never set.
    EXPECT_EQ(host::ShaderGlobals::GetFloat(ShadowRenderFlag::ShadowEnableName, -1), 0);

    // Disabled, it leaves the switch alone.
    flag->setEnabled(false);
    host::ShaderGlobals::SetFloat(ShadowRenderFlag::ShadowEnableName, 0.5f);
    Step();
    // The flag would force the switch to 1 or 0, giving 255 or 0. The 0.5 set by hand survives
    // instead: 0.5 * 255 = 127.5, hence 128 with a tolerance of 1.
    EXPECT_NEAR(At(32, 32).r, 128, 1);
}

TEST_F(ShadowTest, EnablingAgainLeavesOneSubscriptionAndTheMainCameraPublishesItsPosition) {
    const std::size_t before = pipeline->listenerCount();
    SceneObject& go = camera->sceneObject();
    go.SetActive(false);
    auto* flag = go.AddComponent<ShadowRenderFlag>();
    flag->IsMain = true;
    go.SetActive(true);
    EXPECT_EQ(pipeline->listenerCount(), before + 2);
    // One enabled component holds two listeners. If disabling failed to remove them, three rounds
    // would leave before + 8 rather than before + 2.
    for (int i = 0; i < 3; ++i) {
        flag->setEnabled(false);
        flag->setEnabled(true);
    }
    EXPECT_EQ(pipeline->listenerCount(), before + 2);
    EXPECT_EQ(flag->OwnerCam.get(), camera);
    Step();
    EXPECT_EQ(host::ShaderGlobals::GetVector(ShadowRenderFlag::CameraPosName), (host::Vec4{0, 0, -10, 0}));
}

TEST_F(ShadowTest, APlanarShadowPassDrawsItsRenderingLayerWithTheOverrideMaterialAndDepthState) {
    // Layers count from 1, so layer n is bit n - 1. Zero wraps round to the top bit and so equals
    // layer 32.
    EXPECT_EQ(Pass_PlanarShadow::RenderingLayerBit(32), 1u << 31);
    EXPECT_EQ(Pass_PlanarShadow::RenderingLayerBit(1), 1u);
    EXPECT_EQ(Pass_PlanarShadow::RenderingLayerBit(0), 1u << 31);

    FilterSettings filter;  // opaque queue, every layer, rendering layer 32
    Pass_PlanarShadow pass("PlanarShadow", host::RenderPassEvent::AfterRenderingOpaques, filter);
    EXPECT_EQ(pass.m_ShaderTagIdList, std::vector<std::string>{host::kDefaultUnlitPassTag});
    EXPECT_EQ(pass.m_FilteringSettings.renderQueueRange, host::RenderQueueRange::opaque());
    EXPECT_EQ(pass.m_RenderStateBlock.mask, host::RenderStateBlock::Nothing);
    pass.SetDepthState(false, host::CompareFunction::Always);
    // The mask says which states the pass overrides: it starts at Nothing, and setting a depth
    // state adds Depth, without which the compare function would have no effect.
    EXPECT_EQ(pass.m_RenderStateBlock.mask, host::RenderStateBlock::Depth);
    pass.setOverrideMaterial(FlatMaterial({0, 0, 1, 1}, false));

    // A caster on rendering layer 32, behind the ground square (which is nearer and opaque).
    host::MeshRenderer* caster = QuadRenderer("Caster", {1, 1, 5}, 1, FlatMaterial({0, 1, 0, 1}, false));
    // This is the bit of the filter's default layer 32. The ground is not given it, so the pass
    // passes over the ground.
    caster->renderingLayerMask = 1u << 31;
    struct Feature final : host::RendererFeature {
        Pass_PlanarShadow* pass = nullptr;
        void Create() override {}
        void AddRenderPasses(host::CameraRenderer& renderer, const host::RenderingData&) override {
            renderer.EnqueuePass(pass);
        }
    };
    auto feature = std::make_unique<Feature>();
    // The pointer is set before the feature moves into the pipeline. The feature only borrows the
    // pass, which stays a local of the test.
    feature->pass = &pass;
    pipeline->AddFeature(std::move(feature));
    Step();
    // Only the caster is drawn again, in blue, over the nearer ground because depth always passes.
    EXPECT_EQ(AtWorld(1, 1).b, 255);
    // Here only the ground covers the pixel, and its shader writes no blue, so any blue would mean
    // the pass ignored the rendering layer.
    EXPECT_EQ(AtWorld(-1, -1).b, 0);

    Pass_PlanarShadow transparent("T", host::RenderPassEvent::AfterRenderingTransparents,
                                  FilterSettings{RenderQueueType::Transparent, 1 << 4, 1});
    EXPECT_EQ(transparent.m_FilteringSettings.renderQueueRange, host::RenderQueueRange::transparent());
    EXPECT_EQ(transparent.m_FilteringSettings.layerMask, 1 << 4);
}

TEST_F(ShadowTest, TheFeaturesAddWhatTheySayAndTheShadowCameraRegistersItself) {
    auto& plain = static_cast<ShadowRenderFeature&>(pipeline->AddFeature(std::make_unique<ShadowRenderFeature>()));
    ASSERT_NE(plain.pass(), nullptr);
    EXPECT_EQ(plain.pass()->renderPassEvent, host::RenderPassEvent::AfterRenderingOpaques);
    // This renderer serves only as a queue to inspect; nothing is drawn with it.
    host::CameraRenderer queue;
    host::RenderingData data{camera, 64, 64, nullptr};
    plain.AddRenderPasses(queue, data);
    EXPECT_EQ(queue.passes().size(), 1u);

    Game::Render::Feature_PlanarShadow planar;
    EXPECT_EQ(planar.filterSettings.RenderingLayerMask, 32u);
    EXPECT_EQ(planar.depthCompareFunction, host::CompareFunction::LessEqual);
    EXPECT_TRUE(planar.enableWrite);
    // The first feature's pass is still queued and would hide that the planar feature, with its
    // default settings, adds none.
    queue.Clear();
    planar.Create();
    planar.AddRenderPasses(queue, data);
    EXPECT_TRUE(queue.passes().empty());

    auto* shadowCamera = SceneObject::Create("Shadow")->AddComponent<PlanarShaowCamera>();
    // No frame has run yet, so adding the component must be enough to register it.
    EXPECT_EQ(GameRegistry::ShadowCamera.get(), shadowCamera);
}

}  // namespace
}  // namespace resident
