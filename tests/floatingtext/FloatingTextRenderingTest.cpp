/*
 * Draws popups through the render pipeline and checks the pixels that come back, once for each
 * backend. A test installs the render feature, spawns a popup, steps the engine and reads the
 * target, in that order. PixelBox predicts from the quads' records where ink belongs, and CountInk
 * splits the lit pixels into those inside and outside that box.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "floatingtext/ManagerFixture.h"
#include "host/graphics/Image.h"

namespace resident::Game::FloatingText {
namespace {

// Starts inverted, so the first quad sets the edges. With no quads the width stays negative, which
// fails the minimum width asked for below.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// Pixels a quad covers, from its record and the slot size, with the camera 4 units tall over 128 pixels.
Box PixelBox(std::span<FloatingTextInstance* const> quads, int count, const FloatingTextRenderer& renderer) {
    Box b;
    for (int i = 0; i < count; ++i) {
        const FloatingTextData& d = quads[static_cast<std::size_t>(i)]->Data;
        host::Vec4 m = renderer.GlyphMetrics()[d.charIndex];
        float hw = d.scale.x * m.x / 2, hh = d.scale.y * m.y / 2;
        // 128 pixels over 4 units make 32 a unit, and world -2 is pixel 0: world 0.5 becomes (0.5
        // + 2) * 32 = 80. The cast drops the fraction, so callers allow a margin.
        auto px = [](float world) { return static_cast<int>((world + 2) * 32); };
        b.x0 = std::min(b.x0, px(d.worldPos.x - hw));
        b.x1 = std::max(b.x1, px(d.worldPos.x + hw));
        b.y0 = std::min(b.y0, px(d.worldPos.y - hh));
        b.y1 = std::max(b.y1, px(d.worldPos.y + hh));
    }
    return b;
}

struct Ink {
    int inside = 0, outside = 0;
};

Ink CountInk(const host::Image& image, Box box, int margin) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Red alone is enough, since the tests spawn white text over a black background.
            if (image.at(x, y)[0] < 40) continue;
            bool in = x >= box.x0 - margin && x <= box.x1 + margin && y >= box.y0 - margin && y <= box.y1 + margin;
            (in ? ink.inside : ink.outside) += 1;
        }
    return ink;
}

class FloatingTextRenderingTest : public test::ManagerFixture,
                                  public ::testing::WithParamInterface<FloatingTextBackendPreference> {};

TEST_P(FloatingTextRenderingTest, PopupInksItsBoxOnlyWhileAlive) {
    InstallFeature();
    renderer->SetPreference(GetParam());
    ASSERT_TRUE(renderer->IsBackendAvailable());
    ASSERT_TRUE(Spawn(u"123", {}, 0, 0, 0.5f, FloatingTextAnimationStyle::None, 20));
    Step();
    host::Image image = target->ReadPixels();
    // Taken now, because the quads are no longer live in the second half of the test.
    Box box = PixelBox(manager->Pool()->AllInstances(), manager->ActiveInstanceCount(), *renderer);
    ASSERT_GT(box.x1 - box.x0, 20);
    Ink ink = CountInk(image, box, 2);
    EXPECT_GT(ink.inside, (box.x1 - box.x0) * (box.y1 - box.y0) / 2);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_EQ(engine().Service<host::RenderPipeline>().lastFrame().drawCalls, 1);

    Step(40);  // past its half-second life
    EXPECT_EQ(manager->ActiveInstanceCount(), 0);
    // The old box serves just to call the helper; the sum of both counts covers the entire image.
    Ink after = CountInk(target->ReadPixels(), box, 2);
    EXPECT_EQ(after.inside + after.outside, 0);
}

TEST_P(FloatingTextRenderingTest, PassDrawsOnlyForItsCamera) {
    InstallFeature();
    renderer->SetPreference(GetParam());
    auto otherTarget = std::make_unique<host::RenderTexture>(128, 128);
    // This camera has the same position and view as the battle camera, so the popup would show in
    // its target if the pass ran for it.
    MakeCamera("UICamera", otherTarget.get());
    ASSERT_TRUE(Spawn(u"8", {}, 0, 0, 1, FloatingTextAnimationStyle::None, 20));
    Step();
    // Covers the whole 128x128 target, so no pixel counts as outside.
    Box all{0, 0, 127, 127};
    EXPECT_GT(CountInk(target->ReadPixels(), all, 0).inside, 0);
    EXPECT_EQ(CountInk(otherTarget->ReadPixels(), all, 0).inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, FloatingTextRenderingTest,
                         ::testing::Values(FloatingTextBackendPreference::StructuredBuffer,
                                           FloatingTextBackendPreference::Instanced),
                         [](const ::testing::TestParamInfo<FloatingTextBackendPreference>& p) {
                             return p.param == FloatingTextBackendPreference::Instanced ? "Instanced" : "Structured";
                         });

}  // namespace
}  // namespace resident::Game::FloatingText
