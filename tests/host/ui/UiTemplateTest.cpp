/*
 * Checks that a UI described as JSON comes to life with its fields, references and behaviour
 * intact, and that the glyph atlas grows and starts over as it fills. The template test parses the
 * text, instantiates it and steps the engine once, so that layout and the slider have run before
 * anything is compared. The atlas test needs neither engine nor device and works on the atlas's
 * own pixels.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "host/input/Input.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/ui/Button.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/GlyphAtlas.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"

namespace resident::host {
namespace {

class UiTemplateTest : public test::UiFixture {};

// A box as a template would describe it: the scaler, a text, a slider and a button, wired by references.
constexpr const char* kBox = R"({
  "name": "Box", "rect": true,
  "components": [{"type": "Canvas", "fields": {"sortingOrder": 4}},
                 {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [400, 300]}}],
  "children": [
    {"name": "Title", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 40]},
     "components": [{"type": "Text", "fields": {"text": "提示", "fontSize": 24, "alignment": 4, "color": [1, 1, 1]}}]},
    {"name": "Bar", "rect": {"sizeDelta": [200, 20]},
     "components": [{"type": "Image", "fields": {"color": [0.2, 0.2, 0.2, 1]}},
                    {"type": "Slider", "fields": {"fillRect": {"ref": "Bar/Fill"}, "value": 0.4}}],
     "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                   "components": [{"type": "Image", "fields": {"color": [0, 1, 0, 1], "raycastTarget": false}}]}]},
    {"name": "Confirm", "rect": {"sizeDelta": [80, 30], "anchoredPosition": [0, -80]},
     "components": [{"type": "Image"},
                    {"type": "Button", "fields": {"targetGraphic": {"ref": "Confirm", "component": "Image"},
                                                  "pressedColor": [0.5, 0.5, 0.5, 1]}}]}
  ]
})";

TEST_F(UiTemplateTest, TemplatesCarryTheComponentsAndTheirReferences) {
    SetScreen(800, 600);
    auto tmpl = ObjectTemplate::Parse(kBox, "Box");
    SceneObject* box = Instantiate(*tmpl);
    ASSERT_NE(box, nullptr);
    Step();
    auto* canvas = box->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 4);
    // Both ratios are 2, so the result doesn't depend on how the scaler weighs width against
    // height, which the template leaves unset.
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 2) << "800 x 600 against 400 x 300";

    auto* title = box->transform().Find("Title")->sceneObject().GetComponent<Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "提示");
    // The template gives enum fields as numbers; 4 has to arrive as this value.
    EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);

    SceneObject& bar = box->transform().Find("Bar")->sceneObject();
    auto* slider = bar.GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    // The template sets Fill's right anchor to 1. Finding 0.4 shows that the slider resolved its
    // reference and moved the anchor to its value.
    EXPECT_FLOAT_EQ(box->transform().Find("Bar/Fill")->sceneObject().rectTransform()->anchorMax().x, 0.4f);

    SceneObject& confirm = box->transform().Find("Confirm")->sceneObject();
    auto* button = confirm.GetComponent<Button>();
    // The reference must lead to the image on this instance's own Confirm object.
    EXPECT_EQ(button->targetGraphic.get(), confirm.GetComponent<UIImage>());
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // 80 units below the centre at scale 2.
    Input::InjectClick({400, 300 - 160});
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST(GlyphAtlasTest, GrowsKeepingWhatItHoldsAndStartsOverWhenFullAtItsLargest) {
    GlyphAtlas atlas;
    std::vector<std::uint8_t> bitmap(200 * 200, 7);
    AtlasSlot first;
    ASSERT_TRUE(atlas.Place(bitmap.data(), 200, 200, 200, first));
    auto generation = atlas.generation();
    AtlasSlot slot;
    int placed = 1;
    // Fills the atlas until a placement no longer fits and makes it grow; the loop relies on that
    // placement succeeding too.
    while (atlas.width() == GlyphAtlas::kInitialSize) {
        ASSERT_TRUE(atlas.Place(bitmap.data(), 200, 200, 200, slot));
        ++placed;
    }
    EXPECT_EQ(atlas.width(), 2 * GlyphAtlas::kInitialSize);
    EXPECT_GT(atlas.generation(), generation);
    EXPECT_EQ(atlas.clears(), 0u);
    // The slot taken before the growth still locates its glyph: offset 199 is the last pixel of
    // the 200 x 200 bitmap, and 200 is the first one past it.
    EXPECT_EQ(atlas.pixels().at(first.x + 199, first.y + 199)[0], 7) << "grown without losing the first glyph";
    EXPECT_EQ(atlas.pixels().at(first.x + 200, first.y)[0], 0) << "with a gap to its neighbour";

    while (atlas.clears() == 0) ASSERT_TRUE(atlas.Place(bitmap.data(), 200, 200, 200, slot));
    EXPECT_EQ(atlas.width(), GlyphAtlas::kMaxSize);
    // The placement that caused the clear is the first in the emptied atlas, so it lands in the
    // corner.
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    AtlasSlot huge;
    std::vector<std::uint8_t> big(5000, 1);
    // Wider than the atlas can ever be, so starting over wouldn't help and Place reports failure.
    EXPECT_FALSE(atlas.Place(big.data(), 5000, 1, 5000, huge));
}

}  // namespace
}  // namespace resident::host
