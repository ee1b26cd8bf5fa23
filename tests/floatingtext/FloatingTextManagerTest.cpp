/*
 * Runs the manager together with its renderer, from a spawn request to the quads in the pool and
 * the draw calls. The fixture supplies the manager, camera, atlas and renderer; Spawn makes a
 * request, Step advances frames and Quad reads a live quad by its pool position. A request is
 * accepted as a whole or takes no quads, which is why refusals are followed by a check of the
 * active count. Some expectations depend on quads left by earlier requests in the same test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "floatingtext/DamageTextFontLayout.h"
#include "floatingtext/ManagerFixture.h"

namespace resident::Game::FloatingText {
namespace {

class FloatingTextManagerTest : public test::ManagerFixture {};

TEST_F(FloatingTextManagerTest, FirstManagerIsTheInstanceAndBringsItsRenderer) {
    EXPECT_EQ(FloatingTextManager::Instance(), manager);
    EXPECT_EQ(manager->Renderer()->TargetCamera(), camera);
    EXPECT_EQ(manager->ActiveBackend(), FloatingTextRenderBackend::StructuredBuffer);
    EXPECT_EQ(manager->Capacity(), 512);
    // A later manager does not take over as the instance, but it still gets a renderer of its own.
    auto* second = host::SceneObject::Create("Second")->AddComponent<FloatingTextManager>();
    EXPECT_EQ(FloatingTextManager::Instance(), manager);
    EXPECT_NE(second->Renderer(), nullptr);
}

TEST_F(FloatingTextManagerTest, RefusedRequestsTakeNoQuads) {
    EXPECT_FALSE(Spawn(u""));
    // One character without a glyph refuses the whole text; the 12 is not shown alone.
    EXPECT_FALSE(Spawn(u"12~"));
    EXPECT_FALSE(Spawn(u"   "));
    // Sprites count towards the limit of 64 quads per request: 63 digits and two sprites make 65,
    // while 62 and two just fit. A sprite without text is also a valid request.
    EXPECT_FALSE(Spawn(std::u16string(63, u'1'), {}, 38, 39));
    EXPECT_EQ(manager->ActiveInstanceCount(), 0);
    EXPECT_TRUE(Spawn(std::u16string(62, u'1'), {}, 38, 39));
    EXPECT_EQ(manager->ActiveInstanceCount(), 64);
    EXPECT_TRUE(Spawn(u"", {}, 38));
    EXPECT_EQ(manager->ActiveInstanceCount(), 65);
}

TEST_F(FloatingTextManagerTest, ANonFiniteLifetimeIsRefusedAndNothingOutlivesItsTime) {
    // Quads finish when their remaining time reaches zero or less. Infinity never counts down to
    // that and NaN compares false, so such a quad would hold its pool slot for good.
    for (float life : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        EXPECT_EQ(manager->CreateTextBuiltIn({}, u"7", {1, 1, 1, 1}, 1, life, {}, 0, 1, {}), nullptr) << life;
    EXPECT_EQ(manager->ActiveInstanceCount(), 0);
    ASSERT_NE(manager->CreateTextBuiltIn({}, u"7", {1, 1, 1, 1}, 1, 0.5f, {}, 0, 1, {}), nullptr);
    Step(60);
    EXPECT_EQ(manager->ActiveInstanceCount(), 0);
}

TEST_F(FloatingTextManagerTest, PreparedTextFromAnotherAtlasIsRefused) {
    PreparedDamageText prepared;
    ASSERT_TRUE(DamageTextFontLayout::TryPrepare(u"42", atlas.atlas.get(), prepared));
    auto spawn = [&] {
        return manager->CreatePreparedDamageText({}, &prepared, {1, 1, 1, 1}, 1, 1, FloatingTextAnimationStyle::None, 0,
                                                 1, {}, {}, 0, 0);
    };
    EXPECT_TRUE(spawn());
    // The prepared text was laid out from the first atlas, so it is refused once another is set.
    // The two quads of the accepted spawn stay live through the change.
    test::AtlasFixture other;
    manager->SetGlyphAtlas(other.atlas.get());
    EXPECT_FALSE(spawn());
    EXPECT_FALSE(manager->CreatePreparedDamageText({}, nullptr, {}, 1, 1, {}, 0, 1, {}, {}, 0, 0));
    EXPECT_EQ(manager->ActiveInstanceCount(), 2);
}

TEST_F(FloatingTextManagerTest, FullPoolRefusesTheWholeRequest) {
    // This manager needs its own camera, material and atlas before it can spawn, as the fixture's
    // settings belong to the other one.
    auto* big = host::SceneObject::Create("Big")->AddComponent<FloatingTextManager>(4096, 4096);
    big->SetTargetCamera(camera);
    big->Renderer()->SetMaterials(structured.get(), nullptr);
    big->SetGlyphAtlas(atlas.atlas.get());
    std::u16string nine(9, u'9');
    // 454 requests of 9 quads make 4086, and the next 4 bring it to 4090. That leaves 6 of 4096,
    // so a request for 10 must fail without using those 6.
    for (int i = 0; i < 454; ++i)
        ASSERT_TRUE(big->CreateDamageText({}, nine, {1, 1, 1, 1}, 1, 1, {}, 0, 1, {}, {}, 0, 0));
    ASSERT_TRUE(big->CreateDamageText({}, u"1234", {1, 1, 1, 1}, 1, 1, {}, 0, 1, {}, {}, 0, 0));
    ASSERT_EQ(big->ActiveInstanceCount(), 4090);
    EXPECT_FALSE(big->CreateDamageText({}, u"1234567890", {1, 1, 1, 1}, 1, 1, {}, 0, 1, {}, {}, 0, 0));
    EXPECT_EQ(big->ActiveInstanceCount(), 4090);
}

TEST_F(FloatingTextManagerTest, QuadsComeBackgroundGlyphsIconWithTheirPlacement) {
    // The pairs are the text offset, icon offset, icon size, background offset and background
    // size. The icon thus lands at x = 1 - 1 = 0 and the background at y = 2 + 0.1.
    FloatingTextLayout layout({0.5f, 0.25f}, {-1, 0}, {0.4f, 0.4f}, {0, 0.1f}, {3, 1.5f}, 0,
                              FloatingTextHorizontalAlignment::Center);
    ASSERT_TRUE(manager->CreateDamageText({1, 2, 3}, u"12", {1, 0, 0, 1}, 2, 1, FloatingTextAnimationStyle::None,
                                          FloatingTextData::Critical, 1, {}, layout, 40, 39));
    ASSERT_EQ(manager->ActiveInstanceCount(), 4);
    const FloatingTextData& bg = Quad(0).Data;
    EXPECT_EQ(bg.charIndex, 39u);
    // The request's flag contributes 0x01, as the glyphs show. Both sprites add 0x10, and the
    // background adds 0x40 as well.
    EXPECT_EQ(bg.effectFlags, 0x51u);
    // The red of the request colours the glyphs; the background stays white so that its sprite
    // keeps its own colours.
    EXPECT_EQ(bg.packedColor, 0xFFFFFFFFu);
    EXPECT_EQ(bg.scale, (host::Vec2{1.5f, 1.5f}));  // 3 x 1.5 world units over the sprite's 2 x 1
    EXPECT_NEAR(bg.worldPos.y, 2.1f, 1e-6f);

    // One layout unit of text is 0.0995 world units at scale 1, and this request uses scale 2.
    const float r = 2 * 0.0995f;
    const FloatingTextData& g0 = Quad(1).Data;
    EXPECT_EQ(g0.charIndex, 1u);
    EXPECT_EQ(g0.effectFlags, 1u);
    EXPECT_EQ(g0.packedColor, 0xFF0000FFu);
    EXPECT_EQ(g0.scale, (host::Vec2{r, r}));
    EXPECT_NEAR(g0.worldPos.x, 1 + 0.5f - r * 0.35f, 1e-5f);  // glyphs 0.7 apart, centred
    EXPECT_NEAR(Quad(2).Data.worldPos.x - g0.worldPos.x, r * 0.7f, 1e-5f);

    const FloatingTextData& icon = Quad(3).Data;
    EXPECT_EQ(icon.charIndex, 40u);
    EXPECT_EQ(icon.effectFlags, 0x11u);
    EXPECT_NEAR(icon.scale.x, 0.2f, 1e-6f);
    EXPECT_NEAR(icon.worldPos.x, 0.0f, 1e-6f);
}

TEST_F(FloatingTextManagerTest, LeftAlignmentShiftsByHalfTheWidth) {
    ASSERT_TRUE(Spawn(u"12"));
    float centred = Quad(0).Data.worldPos.x;
    // Centred text has its middle on the anchor and left-aligned text starts there, so the same
    // glyph moves right by half the width. Quad 2 is the first glyph of the second request.
    FloatingTextLayout left({}, {}, {}, {}, {}, 0, FloatingTextHorizontalAlignment::Left);
    ASSERT_TRUE(Spawn(u"12", left));
    // Width 0.7 + 0.6 = 1.3 layout units.
    EXPECT_NEAR(Quad(2).Data.worldPos.x - centred, 0.0995f * 0.65f, 1e-6f);
}

TEST_F(FloatingTextManagerTest, MotionScaleStretchesTheRise) {
    FloatingTextLayout twice({}, {}, {}, {}, {}, 2, FloatingTextHorizontalAlignment::Center);
    ASSERT_TRUE(Spawn(u"1", {}, 0, 0, 2, FloatingTextAnimationStyle::Standard));
    ASSERT_TRUE(Spawn(u"1", twice, 0, 0, 2, FloatingTextAnimationStyle::Standard));
    Step(42);  // 0.7 s, past the end of the rise
    // By now the scale has settled at 1.2, which also stretches the offset from the anchor.
    // Subtracting that part leaves the rise alone: 0.36, or 0.72 with a motion scale of 2.
    float base = Quad(0).Data.worldPos.y - Quad(0).OffsetPosition.y * 1.2f;
    float stretched = Quad(1).Data.worldPos.y - Quad(1).OffsetPosition.y * 1.2f;
    EXPECT_NEAR(base, 0.36f, 1e-4f);
    EXPECT_NEAR(stretched, 0.72f, 1e-4f);
}

TEST_F(FloatingTextManagerTest, FramesAdvanceAndRecycleUnlessPaused) {
    FloatingTextInstance* first = manager->CreateTextBuiltIn({}, u"77", {1, 1, 1, 1}, 1, 0.5f, {}, 0, 1, {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &Quad(0));
    EXPECT_EQ(manager->CreateTextBuiltIn({}, u"", {1, 1, 1, 1}, 1, 1, {}, 0, 1, {}), nullptr);

    // 60 frames are a full second, twice the life of 0.5, so the quads survive just because time
    // stands still. They are still drawn.
    manager->PauseSimulation = true;
    Step(60);
    EXPECT_EQ(manager->ActiveInstanceCount(), 2);
    EXPECT_EQ(renderer->TotalRenderedInstances(), 2);
    // Progress can be set while paused: half of 0.5 leaves 0.25 seconds, which the 20 frames after
    // the pause, about 0.33 seconds, use up.
    manager->ApplyAnimationProgress(0.5f);
    EXPECT_FLOAT_EQ(first->RemainingLifeTime, 0.25f);

    manager->PauseSimulation = false;
    Step(20);
    EXPECT_EQ(manager->ActiveInstanceCount(), 0);
    EXPECT_EQ(renderer->DrawCallCount(), 0);
}

TEST_F(FloatingTextManagerTest, ClearAllLeavesNothingToDrawAtOnce) {
    ASSERT_TRUE(Spawn(u"123"));
    // A frame has to run first, so that there is a prepared draw for ClearAll to withdraw. The
    // checks after it take no further step.
    Step();
    EXPECT_EQ(renderer->DrawCallCount(), 1);
    manager->ClearAll();
    EXPECT_EQ(manager->ActiveInstanceCount(), 0);
    EXPECT_EQ(renderer->DrawCallCount(), 0);
    EXPECT_FALSE(FloatingTextRenderer::HasPreparedRendererForCamera(camera));
}

TEST_F(FloatingTextManagerTest, NoBackendMeansNoSpawning) {
    host::GraphicsDevice::OverrideCapabilities(host::DeviceCapabilities{});
    // The renderer keeps what it resolves here, so the override can be lifted at once and the
    // manager still has no backend. Lifting it keeps the empty capabilities from reaching other
    // tests.
    renderer->ResolveBackend();
    host::GraphicsDevice::OverrideCapabilities(std::nullopt);
    EXPECT_FALSE(manager->IsBackendAvailable());
    EXPECT_FALSE(Spawn(u"1"));
    EXPECT_FALSE(Spawn(u"", {}, 38));
    EXPECT_EQ(manager->ActiveInstanceCount(), 0);
}

}  // namespace
}  // namespace resident::Game::FloatingText
