/*
 * Checks the numbers UI layout produces without reading back a pixel: rectangles from anchors,
 * pivots and the canvas scaler, grid cells, image meshes and text quads. The scene tests build a
 * canvas, run the layout pass by hand and then compare rectangles or corners, so screen size and
 * component fields have to be set before that pass reads them. The image and text tests skip the
 * pass and call PopulateMesh or LayoutText directly. Text tests depend on a default font and skip
 * themselves when there is none.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestScene.h"
#include "host/graphics/Camera.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/ContentSizeFitter.h"
#include "host/ui/FontLibrary.h"
#include "host/ui/GridLayoutGroup.h"
#include "host/ui/Text.h"
#include "host/ui/TextLayout.h"
#include "host/ui/UISystem.h"

namespace resident::host {
namespace {

using test::UiFixture;

class LayoutTest : public UiFixture {
protected:
    // A portrait layout authored at 1080 x 2170, matching width.
    Canvas* PortraitCanvas(float match = 0) {
        Canvas* canvas = MakeCanvas("Canvas");
        auto* scaler = canvas->sceneObject().AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 2170};
        // 0 takes the scale from the width alone and 1 from the height alone. With the default of
        // 0 a 540-wide screen gives 540 / 1080 = 0.5, whatever its height.
        scaler->matchWidthOrHeight = match;
        return canvas;
    }

    // Corner 0 is the lower left and corner 2 the upper right, so these two are enough for the
    // rectangle. On the canvases measured with it, world units are screen pixels.
    static Rect ScreenRect(const SceneObject* o) {
        auto c = o->rectTransform()->GetWorldCorners();
        return Rect::MinMax(c[0].xy(), c[2].xy());
    }
};

// Uses EXPECT, so one wrong edge doesn't hide the other three. A failure is reported inside this
// helper, so callers that loop need a SCOPED_TRACE to tell the cases apart.
void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

TEST_F(LayoutTest, AnchorsPivotsAndTheScalerPlaceRectanglesAtTwoScreenSizes) {
    Canvas* canvas = PortraitCanvas();
    Transform& root = canvas->transform();
    // A bar along the top, 50 units down; a box whose lower-left corner is its pivot; a panel inset 20 all round.
    SceneObject* bar = MakeRect(root, "Bar", {0, 1}, {1, 1}, {0, -50}, {0, 200}, {0.5f, 1});
    SceneObject* box = MakeRect(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 100}, {0, 0});
    SceneObject* panel = MakeRect(root, "Panel", {0, 0}, {1, 1}, {0, 0}, {-40, -40});

    struct Case {
        int width, height;
        float scale;
    };
    // Neither screen has the reference's proportions, so a scale wrongly taken from the height
    // would show: 1920 / 2170 is about 0.88, not 1.
    for (Case c : {Case{1080, 1920, 1.0f}, Case{540, 960, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SetScreen(c.width, c.height);
        UISystem::Current().UpdateLayout();
        float s = c.scale, w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        EXPECT_NEAR(canvas->scaleFactor, s, 1e-5f);
        ExpectRect(ScreenRect(&canvas->sceneObject()), {0, 0, w, h});
        // The pivot is on the bar's top edge, so its bottom lies 50 + 200 units down: at 540 x 960
        // that is 960 - 250 × 0.5 = 835.
        ExpectRect(ScreenRect(bar), {0, h - 250 * s, w, 200 * s});
        ExpectRect(ScreenRect(box), {w / 2 + 10 * s, h / 2 + 20 * s, 100 * s, 100 * s});
        // With stretched anchors the size is the parent's plus sizeDelta; the centred pivot splits
        // the missing 40 units into 20 on each side.
        ExpectRect(ScreenRect(panel), {20 * s, 20 * s, w - 40 * s, h - 40 * s});
    }
}

TEST_F(LayoutTest, MatchingBlendsTheWidthAndHeightRatiosInLogSpace) {
    // The scaler needs no canvas here: the screen size comes in as an argument.
    CanvasScaler scaler;
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 2170};
    struct Case {
        float match;
        Vec2 screen;
        float expected;
    };
    // The last case separates the two kinds of blend. The ratios are 1 and 0.8848; halfway in log
    // space is their geometric mean, 0.9406, while a plain average would give 0.9424, well outside
    // the tolerance.
    for (Case c : {Case{0, {2160, 1080}, 2.0f}, Case{1, {2160, 1080}, 1080.0f / 2170.0f},
                   Case{0.5f, {1080, 1920}, std::sqrt(1920.0f / 2170.0f)}}) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.screen), c.expected, 1e-4f) << c.match;
    }
    scaler.uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({2160, 1080}), 1.5f);
}

TEST_F(LayoutTest, CameraCanvasCoversTheCameraViewAtItsPlaneDistance) {
    SetScreen(800, 600);
    SceneObject* eye = SceneObject::Create("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 90;
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    canvas->planeDistance = 10;
    UISystem::Current().UpdateLayout();
    // At 10 units a 90° view is 20 high and 800/600 × 20 wide.
    auto corners = canvas->sceneObject().rectTransform()->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, -40.0f / 3, 1e-3f);
    EXPECT_NEAR(corners[0].y, -10, 1e-3f);
    EXPECT_NEAR(corners[2].x, 40.0f / 3, 1e-3f);
    // The camera looks along +z from the origin, so the plane distance appears directly as the
    // corner's z.
    EXPECT_NEAR(corners[2].z, 10, 1e-3f);
}

TEST_F(LayoutTest, GridPlacesCellsFromItsCornerAndAFitterSizesItsContent) {
    SetScreen(1000, 1000);
    Canvas* canvas = MakeCanvas("Canvas");
    SceneObject* content = MakeRect(canvas->transform(), "Content", {0, 1}, {0, 1}, {0, 0}, {300, 0}, {0, 1});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 5};
    grid->paddingLeft = 5;
    // The content starts with no height. The grid works out how much its rows need and the fitter,
    // on the same object, turns that into the height.
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = FitMode::PreferredSize;
    std::vector<SceneObject*> cells;
    // The 10 x 10 size is a throwaway: the grid overwrites it with cellSize.
    for (int i = 0; i < 7; ++i) cells.push_back(MakeRect(*content->rectTransform(), "Cell", {}, {}, {}, {10, 10}));
    cells[6]->SetActive(false);  // inactive children take no cell
    UISystem::Current().UpdateLayout();
    // 300 wide holds 2 columns of 100 with 10 between after the padding of 5: 6 cells, 3 rows.
    EXPECT_FLOAT_EQ(content->rectTransform()->rect().height, 3 * 50 + 2 * 5);
    // Turns a cell's centre into its lower-left corner by taking off half of 100 x 50. Y is
    // negative going down from the content's top: cell 0 has its centre at (55, -25), which gives
    // (5, -50).
    auto cellRect = [&](int i) {
        RectTransform* rt = cells[static_cast<std::size_t>(i)]->rectTransform();
        Vec2 p = rt->anchoredPosition();
        return Rect{p.x - 50, p.y - 25, rt->rect().width, rt->rect().height};
    };
    ExpectRect(cellRect(0), {5, -50, 100, 50});
    ExpectRect(cellRect(1), {115, -50, 100, 50});
    ExpectRect(cellRect(2), {5, -105, 100, 50});
    ExpectRect(cellRect(5), {115, -160, 100, 50});

    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->startCorner = GridCorner::UpperRight;
    UISystem::Current().UpdateLayout();
    EXPECT_FLOAT_EQ(content->rectTransform()->rect().height, 2 * 50 + 5);
    // Three columns need 5 + 3 × 100 + 2 × 10 = 325 units, more than the 300 available, yet the
    // count is kept. Filling from the right puts cell 0 in the third column, at 5 + 2 × 110 = 225.
    ExpectRect(cellRect(0), {225, -50, 100, 50});
    ExpectRect(cellRect(3), {225, -105, 100, 50});
}

TEST_F(LayoutTest, ImagesBuildTheirQuadsForTheirType) {
    Canvas* canvas = MakeCanvas("Canvas");
    UIImage* image = AddImage(MakeBox(canvas->transform(), "Image", {}, {200, 100}), {1, 1, 1, 1});
    auto bounds = [&] {
        std::vector<UIVertex> v;
        image->PopulateMesh(v, {});
        // The extremes start inverted so that the first vertex replaces them. For an empty mesh
        // the rectangle is meaningless and only the vertex count may be used.
        Rect r{1e9f, 1e9f, 0, 0};
        Vec2 hi{-1e9f, -1e9f};
        for (const UIVertex& p : v) {
            r.x = std::min(r.x, p.position.x);
            r.y = std::min(r.y, p.position.y);
            hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y)};
        }
        r.width = hi.x - r.x;
        r.height = hi.y - r.y;
        return std::make_pair(v.size(), r);
    };
    EXPECT_EQ(bounds().first, 6u);
    // Positions are relative to the pivot, here the centre, not to the screen.
    ExpectRect(bounds().second, {-100, -50, 200, 100});
    image->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        Rect expected;
    };
    // A quarter leaves 50 of the 200 units across or 25 of the 100 up. Origin 0 keeps the left or
    // bottom part, origin 1 the right or top.
    image->fillAmount = 0.25f;
    for (Case c :
         {Case{FillMethod::Horizontal, 0, {-100, -50, 50, 100}}, Case{FillMethod::Horizontal, 1, {50, -50, 50, 100}},
          Case{FillMethod::Vertical, 0, {-100, -50, 200, 25}}, Case{FillMethod::Vertical, 1, {-100, 25, 200, 25}}}) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        ExpectRect(bounds().second, c.expected);
    }
    // An empty fill emits no vertices at all, rather than quads without area.
    image->fillAmount = 0;
    EXPECT_EQ(bounds().first, 0u);
}

class TextLayoutTest : public UiFixture {
protected:
    TextLayout Lay(std::string_view text, TextSettings s) { return LayoutText(text, s, FontLibrary::Current()); }
};

TEST_F(TextLayoutTest, WrapsBetweenWordsAndAroundIdeographsAndAligns) {
    if (!FontLibrary::Current().Available(""))
        GTEST_SKIP() << "no default font (fonts-dejavu-core, fonts-wqy-microhei)";
    TextSettings s;
    s.fontSize = 20;
    s.size = {1000, 500};
    TextLayout one = Lay("hello world", s);
    EXPECT_EQ(one.lineCount, 1);
    float wordsWidth = one.extent.x;
    // Three quarters of the measured width is too narrow for the line but wide enough for either
    // word, so the break falls at the space.
    s.size.x = wordsWidth * 0.75f;
    EXPECT_EQ(Lay("hello world", s).lineCount, 2);
    // Ideographs break anywhere, without spaces.
    s.size.x = 50;
    TextLayout cjk = Lay("登录游戏服务器", s);
    EXPECT_GT(cjk.lineCount, 2);
    EXPECT_EQ(cjk.quads.size(), 7u) << "every character has a glyph";
    // The empty line between the two newlines counts as a line too.
    EXPECT_EQ(Lay("a\nb\n\nc", s).lineCount, 4);

    // Truncated to the lines that fit; overflow shows them all.
    s.size = {1000, 30};
    EXPECT_EQ(Lay("a\nb\nc", s).visibleLines, 1);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(Lay("a\nb\nc", s).visibleLines, 3);

    // Centred text sits symmetrically in its rectangle; right-aligned ends at the edge.
    s = {};
    s.fontSize = 20;
    s.size = {400, 100};
    s.alignment = TextAnchor::MiddleCenter;
    TextLayout centred = Lay("II", s);
    ASSERT_EQ(centred.quads.size(), 2u);
    // Quad x runs from the rectangle's left edge, so the right gap is 400 minus the last quad's
    // end. The tolerance allows for the blank space a glyph carries beside its ink.
    float left = centred.quads.front().min.x, right = 400 - centred.quads.back().max.x;
    EXPECT_NEAR(left, right, 3);
    s.alignment = TextAnchor::UpperRight;
    EXPECT_NEAR(Lay("II", s).quads.back().max.x, 400, 4);
}

TEST_F(TextLayoutTest, GlyphsAreRasterisedForTheCanvasScale) {
    if (!FontLibrary::Current().Available("")) GTEST_SKIP() << "no default font";
    TextSettings s;
    s.fontSize = 20;
    s.size = {400, 100};
    TextLayout small = Lay("中", s);
    s.pixelsPerUnit = 2;
    TextLayout large = Lay("中", s);
    ASSERT_EQ(small.quads.size(), 1u);
    ASSERT_EQ(large.quads.size(), 1u);
    // The same size in units, from a bitmap with twice the pixels.
    Vec2 a = small.quads[0].max - small.quads[0].min, b = large.quads[0].max - large.quads[0].min;
    EXPECT_NEAR(a.x, b.x, 1.0f);
    // UVs are fractions of the atlas width, so the texel counts hold only if both layouts saw the
    // atlas at this same width.
    float atlas = static_cast<float>(FontLibrary::Current().atlas().width());
    float texelsSmall = (small.quads[0].uvMax.x - small.quads[0].uvMin.x) * atlas;
    float texelsLarge = (large.quads[0].uvMax.x - large.quads[0].uvMin.x) * atlas;
    EXPECT_NEAR(texelsLarge, 2 * texelsSmall, 2);
}

}  // namespace
}  // namespace resident::host
