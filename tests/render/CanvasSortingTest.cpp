/*
 * Checks the sorting orders that canvases and effects take from the canvas above them. A
 * CanvasControl adds its delta to the parent's order, while a CanvasControlRenderer renumbers the
 * renderers below it around the canvas. Authored orders under 10 end up below the canvas and the
 * others above it. The control remembers the authored orders from the first renumbering, so
 * repeated calls start from the same values. Effect builds such a group, and the last test
 * confirms the result in pixels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "host/graphics/Camera.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/MeshRenderer.h"
#include "host/graphics/ParticleSystem.h"
#include "host/graphics/ParticleSystemRenderer.h"
#include "host/graphics/RenderPipeline.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/UIImage.h"
#include "host/ui/UiTestScene.h"
#include "render/CanvasControl.h"
#include "render/CanvasControlRenderer.h"
#include "render/ChangeMeshRenderSortOrder.h"

namespace resident {
namespace {

using host::Canvas;
using host::MeshRenderer;
using host::SceneObject;

class CanvasSortingTest : public host::test::UiFixture {
protected:
    // An effect under a canvas of order 100, one renderer per authored order.
    std::vector<MeshRenderer*> Effect(Canvas& canvas, const std::vector<int>& authored) {
        // The control is added before its parts exist, so a test's own call is what first sees the
        // renderers.
        effect = SceneObject::Create("Effect", &canvas.transform());
        control = effect->AddComponent<CanvasControlRenderer>();
        std::vector<MeshRenderer*> renderers;
        for (int order : authored) {
            auto* r = SceneObject::Create("Part", &effect->transform())->AddComponent<MeshRenderer>();
            r->sortingOrder = order;
            renderers.push_back(r);
        }
        // Same sequence as `authored`, which lets tests compare the orders index by index.
        return renderers;
    }
    static std::vector<int> Orders(const std::vector<MeshRenderer*>& renderers) {
        std::vector<int> out;
        for (auto* r : renderers) out.push_back(r->sortingOrder);
        return out;
    }

    // Both are replaced by each call to Effect and must not be used after the view above them is
    // destroyed.
    SceneObject* effect = nullptr;
    CanvasControlRenderer* control = nullptr;
};

TEST_F(CanvasSortingTest, ANestedCanvasTakesItsParentsOrderPlusItsDelta) {
    Canvas* view = MakeCanvas("View", 100);
    SceneObject* panel = SceneObject::CreateUI("Panel", &view->transform());
    // Delta and AutoApply are read when the object is enabled, so they are set while it is
    // inactive.
    panel->SetActive(false);
    panel->AddComponent<Canvas>();
    auto* nested = panel->AddComponent<CanvasControl>();
    nested->SortingOrderDelta = 5;
    nested->AutoApply = true;
    panel->SetActive(true);
    Canvas* mine = nested->MyCanvas.get();
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->overrideSorting);
    EXPECT_EQ(mine->sortingOrder, 105);
    EXPECT_TRUE(CanvasControl::AllInstances.value().at(nested));
    panel->SetActive(false);
    // Only enabled controls are listed; deactivating the object takes its entry out.
    EXPECT_FALSE(CanvasControl::AllInstances.value().contains(nested));
}

TEST_F(CanvasSortingTest, AControlWithoutAParentYetAppliesOnALaterFrameOnceItIsPlaced) {
    Canvas* view = MakeCanvas("View", 40);
    SceneObject* panel = SceneObject::CreateUI("Panel");
    panel->SetActive(false);
    panel->AddComponent<Canvas>();
    auto* nested = panel->AddComponent<CanvasControl>();
    nested->SortingOrderDelta = 2;
    nested->AutoApply = true;
    // There is no canvas above it at this point, so nothing can be applied and the control has to
    // try again later.
    panel->SetActive(true);
    panel->transform().SetParent(&view->transform());
    // Changing the parent does not apply anything by itself; that happens in the frames run below.
    EXPECT_FALSE(nested->MyCanvas->overrideSorting);
    Step(2);
    EXPECT_EQ(nested->MyCanvas->sortingOrder, 42);
}

TEST_F(CanvasSortingTest, RenumberingPlacesAuthoredLevelsBelowAndAboveTheCanvas) {
    struct Case {
        const char* what;
        std::vector<int> authored;
        int force;
        std::vector<int> expected;
    };
    // Levels are counted outwards from the canvas at 100. In the first case 5 is the only level
    // below 10 and gets 99, while 10, 12 and 30 get 101, 102 and 103 with their gaps closed. With
    // two levels below, the higher one is nearer the canvas: 3 gets 99 and 0 gets 98. A shift of 2
    // raises the upper levels by 4, as 101 becomes 105, and lifts even the lowest level above the
    // canvas.
    const std::vector<Case> cases = {
        {"levels on both sides, ties kept together", {5, 10, 12, 12, 30}, 0, {99, 101, 102, 102, 103}},
        {"all below the base", {0, 3}, 0, {98, 99}},
        {"all at or above the base", {10, 11}, 0, {101, 102}},
        {"a forced shift enters both passes", {5, 10, 12, 12, 30}, 2, {104, 105, 106, 106, 107}},
    };
    for (const Case& c : cases) {
        Canvas* view = MakeCanvas("View", 100);
        std::vector<MeshRenderer*> renderers = Effect(*view, c.authored);
        control->ForceAddSortOrder = c.force;
        control->ApplyRenderer(effect, true);
        EXPECT_EQ(Orders(renderers), c.expected) << c.what;
        // Takes the effect and its remembered orders along, so each case starts fresh.
        host::Object::DestroyImmediate(&view->sceneObject());
    }
}

TEST_F(CanvasSortingTest, RenumberingAgainNeverCompoundsAndANewRendererIsCapturedAsItIs) {
    Canvas* view = MakeCanvas("View", 100);
    std::vector<MeshRenderer*> renderers = Effect(*view, {5, 10, 12, 12, 30});
    // Runs even though it is not forced, because no canvas order has been recorded yet.
    control->ApplyRenderer(effect, false);
    ASSERT_EQ(Orders(renderers), (std::vector<int>{99, 101, 102, 102, 103}));
    EXPECT_EQ(control->_lastSortingOrder, 100);

    // Unforced with the same canvas order: nothing is touched.
    renderers[0]->sortingOrder = 7;
    control->ApplyRenderer(effect, false);
    EXPECT_EQ(renderers[0]->sortingOrder, 7);
    // Forced: the same result, from the authored orders.
    control->ApplyRenderer(effect, true);
    EXPECT_EQ(Orders(renderers), (std::vector<int>{99, 101, 102, 102, 103}));
    // The canvas moved: renumbered around its new order.
    view->sortingOrder = 200;
    // Goes through the parent of a part, which is the effect itself. Force is not needed, since
    // 200 differs from the order recorded last.
    CanvasControlRenderer::Apply(renderers[2]->sceneObject().parentObject(), false);
    EXPECT_EQ(Orders(renderers), (std::vector<int>{199, 201, 202, 202, 203}));

    auto* late = SceneObject::Create("Late", &effect->transform())->AddComponent<MeshRenderer>();
    late->sortingOrder = 20;  // a level of its own between 12 and 30
    // The canvas is still at 200, so only a forced call takes in the new renderer. It slips in at
    // 203 and pushes the authored 30 up to 204.
    control->Apply(true);
    renderers.push_back(late);
    EXPECT_EQ(Orders(renderers), (std::vector<int>{199, 201, 202, 202, 204, 203}));
    // One entry per renderer, so the two that share order 12 count separately.
    EXPECT_EQ(control->Orders.size(), 6u);

    // A destroyed renderer's entry goes at the next renumbering.
    host::Object::DestroyImmediate(&late->sceneObject());
    control->Apply(true);
    EXPECT_EQ(control->Orders.size(), 5u);
}

TEST_F(CanvasSortingTest, TheStaticFormsFindTheControlAboveAndMayNameTheCanvas) {
    Canvas* view = MakeCanvas("View", 100);
    Canvas* other = MakeCanvas("Other", 50);
    std::vector<MeshRenderer*> renderers = Effect(*view, {12});
    SceneObject* part = &renderers[0]->sceneObject();
    // The call starts at a part and finds the control above it. The named canvas replaces the
    // parent one, so the single upper level becomes 50 + 1.
    CanvasControlRenderer::Apply(part, other);
    EXPECT_EQ(renderers[0]->sortingOrder, 51);
    EXPECT_EQ(control->ParentCanvas.get(), other);
    // Nothing happens to objects with no control above them.
    CanvasControlRenderer::Apply(&view->sceneObject(), true);
    // Without a list, the renderer's present order of 51 is what gets ranked. It is not below 10,
    // so it becomes the first level above 0.
    CanvasControlRenderer::ChangeRenderLayer(part, 0, 10, 0, nullptr);  // a scratch list
    EXPECT_EQ(renderers[0]->sortingOrder, 1);
}

TEST_F(CanvasSortingTest, AutoApplyRenumbersWhenEnabled) {
    Canvas* view = MakeCanvas("View", 10);
    SceneObject* fx = SceneObject::Create("Fx", &view->transform());
    fx->SetActive(false);
    // The part exists before activation, so renumbering on enable finds it: 3 is below 10 and
    // lands one under the canvas, at 9.
    auto* r = SceneObject::Create("Part", &fx->transform())->AddComponent<MeshRenderer>();
    r->sortingOrder = 3;
    auto* c = fx->AddComponent<CanvasControlRenderer>();
    c->AutoApply = true;
    fx->SetActive(true);
    EXPECT_EQ(r->sortingOrder, 9);
    EXPECT_TRUE(CanvasControlRenderer::AllInstances.value().contains(c));
}

TEST_F(CanvasSortingTest, ChangeMeshRenderSortOrderSetsItsRenderersOrder) {
    SceneObject* go = SceneObject::Create("Mesh");
    go->SetActive(false);
    auto* renderer = go->AddComponent<MeshRenderer>();
    auto* change = go->AddComponent<GameHost::ChangeMeshRenderSortOrder>();
    change->SortingOrder = 7;
    // Enabling applies the field once; later changes go through the method, which writes the given
    // order at once, negative ones included.
    go->SetActive(true);
    EXPECT_EQ(renderer->sortingOrder, 7);
    change->ChangeSortingOrder(-3);
    EXPECT_EQ(renderer->sortingOrder, -3);
}

// Pixels: a particle effect shown in a view drawn by a camera.
class CanvasSortingRenderTest : public CanvasSortingTest {
protected:
    void SetUp() override {
        // Asks for the device first, so that Ready has a result to report. Skipping in SetUp keeps
        // the test body from running.
        host::GraphicsDevice::Get();
        if (!host::GraphicsDevice::Ready()) GTEST_SKIP() << "no OpenGL 4.5 on this machine";
        SetScreen(200, 200);
    }
};

TEST_F(CanvasSortingRenderTest, AnEffectUnderACanvasDrawsBelowOrAboveTheUiAsBaseSortOrderSays) {
    auto* eye = SceneObject::Create("UICamera")->AddComponent<host::Camera>();
    eye->orthographic = true;
    eye->orthographicSize = 1;
    eye->backgroundColor = {0, 0, 0, 1};
    Canvas* view = MakeCanvas("View", 100);
    view->renderMode = host::RenderMode::ScreenSpaceCamera;
    view->worldCamera = eye;
    view->planeDistance = 5;
    // Drawn at the canvas's own order of 100, so the centre pixel is blue unless the particle is
    // above it.
    AddImage(MakeRect(view->transform(), "Backdrop", {0, 0}, {1, 1}, {}, {}), {0, 0, 1, 1});
    // A panel of the view that sorts over the effect's level either way.
    SceneObject* panel = MakeRect(view->transform(), "Panel", {0, 0}, {0.25f, 1}, {}, {});
    panel->SetActive(false);
    panel->AddComponent<Canvas>();
    auto* nested = panel->AddComponent<CanvasControl>();
    // Gives the panel order 110, above the particle at either 99 or 101. It covers the left
    // quarter, where x = 20 is sampled.
    nested->SortingOrderDelta = 10;
    nested->AutoApply = true;
    panel->SetActive(true);
    AddImage(panel, {1, 1, 1, 1});

    // A green particle half the view wide at its centre, in front of the canvas plane (canvas units).
    SceneObject* fx = SceneObject::Create("Fx", &view->transform());
    fx->transform().setLocalPosition({0, 0, -100});
    fx->SetActive(false);
    auto* system = fx->AddComponent<host::ParticleSystem>();
    // With no automatic play and no speed, the one particle emitted below stays at the centre,
    // where the pixel is read.
    system->playOnAwake = false;
    system->startSpeed = 0;
    system->startSize = 100;
    system->startColor = {0, 1, 0, 1};
    auto* renderer = fx->AddComponent<host::ParticleSystemRenderer>();
    auto* control = fx->AddComponent<CanvasControlRenderer>();
    fx->SetActive(true);
    system->Emit(1);

    struct Case {
        int authored;
        int order;
        bool particleOnTop;
    };
    for (Case c : {Case{5, 99, false}, Case{12, 101, true}}) {
        renderer->sortingOrder = c.authored;
        // Forgets the order captured in the previous round. Otherwise the second case would still
        // be ranked by 5 and the new 12 would be ignored.
        control->Orders.clear();
        control->ApplyRenderer(fx, true);
        EXPECT_EQ(renderer->sortingOrder, c.order);
        host::Image frame = RenderScreen();
        EXPECT_EQ(host::test::Near(frame.at(100, 100), 0, 255, 0), c.particleOnTop) << c.authored;
        EXPECT_EQ(host::test::Near(frame.at(100, 100), 0, 0, 255), !c.particleOnTop) << c.authored;
        EXPECT_TRUE(host::test::Near(frame.at(20, 100), 255, 255, 255));  // the panel above it all
    }
}

}  // namespace
}  // namespace resident
