#include <gtest/gtest.h>

#include <memory>

#include "host/graphics/Sprite.h"
#include "host/graphics/SpriteRenderer.h"
#include "host/graphics/Texture2D.h"
#include "support/RenderFixture.h"

namespace resident::host {
namespace {

class SpriteRendererTest : public test::RenderFixture {
protected:
    // 8×8 pixels: the left half red, the right half green.
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        Image image(8, 8, 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                auto* p = image.at(x, y);
                p[x < 4 ? 0 : 1] = 255;
                p[3] = 255;
            }
        texture = std::make_unique<Texture2D>(std::move(image));
    }
    std::unique_ptr<Texture2D> texture;
};

TEST_F(SpriteRendererTest, DrawsItsRectangleOfTheTextureAtItsSizeAroundItsPivot) {
    // The right half, 4×8 pixels at 4 pixels per unit: 1×2 world units.
    Sprite centred("green", texture.get(), {4, 0, 4, 8});
    centred.pixelsPerUnit = 4;
    auto* go = SceneObject::Create("Sprite");
    auto* renderer = go->AddComponent<SpriteRenderer>();
    renderer->setSprite(&centred);
    Step();
    EXPECT_EQ(AtWorld(0, 0).g, 255);
    EXPECT_EQ(AtWorld(0, 0).r, 0);  // none of the red half
    EXPECT_EQ(AtWorld(0, 0.9f).g, 255);
    EXPECT_EQ(AtWorld(0.7f, 0).g, 0);  // outside its one unit of width

    Sprite corner("corner", texture.get(), {4, 0, 4, 8}, {0, 0});
    corner.pixelsPerUnit = 4;
    renderer->setSprite(&corner);
    renderer->color = {1, 0.5f, 1, 1};
    Step();
    EXPECT_NEAR(AtWorld(0.5f, 0.5f).g, 128, 1);  // tinted
    EXPECT_EQ(AtWorld(-0.3f, 0.5f).g, 0);        // the pivot is its lower-left corner now
}

TEST_F(SpriteRendererTest, WithoutASpriteItDrawsNothingAndUsesTheDefaultMaterial) {
    auto* renderer = SceneObject::Create("Empty")->AddComponent<SpriteRenderer>();
    EXPECT_FALSE(renderer->HasDraws());
    ASSERT_NE(renderer->drawMaterial(), nullptr);
    EXPECT_EQ(renderer->renderQueue(), RenderQueue::Transparent);
    Step();
    EXPECT_EQ(pipeline->lastFrame().drawCalls, 0);
}

}  // namespace
}  // namespace resident::host
