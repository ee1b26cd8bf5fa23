/*
 * Checks the order in which the pipeline draws renderers and which of them a custom pass draws
 * again. Squares of plain colours overlap, a frame is stepped, and the colour left at a sampled
 * pixel tells which one was drawn last or passed the depth test. Sorting keys and pass settings
 * are plain fields read while a frame is drawn, so a test walks a table of cases by rewriting them
 * between steps. Extra draws enter in two ways: a draw source whose entries are sorted among the
 * transparent renderers, and a feature whose pass runs after them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "host/graphics/DrawSettings.h"
#include "host/graphics/RenderContext.h"
#include "host/graphics/RenderPass.h"
#include "host/graphics/RendererFeature.h"
#include "host/graphics/SortingLayer.h"
#include "support/RenderFixture.h"

namespace resident::host {
namespace {

class RendererSortingTest : public test::RenderFixture {};

TEST_F(RendererSortingTest, TransparentRenderersDrawBySortingLayerThenOrderThenDistance) {
    // Three overlapping squares; the one drawn last covers the middle pixel.
    auto* red = QuadRenderer("Red", {0, 0, 0}, 2, FlatMaterial({1, 0, 0, 1}));
    // A larger z is farther from the camera, so the order from back to front is green, blue, red.
    auto* green = QuadRenderer("Green", {0, 0, 5}, 2, FlatMaterial({0, 1, 0, 1}));
    auto* blue = QuadRenderer("Blue", {0, 0, 2}, 2, FlatMaterial({0, 0, 1, 1}));
    const int top = SortingLayer::Add("Top");

    struct Case {
        const char* what;
        int redOrder, greenOrder, blueOrder, redLayer;
        int r, g, b;
    };
    // The keys are compared in the order layer, sorting order, distance. In the second row green
    // wins with order 3 although it is farthest; in the last row red wins with order -100 because
    // its layer comes first in the comparison.
    const Case cases[] = {
        {"equal orders: back to front, the nearest last", 0, 0, 0, 0, 255, 0, 0},
        {"a higher order draws over a nearer one", 0, 3, 1, 0, 0, 255, 0},
        {"the order beats distance within one layer", 5, 3, 4, 0, 255, 0, 0},
        {"a higher sorting layer beats any order", -100, 3, 4, top, 255, 0, 0},
    };
    for (const Case& c : cases) {
        // Each row sets all four keys, so nothing carries over from the row before.
        red->sortingOrder = c.redOrder;
        green->sortingOrder = c.greenOrder;
        blue->sortingOrder = c.blueOrder;
        red->sortingLayerID = c.redLayer;
        Step();
        Pixel p = At(32, 32);
        EXPECT_EQ(p.r, c.r) << c.what;
        EXPECT_EQ(p.g, c.g) << c.what;
        EXPECT_EQ(p.b, c.b) << c.what;
    }
}

// Many renderers on equal keys keep the order they were made in, whatever the count (long lists go through
// a different sort than short ones), and an object whose position went to NaN leaves the order intact.
TEST_F(RendererSortingTest, EqualKeysKeepTheirOrderInLongListsAndANanPositionSortsAsFarthest) {
    std::vector<MeshRenderer*> squares;
    for (int i = 0; i < 200; ++i) {
        // Odd squares are red and even ones green, so the middle pixel tells whether the last one
        // drawn had an odd index. Index 199 is the last.
        const float shade = static_cast<float>(i % 2);
        squares.push_back(QuadRenderer("Square", {0, 0, 0}, 2, FlatMaterial({shade, 1 - shade, 0, 1})));
        if (i % 10 == 0) {
            // Every ordered comparison with NaN is false, so a sort that compared raw distances
            // would have no consistent order, and the squares around this one could change places.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            QuadRenderer("Lost", {nan, 0, 0}, 2, FlatMaterial({0, 0, 1, 1}));
        }
    }
    Step();
    EXPECT_EQ(At(32, 32).r, 255);  // the last made, an odd one
    EXPECT_EQ(At(32, 32).g, 0);
    // Index 198, an even and therefore green square, is now the last in the list.
    squares.back()->sceneObject().SetActive(false);
    Step();
    EXPECT_EQ(At(32, 32).r, 0);  // now the one before it
    EXPECT_EQ(At(32, 32).g, 255);
}

TEST_F(RendererSortingTest, OpaqueQueueDrawsBeforeTheTransparentOneWhateverTheOrder) {
    auto* opaque = QuadRenderer("Opaque", {0, 0, 0}, 2, FlatMaterial({1, 0, 0, 1}, false));
    // Within one queue an order of 100 would draw this square after the glass; the queue has to
    // count first.
    opaque->sortingOrder = 100;
    QuadRenderer("Glass", {0, 0, -1}, 2, FlatMaterial({0, 0, 1, 0.5f}));
    Step();
    Pixel p = At(32, 32);
    // Half blue over red: the opaque square was there first.
    EXPECT_NEAR(p.r, 128, 2);
    // Alpha 0.5 leaves 255 * 0.5 = 127.5 of each colour, and the tolerance takes up the rounding.
    EXPECT_NEAR(p.b, 128, 2);
}

TEST_F(RendererSortingTest, TransparentDrawSourceTakesItsPlaceAmongTheRenderers) {
    auto* below = QuadRenderer("Below", {0, 0, 0}, 2, FlatMaterial({1, 0, 0, 1}));
    // Smaller than the square below and shifted left, so one sample can hit it and another can
    // miss it.
    auto* above = QuadRenderer("Above", {-0.5f, 0, 0}, 1, FlatMaterial({0, 1, 0, 1}));
    below->sortingOrder = 99;
    above->sortingOrder = 101;
    Material* sheet = FlatMaterial({0, 0, 1, 1});
    // Stands for a canvas at order 100 covering the whole view.
    std::vector<std::string> seen;
    // The source is asked for its draws while a camera renders and only adds entries to the list;
    // the pipeline sorts them with the renderers.
    pipeline->AddTransparentDrawSource([&](const Camera& c, std::vector<SortedDraw>& out) {
        seen.push_back(c.sceneObject().name());
        SortedDraw d;
        d.sortingOrder = 100;
        // Runs when its turn in the sorted list comes, after the source has returned. It therefore
        // uses only the sheet and the fixture, which outlive the frame, and not c, out or d.
        d.draw = [&](RenderContext& context) {
            CommandList list;
            list.DrawMesh(*Quad(), Matrix4::TRS({}, Quaternion::identity(), {4, 4, 1}), *sheet);
            context.ExecuteCommandList(list);
        };
        out.push_back(std::move(d));
    });
    Step();
    EXPECT_EQ(At(48, 32).b, 255);  // the sheet covered the square below it
    EXPECT_EQ(At(48, 32).r, 0);
    EXPECT_EQ(At(24, 32).g, 255);  // and the one above it drew over the sheet
    // One step with one camera asks the source exactly once.
    EXPECT_EQ(seen, std::vector<std::string>{"Camera"});
}

// A pass that draws the camera's culled renderers with its own settings.
struct DrawPass final : RenderPass {
    // These are read each time the pass executes, so a test can change them between steps without
    // adding the feature again.
    DrawingSettings drawing;
    FilteringSettings filtering;
    RenderStateBlock state;
    void Execute(RenderContext& context, const RenderingData& data) override {
        // Takes its renderers from what was already culled for this camera, so the filters can
        // only narrow that set.
        context.DrawRenderers(*data.cullResults, drawing, filtering, &state);
    }
};
struct DrawFeature final : RendererFeature {
    DrawPass pass;
    void Create() override { pass.renderPassEvent = RenderPassEvent::AfterRenderingTransparents; }
    void AddRenderPasses(CameraRenderer& renderer, const RenderingData&) override { renderer.EnqueuePass(&pass); }
};

TEST_F(RendererSortingTest, DrawRenderersFiltersByLayerQueueAndRenderingLayerWithAnOverrideMaterial) {
    // The pipeline owns the feature from here on and returns a reference to it. The cast back is
    // valid because the object was made as a DrawFeature on this same line.
    auto* feature = static_cast<DrawFeature*>(&pipeline->AddFeature(std::make_unique<DrawFeature>()));
    DrawPass& pass = feature->pass;
    pass.drawing.overrideMaterial = FlatMaterial({1, 1, 1, 1});
    pass.drawing.shaderPassNames = {kDefaultUnlitPassTag};
    QuadRenderer("Left", {-1, 0, 0}, 1, FlatMaterial({1, 0, 0, 1}, false));
    auto* right = QuadRenderer("Right", {1, 0, 0}, 1, FlatMaterial({0, 0, 1, 1}));
    right->sceneObject().layer = 3;
    // The highest bit of the mask, so the filter must treat all 32 bits as unsigned.
    right->renderingLayerMask = 1u << 31;

    struct Case {
        const char* what;
        RenderQueueRange queues;
        int layerMask;
        std::uint32_t renderingLayers;
        bool leftWhite, rightWhite;
    };
    // Each row after the first narrows one filter and leaves the other two open, so a failure
    // points to a single one. The left square is opaque and keeps the default layer and mask; the
    // right one is transparent, on layer 3 and rendering layer 31.
    const Case cases[] = {
        {"everything", RenderQueueRange::all(), -1, 0xFFFFFFFFu, true, true},
        {"opaque queue only", RenderQueueRange::opaque(), -1, 0xFFFFFFFFu, true, false},
        {"transparent queue only", RenderQueueRange::transparent(), -1, 0xFFFFFFFFu, false, true},
        {"layer 3 only", RenderQueueRange::all(), 1 << 3, 0xFFFFFFFFu, false, true},
        {"rendering layer 31 only", RenderQueueRange::all(), -1, 1u << 31, false, true},
        {"rendering layer 0 only", RenderQueueRange::all(), -1, 1u, true, false},
    };
    for (const Case& c : cases) {
        pass.filtering = {c.queues, c.layerMask, c.renderingLayers};
        Step();
        // The squares are red and blue without any green, so full green means that the white
        // override was drawn over them.
        EXPECT_EQ(AtWorld(-1, 0).g == 255, c.leftWhite) << c.what;
        EXPECT_EQ(AtWorld(1, 0).g == 255, c.rightWhite) << c.what;
    }

    // A pass tag no shader carries takes nothing.
    pass.filtering = {};
    pass.drawing.shaderPassNames = {"ShadowCaster"};
    Step();
    // Still the square's own red: its normal draw went through and the pass added nothing.
    EXPECT_EQ(AtWorld(-1, 0).r, 255);
    EXPECT_EQ(AtWorld(-1, 0).g, 0);
}

TEST_F(RendererSortingTest, DepthStateOverrideDecidesWhetherTheOverrideDrawsBehindNearerGeometry) {
    auto* feature = static_cast<DrawFeature*>(&pipeline->AddFeature(std::make_unique<DrawFeature>()));
    DrawPass& pass = feature->pass;
    pass.drawing.overrideMaterial = FlatMaterial({0, 1, 0, 1}, false);
    // Only the far square is drawn again by the pass; the near one (opaque,
    // depth written) covers its left half.
    auto* far = QuadRenderer("Far", {0, 0, 5}, 2, FlatMaterial({0, 0, 1, 1}, false));
    far->renderingLayerMask = 2;
    QuadRenderer("Near", {-1, 0, 1}, 2, FlatMaterial({1, 0, 0, 1}, false));
    // Matches the mask given to the far square, so the near one is left out of the second draw.
    pass.filtering.renderingLayerMask = 2;

    // The block names the group of state it replaces.
    pass.state.mask = RenderStateBlock::Depth;
    // In the right half the stored depth is the far square's own, and drawing it again gives an
    // equal depth, so the comparison has to let equal values through.
    pass.state.depthState = {false, CompareFunction::LessEqual};
    Step();
    EXPECT_EQ(AtWorld(-0.5f, 0).r, 255);  // hidden behind the near square
    EXPECT_EQ(AtWorld(0.5f, 0).g, 255);

    // The stored depth no longer matters, so the far square shows even where the near one lies in
    // front.
    pass.state.depthState = {false, CompareFunction::Always};
    Step();
    EXPECT_EQ(AtWorld(-0.5f, 0).g, 255);  // drawn over it
}

TEST(SortingLayerTest, LayersAddedLaterSortAboveAndUnknownIdsSortAsDefault) {
    Engine engine(std::make_unique<ManualClock>());
    EXPECT_EQ(SortingLayer::NameToID("Default"), 0);
    const int ui = SortingLayer::Add("UI");
    // Adding a name that exists gives back its id and makes no second layer.
    EXPECT_EQ(SortingLayer::Add("UI"), ui);
    EXPECT_GT(SortingLayer::GetLayerValueFromID(ui), SortingLayer::GetLayerValueFromID(0));
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(42), 0);
    EXPECT_EQ(SortingLayer::IDToName(ui), "UI");
    // An unknown name gives -1, which can be told apart from the default layer's id of 0.
    EXPECT_EQ(SortingLayer::NameToID("Nope"), -1);
}

}  // namespace
}  // namespace resident::host
