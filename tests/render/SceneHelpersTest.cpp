/*
 * Exercises small scene components with simulated input and stepped frames: nested scroll views,
 * effect scaling, throttled skeleton updates and a text input helper. The fixture sets an 800 by
 * 600 screen and a canvas, and its drag helper plays a whole gesture over several frames. Objects
 * whose components look things up on activation are built inactive and switched on once they are
 * complete. The last test creates the helpers by type name from a template.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/graphics/Sprite.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/graphics/Texture2D.h"
#include "host/input/Input.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/SceneObject.h"
#include "host/skeleton/SkeletonAnimation.h"
#include "host/ui/GridLayoutGroup.h"
#include "host/ui/InputField.h"
#include "host/ui/ScrollRect.h"
#include "host/ui/UiTestScene.h"
#include "render/CustomScrollRect.h"
#include "render/FormatParticleScale.h"
#include "render/SkeletonUpdate.h"
#include "render/TextInputController.h"

namespace resident {
namespace {

using host::SceneObject;
using host::Vec2;

class SceneHelpersTest : public host::test::UiFixture {
protected:
    SceneHelpersTest() {
        SetScreen(800, 600);
        canvas = MakeCanvas("Canvas");
    }
    // Press, move in four frames by `delta` in all, release.
    void Drag(Vec2 from, Vec2 delta) {
        // The pointer is moved to the start before the press, so the press lands there and not
        // where the previous drag ended.
        host::Input::InjectPointerMove(from);
        host::Input::InjectPointerDown(from);
        Step();
        // Each quarter of the way gets a frame of its own. A drag of (-100, 20) moves by (-25, 5)
        // per frame, and the fourth step lands exactly on the end point.
        for (int i = 1; i <= 4; ++i) {
            host::Input::InjectPointerMove(from + delta * (static_cast<float>(i) / 4));
            Step();
        }
        host::Input::InjectPointerUp(from + delta);
        Step();
    }
    host::Canvas* canvas = nullptr;
};

TEST_F(SceneHelpersTest, AVerticalListInAHorizontalPagerHandsSidewaysDragsToThePager) {
    SceneObject* pager = MakeBox(canvas->transform(), "Pager", {}, {400, 400});
    AddImage(pager, {0.2f, 0.2f, 0.2f, 1});
    auto* pagerScroll = pager->AddComponent<host::ScrollRect>();
    pagerScroll->vertical = false;
    // Without inertia the content stops where the drag ends, so the positions can be compared
    // exactly.
    pagerScroll->inertia = false;
    // The pages are 1200 wide in a view of 400, which leaves 800 of sideways travel. The items
    // below have the same room vertically, so no drag here reaches an end.
    SceneObject* pages = MakeRect(*pager->rectTransform(), "Pages", {0, 1}, {0, 1}, {}, {1200, 400}, {0, 1});
    pagerScroll->content = pages;

    SceneObject* list = MakeRect(*pages->rectTransform(), "List", {0, 1}, {0, 1}, {}, {400, 400}, {0, 1});
    // The list looks up its parent scroll view, its direction and its marker when it is activated,
    // so everything must be in place by then. The checks after SetActive come before the first
    // frame.
    list->SetActive(false);
    AddImage(list, {0.3f, 0.3f, 0.3f, 1});
    auto* listScroll = list->AddComponent<CustomScrollRect>();
    listScroll->horizontal = false;
    listScroll->inertia = false;
    listScroll->movementType = host::MovementType::Clamped;
    SceneObject* items = MakeRect(*list->rectTransform(), "Items", {0, 1}, {0, 1}, {}, {400, 1200}, {0, 1});
    listScroll->content = items;
    SceneObject* marker = SceneObject::CreateUI("#ShowNotEnd", &list->transform());
    list->SetActive(true);
    EXPECT_EQ(listScroll->m_Parent.get(), pagerScroll);
    EXPECT_EQ(listScroll->m_Direction, CustomScrollRect::Direction::Vertical);
    EXPECT_EQ(listScroll->showNotEnd.get(), marker);
    Step();

    const Vec2 centre{400, 300};
    Drag(centre, {-100, 20});  // mostly sideways: the pager moves, the list stays
    EXPECT_FLOAT_EQ(pages->rectTransform()->anchoredPosition().x, -100);
    EXPECT_FLOAT_EQ(items->rectTransform()->anchoredPosition().y, 0);
    // The direction chosen for the latest drag stays readable after the release.
    EXPECT_EQ(listScroll->m_BeginDragDirection, CustomScrollRect::Direction::Horizontal);

    Drag(centre, {10, 60});  // mostly vertical: the list scrolls
    EXPECT_FLOAT_EQ(items->rectTransform()->anchoredPosition().y, 60);
    // The pager keeps the -100 of the first drag; the 10 sideways pixels of this one are not
    // passed on.
    EXPECT_FLOAT_EQ(pages->rectTransform()->anchoredPosition().x, -100);

    Drag(centre, {40, 40});  // equal movement counts as vertical
    // The drags add up: 60 from the one before and 40 from this one.
    EXPECT_FLOAT_EQ(items->rectTransform()->anchoredPosition().y, 100);
    EXPECT_FLOAT_EQ(pages->rectTransform()->anchoredPosition().x, -100);
    EXPECT_EQ(listScroll->m_BeginDragDirection, CustomScrollRect::Direction::Vertical);

    // The marker shows while the list is not at its bottom.
    listScroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_TRUE(marker->activeSelf());
    listScroll->SetVerticalNormalizedPosition(0);
    EXPECT_FALSE(marker->activeSelf());
    // Leaving the bottom again must bring the marker back, so hiding it is not final.
    listScroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_TRUE(marker->activeSelf());
}

TEST_F(SceneHelpersTest, AnEffectInAHalfWidthCellIsHalvedOnceAfterTheCellIsActiveAndLaidOut) {
    SceneObject* grid = MakeBox(canvas->transform(), "Grid", {}, {400, 400});
    grid->AddComponent<host::GridLayoutGroup>()->cellSize = {90, 90};
    // The cell has no size of its own, so the width of 90 can come only from the grid's cell size.
    SceneObject* cell = MakeRect(*grid->rectTransform(), "Cell", {0, 1}, {0, 1}, {}, {0, 0});
    cell->SetActive(false);
    SceneObject* effect = SceneObject::Create("Effect", &cell->transform());
    effect->transform().setLocalScale({2, 2, 2});
    auto* format = effect->AddComponent<FormatParticleScale>();
    format->FormatScale(cell);
    // The width is taken during the call itself, while the scale is applied in a later frame.
    EXPECT_EQ(format->_curWidth, 90);
    Step(3);
    EXPECT_EQ(effect->transform().localScale().x, 2);  // still inactive: waiting

    cell->SetActive(true);
    Step(3);
    // The starting scale is multiplied by width / 180: 2 × 90 / 180 = 1.
    EXPECT_FLOAT_EQ(effect->transform().localScale().x, 1);
    format->FormatScale(cell);  // only the first call does anything
    format->FormatScale();
    Step(3);
    // If the factor were applied a second time, this would be 0.5.
    EXPECT_FLOAT_EQ(effect->transform().localScale().x, 1);
}

TEST_F(SceneHelpersTest, WithoutAGridTheCellsLaidOutWidthIsUsed) {
    // Starts with no width and no grid above it, so the component has to wait for a usable size.
    SceneObject* cell = MakeBox(canvas->transform(), "Cell", {}, {0, 0});
    SceneObject* effect = SceneObject::Create("Effect", &cell->transform());
    auto* format = effect->AddComponent<FormatParticleScale>();
    format->FormatScale(cell);
    Step(2);
    EXPECT_EQ(effect->transform().localScale().x, 1);  // no width yet
    cell->rectTransform()->setSizeDelta({360, 100});
    Step(2);
    // The same rule as with a grid, now from the rectangle's width: 1 × 360 / 180 = 2.
    EXPECT_FLOAT_EQ(effect->transform().localScale().x, 2);
}

TEST_F(SceneHelpersTest, TheSkeletonAdvancesAboutEverySixthFrameByTheTimeSinceItsLastAdvance) {
    // A static setting, shared by all instances. At 60 frames a second 0.1 seconds is six frames,
    // and rounding of the summed frame times can make it seven.
    SkeletonUpdate::UpdateTime = 0.1f;
    host::Image image(4, 4, 4);
    host::SpriteAtlas atlas("a", std::make_unique<host::Texture2D>(std::move(image)));
    atlas.AddSprite("s", {0, 0, 4, 4});
    // The walk lasts ten seconds while the test runs for half a second, so the track time only
    // grows and does not come near the end of the clip.
    host::SkeletonDataAsset data(
        host::SkeletonData::Parse(R"({"name": "s", "bones": [{"name": "root"}],
        "animations": [{"name": "walk", "bones": {"root": {"translate": [[0, 0, 0], [10, 10, 0]]}}}]})",
                                  "s"),
        [&](std::string_view n) { return atlas.GetSprite(n); }, "s");
    SceneObject* hero = SceneObject::Create("Hero");
    // The skeleton data and the animation name must be set before the components start, hence the
    // late activation.
    hero->SetActive(false);
    auto* skeleton = hero->AddComponent<host::SkeletonAnimation>();
    skeleton->skeletonDataAsset = &data;
    skeleton->AnimationName = "walk";  // its own per-frame update left on, as a template would
    auto* throttle = hero->AddComponent<SkeletonUpdate>();
    hero->SetActive(true);

    std::vector<int> advancedAt;
    std::vector<float> trackTimes;
    for (int frame = 1; frame <= 30; ++frame) {
        const int before = skeleton->updateCount();
        Step();
        // A changed count marks a frame in which the skeleton really advanced. The frame number
        // and the track time are noted together, so the two lists stay in step.
        if (skeleton->updateCount() != before) {
            advancedAt.push_back(frame);
            trackTimes.push_back(skeleton->trackTime());
        }
    }
    // Thirty frames at six or seven per advance give four or five advances. Stopping here on fewer
    // also keeps the call to back() below off an empty list.
    ASSERT_GE(advancedAt.size(), 4u);
    ASSERT_LE(advancedAt.size(), 5u);
    for (std::size_t i = 1; i < advancedAt.size(); ++i) {
        EXPECT_GE(advancedAt[i] - advancedAt[i - 1], 6);
        EXPECT_LE(advancedAt[i] - advancedAt[i - 1], 7);
        // Each advance covers the time since the one before.
        EXPECT_NEAR(trackTimes[i] - trackTimes[i - 1], (advancedAt[i] - advancedAt[i - 1]) / 60.0f, 1e-4f);
    }
    // The throttle remembers the moment of its last advance, not the current time. With a last
    // advance at frame 30 it would hold 0.5.
    EXPECT_NEAR(throttle->_time, advancedAt.back() / 60.0f, 1e-4f);
    EXPECT_EQ(throttle->skeletonAnimation(), skeleton);
    // The throttle has switched off the skeleton's own update; otherwise it would advance in every
    // frame.
    EXPECT_FALSE(skeleton->autoUpdate);
}

TEST_F(SceneHelpersTest, TheTextInputControllerFindsItsFieldAndIgnoresThePointer) {
    SceneObject* box = MakeBox(canvas->transform(), "Name", {}, {200, 40});
    // Activated only after both components are there, because the controller finds its field on
    // activation.
    box->SetActive(false);
    auto* field = box->AddComponent<host::InputField>();
    auto* controller = box->AddComponent<TextInputController>();
    box->SetActive(true);
    EXPECT_EQ(controller->input.get(), field);
    host::PointerEventData data;
    controller->OnPointerClick(data);
    controller->OnPointerExit(data);
    // The controller's pointer handlers accept a default event and leave the focus alone.
    EXPECT_FALSE(field->isFocused());
}

TEST_F(SceneHelpersTest, TemplatesCarryTheHelpersByName) {
    // The rectangle reference names a child of the same template and is resolved when the template
    // is instantiated.
    auto tpl =
        host::ObjectTemplate::Parse(R"({"name": "Hero", "rect": true, "children": [{"name": "Cell", "rect": true}],
        "components": [{"type": "CustomScrollRect", "fields": {"horizontal": false}},
                       {"type": "FormatParticleScale", "fields": {"DefaultScale": 90, "_rectTransform": {"ref": "Cell"}}},
                       {"type": "HeroRelation", "fields": {"SkeletonDataAsset": null}},
                       {"type": "SkeletonRelation"}, {"type": "SkeletonUpdate"}, {"type": "TextInputController"}]})",
                                    "hero");
    SceneObject* hero = host::Instantiate(*tpl, &canvas->transform());
    EXPECT_FALSE(hero->GetComponent<CustomScrollRect>()->horizontal);
    EXPECT_EQ(hero->GetComponent<FormatParticleScale>()->DefaultScale, 90);
    EXPECT_EQ(hero->GetComponent<FormatParticleScale>()->_rectTransform->name(), "Cell");
    // A null asset field and components listed without fields are both accepted without a warning.
    EXPECT_EQ(log().Count(host::LogLevel::Warning), 0);
}

}  // namespace
}  // namespace resident
