/*
 * Renders small UI scenes and checks the pixels that come out, along with the draw calls they
 * took. The fixture fixes the screen at 400 x 200 with one canvas in place; a test adds boxes,
 * calls RenderScreen, which steps the engine once and reads the screen back, and probes colours at
 * positions worked out from the layout. Row 0 of the image is the bottom, as in UI coordinates,
 * and the canvas centre is at (200, 100). Changes to fields show up in the next RenderScreen, so
 * several tests alter one value and render again.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "host/graphics/Camera.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/Mesh.h"
#include "host/graphics/MeshRenderer.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Sprite.h"
#include "host/graphics/Texture2D.h"
#include "host/ui/FontLibrary.h"
#include "host/ui/RectMask2D.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"
#include "host/ui/UISystem.h"

namespace resident::host {
namespace {

using test::Near;
using test::UiFixture;

// Pixels read back from llvmpipe after a frame.
class UIRenderTest : public UiFixture {
protected:
    // The screen size is set before the canvas is made. Both happen in the constructor, so they
    // are done by the time SetUp decides whether to skip.
    UIRenderTest() {
        SetScreen(400, 200);
        canvas_ = MakeCanvas("Canvas");
    }
    void SetUp() override {
        // Called for its effect, as the result is dropped: the device has to have been asked for
        // before Ready can answer. A skip in SetUp keeps the test body from running.
        GraphicsDevice::Get();
        if (!GraphicsDevice::Ready()) GTEST_SKIP() << "no OpenGL 4.5 (Mesa's llvmpipe is in scripts/setup)";
    }

    // Counts over the full width of one row, so the result is a length in pixels when the colour
    // forms a single bar.
    static int CountRow(const Image& image, int y, int r, int g, int b) {
        int n = 0;
        for (int x = 0; x < image.width; ++x) n += Near(image.at(x, y), r, g, b) ? 1 : 0;
        return n;
    }
    // The right and top edges are exclusive, and the area has to lie within the image because
    // nothing clamps it. The predicate is a plain function pointer, so only lambdas without
    // captures fit.
    static int CountIn(const Image& image, Rect area, bool (*pred)(const std::uint8_t*)) {
        int n = 0;
        for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y)
            for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x)
                n += pred(image.at(x, y)) ? 1 : 0;
        return n;
    }

    Canvas* canvas_ = nullptr;
};

TEST_F(UIRenderTest, SliderFillCoversItsFractionOfTheTrack) {
    SceneObject* track = MakeBox(canvas_->transform(), "Slider", {}, {300, 40});
    AddImage(track, {0, 0, 1, 1});
    auto* slider = track->AddComponent<Slider>();
    SceneObject* fill = MakeRect(*track->rectTransform(), "Fill", {0, 0}, {1, 1}, {}, {});
    AddImage(fill, {0, 1, 0, 1});
    slider->fillRect = fill;
    // The track spans x 50..350, and row 100 runs through its middle. At 0.3 the row holds 300 ×
    // 0.3 = 90 green pixels and 210 blue ones; together they always make up the track, so a fill
    // spilling over its end would be noticed.
    for (float value : {0.3f, 0.85f, 0.0f}) {
        slider->SetValue(value);
        Image frame = RenderScreen();
        int green = CountRow(frame, 100, 0, 255, 0);
        int blue = CountRow(frame, 100, 0, 0, 255);
        EXPECT_NEAR(green, 300 * value, 1.5) << value;
        EXPECT_NEAR(green + blue, 300, 1.5) << value;
        // The fill starts at the track's left edge, 50 pixels in.
        if (value > 0) {
            EXPECT_TRUE(Near(frame.at(51, 100), 0, 255, 0));
        }
    }
}

TEST_F(UIRenderTest, ChineseTextHasInkInItsColourInsideItsRectangle) {
    if (!FontLibrary::Current().Available("")) GTEST_SKIP() << "no default font (fonts-wqy-microhei)";
    SceneObject* o = MakeBox(canvas_->transform(), "Title", {}, {360, 80});
    auto* text = o->AddComponent<Text>();
    text->text = "正在初始化";
    text->fontSize = 40;
    text->color = {1, 0.5f, 0, 1};
    text->alignment = TextAnchor::MiddleCenter;
    Image frame = RenderScreen();
    ASSERT_EQ(text->lastLayout().quads.size(), 5u) << "a glyph for each character";
    // The text colour is about (255, 127, 0). The narrow green range and the high red limit leave
    // out most of the blended edge pixels, so this counts solid ink.
    auto orange = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 90 && p[1] < 170 && p[2] < 40; };
    // Far looser than the ink test, so that even a faint edge pixel outside the rectangle is
    // caught.
    auto lit = [](const std::uint8_t* p) { return p[0] > 10 || p[1] > 10 || p[2] > 10; };
    int inside = CountIn(frame, {20, 60, 360, 80}, orange);
    EXPECT_GT(inside, 1500) << "five 40-unit ideographs leave plenty of ink";
    // The rectangle spans y 60..140; the two strips stop 5 pixels short of it on either side.
    EXPECT_EQ(CountIn(frame, {0, 0, 400, 55}, lit), 0) << "nothing below the rectangle";
    EXPECT_EQ(CountIn(frame, {0, 145, 400, 55}, lit), 0) << "nothing above it";
}

TEST_F(UIRenderTest, CanvasesDrawInSortingOrderAndNestedOverridesByTheirOwn) {
    AddImage(MakeBox(canvas_->transform(), "Red", {}, {100, 100}), {1, 0, 0, 1});
    Canvas* top = MakeCanvas("Top", 3);
    AddImage(MakeBox(top->transform(), "Green", {}, {100, 100}), {0, 1, 0, 1});
    EXPECT_TRUE(Near(RenderScreen().at(200, 100), 0, 255, 0));
    top->sortingOrder = -3;
    EXPECT_TRUE(Near(RenderScreen().at(200, 100), 255, 0, 0));
    // A nested canvas overriding sorting with order 5 lifts its part of the lower canvas above.
    SceneObject* nested = MakeBox(top->transform(), "Nested", {}, {20, 20});
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    nestedCanvas->overrideSorting = true;
    nestedCanvas->sortingOrder = 5;
    AddImage(nested, {0, 0, 1, 1});
    Image frame = RenderScreen();
    EXPECT_TRUE(Near(frame.at(200, 100), 0, 0, 255));
    // Still inside the red box, which spans x 150..250, but outside the nested 20 x 20 one. The
    // rest of the top canvas keeps order -3, so its green stays hidden here.
    EXPECT_TRUE(Near(frame.at(230, 100), 255, 0, 0));
}

TEST_F(UIRenderTest, GraphicsSharingATextureDrawInOneBatch) {
    for (int i = 0; i < 20; ++i)
        AddImage(MakeBox(canvas_->transform(), "Cell", {static_cast<float>(i * 10 - 100), 0}, {8, 8}), {1, 1, 1, 1});
    RenderScreen();
    // None of the boxes has a sprite, so they all draw with the same texture and nothing splits
    // the run.
    EXPECT_EQ(UISystem::Current().lastFrame().drawCalls, 1);
    EXPECT_EQ(UISystem::Current().lastFrame().graphics, 20);
    // Returns instead of skipping, so that the checks above still count as a pass without a font.
    if (!FontLibrary::Current().Available("")) return;
    // A text between them samples the glyph atlas: the run breaks around it.
    SceneObject* label = MakeBox(canvas_->transform(), "Label", {}, {100, 30});
    // Siblings draw in order, so index 10 puts ten cells before the text and ten after it: cells,
    // text, cells make three draw calls.
    label->transform().SetSiblingIndex(10);
    label->AddComponent<Text>()->text = "A";
    RenderScreen();
    EXPECT_EQ(UISystem::Current().lastFrame().drawCalls, 3);
}

TEST_F(UIRenderTest, SlicedImageKeepsItsBordersAndStretchesItsCentre) {
    // A 12-pixel texture: a 4-pixel red frame around green.
    Image pixels(12, 12, 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Leaves texels 4 to 7 on each axis as the green centre, matching the 4-pixel borders
            // given to the sprite below.
            bool frame = x < 4 || y < 4 || x >= 8 || y >= 8;
            std::uint8_t* p = pixels.at(x, y);
            p[0] = frame ? 255 : 0;
            p[1] = frame ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    Texture2D texture(pixels, "frame");
    Sprite sprite("frame", &texture, {0, 0, 12, 12});
    sprite.setBorder({4, 4, 4, 4});
    UIImage* image = AddImage(MakeBox(canvas_->transform(), "Panel", {}, {120, 60}), {1, 1, 1, 1});
    image->setSprite(&sprite);
    image->type = ImageType::Sliced;
    Image frame = RenderScreen();
    // The panel spans x 140..260, y 70..130; its red frame stays 4 pixels wide (the centre is
    // sampled away from the texels it shares with the frame).
    EXPECT_TRUE(Near(frame.at(141, 100), 255, 0, 0));
    EXPECT_TRUE(Near(frame.at(160, 100), 0, 255, 0));
    EXPECT_TRUE(Near(frame.at(200, 72), 255, 0, 0));
    // 14 pixels above the panel's bottom. Stretched whole, the frame would be 60 × 4 / 12 = 20
    // pixels high there and this probe red, so green shows that the border kept its size.
    EXPECT_TRUE(Near(frame.at(200, 84), 0, 255, 0));
    EXPECT_TRUE(Near(frame.at(258, 128), 255, 0, 0));
    image->type = ImageType::Simple;
    frame = RenderScreen();
    // 6 pixels in from the left edge: past the 4-pixel border when sliced, but within 120 × 4 / 12
    // = 40 when simple.
    EXPECT_TRUE(Near(frame.at(146, 100), 255, 0, 0)) << "stretched whole, the frame is 40 pixels wide";
}

TEST_F(UIRenderTest, RectMaskClipsWhatLiesOutside) {
    SceneObject* view = MakeBox(canvas_->transform(), "View", {}, {100, 100});
    view->AddComponent<RectMask2D>();
    AddImage(MakeBox(*view->rectTransform(), "Big", {}, {300, 180}), {1, 1, 1, 1});
    Image frame = RenderScreen();
    // The big box alone would fill 300 pixels of this row; the mask lets x 150..250 through.
    EXPECT_NEAR(CountRow(frame, 100, 255, 255, 255), 100, 1);
    // The box reaches down to y 10 and the mask only to 50, so clipping is what makes this pixel
    // black.
    EXPECT_TRUE(Near(frame.at(200, 40), 0, 0, 0)) << "below the mask";
}

TEST_F(UIRenderTest, CameraCanvasDrawsWithItsCameraAndOverlaysGoOnTop) {
    SceneObject* eye = SceneObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->backgroundColor = {0, 0, 1, 1};
    canvas_->renderMode = RenderMode::ScreenSpaceCamera;
    canvas_->worldCamera = camera;
    canvas_->planeDistance = 5;
    // Half the screen from the left, as the overlay would place it.
    AddImage(MakeRect(canvas_->transform(), "Left", {0, 0}, {0.5f, 1}, {}, {}), {1, 0, 0, 1});
    Canvas* overlay = MakeCanvas("Overlay");
    // Placed at x 240..260, over the half the camera canvas leaves empty, so the three probes
    // don't disturb one another.
    AddImage(MakeBox(overlay->transform(), "Dot", {50, 0}, {20, 20}), {0, 1, 0, 1});
    Image frame = RenderScreen();
    EXPECT_TRUE(Near(frame.at(100, 100), 255, 0, 0));
    EXPECT_TRUE(Near(frame.at(300, 100), 0, 0, 255));
    EXPECT_TRUE(Near(frame.at(250, 100), 0, 255, 0));
    // Behind the camera's far plane the canvas is gone; the camera's clear remains.
    canvas_->planeDistance = camera->farClipPlane * 2;
    EXPECT_TRUE(Near(RenderScreen().at(100, 100), 0, 0, 255));
}

TEST_F(UIRenderTest, CameraCanvasesSortAmongTheCamerasRenderersByOrder) {
    SceneObject* eye = SceneObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 1;  // the 400×200 screen spans 4×2 units
    canvas_->renderMode = RenderMode::ScreenSpaceCamera;
    canvas_->worldCamera = camera;
    canvas_->planeDistance = 5;
    canvas_->sortingOrder = 100;
    AddImage(MakeRect(canvas_->transform(), "Sheet", {0, 0}, {1, 1}, {}, {}), {1, 0, 0, 1});

    Shader::RegisterBuiltIn("Test/UiSortFlat", R"(#pragma blend alpha
#pragma zwrite off
uniform mat4 host_MatrixVP;
uniform mat4 host_ObjectToWorld;
#ifdef VERTEX
layout(location = 0) in vec3 position;
void main() { gl_Position = host_MatrixVP * host_ObjectToWorld * vec4(position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 colour;
void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)");
    Material material(Shader::Find("Test/UiSortFlat"));
    Mesh quad("quad");
    // One unit is 100 pixels here, so the quad covers x 150..250, y 50..150 and includes the
    // probed centre.
    quad.SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    // Both triangles wind the same way, clockwise with x right and y up, so face culling would
    // treat them alike.
    quad.SetTriangles({0, 2, 1, 2, 3, 1});
    // Nearer the camera than the canvas, so only the order can put it below.
    SceneObject* effect = SceneObject::Create("Effect");
    effect->transform().setPosition({0, 0, 1});
    auto* renderer = effect->AddComponent<MeshRenderer>();
    renderer->mesh = &quad;
    renderer->material = &material;

    // One below and then one above the canvas's 100. The shader writes no depth and its output is
    // opaque, so whichever draws last decides the pixel.
    renderer->sortingOrder = 99;
    EXPECT_TRUE(Near(RenderScreen().at(200, 100), 255, 0, 0));
    renderer->sortingOrder = 101;
    EXPECT_TRUE(Near(RenderScreen().at(200, 100), 0, 255, 0));
}

}  // namespace
}  // namespace resident::host
