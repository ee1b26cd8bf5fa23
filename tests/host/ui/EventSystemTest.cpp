/*
 * Drives the UI through injected pointer, wheel, key and text input and checks which object
 * reacts. Input is queued by the Inject calls and takes effect in the next Step, in the order
 * injected. A pointer event goes to the topmost graphic that accepts raycasts and from there up to
 * the nearest ancestor that handles it. On this base the tests check buttons, nested scroll views,
 * a slider and an input field. The fixture fixes the screen at 800 by 600, so the pixel positions
 * in the tests can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "host/input/Input.h"
#include "host/ui/Button.h"
#include "host/ui/EventSystem.h"
#include "host/ui/ExecuteEvents.h"
#include "host/ui/InputField.h"
#include "host/ui/ScrollRect.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"
#include "host/ui/UISystem.h"

namespace resident::host {
namespace {

using test::UiFixture;

// Writes down every pointer event its object receives.
class Recorder final : public Component,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler,
                       public IScrollHandler {
public:
    // In order of arrival; the tests clear it between phases so that each comparison covers one
    // gesture.
    std::vector<std::string> events;
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(PointerEventData&) override { events.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
    void OnScroll(PointerEventData& e) override { events.push_back("scroll " + std::to_string(int(e.scrollDelta.y))); }
};

// A list inside another scroll view that hands drags across its own axis to that view.
class HandOverScrollRect final : public ScrollRect {
public:
    void OnBeginDrag(PointerEventData& e) override {
        // True when the main direction of the drag is not this list's own axis. For a vertical
        // list, a move of (-25, 5) gives (5 >= 25) = false, which differs from vertical = true, so
        // the parent gets the drag. With (7.5, 7.5) the >= makes a diagonal count as vertical and
        // the list keeps it. Without a parent nothing is handed over.
        handOver_ = parent_ && (std::abs(e.delta.y) >= std::abs(e.delta.x)) != vertical;
        if (handOver_)
            ExecuteEvents::Execute<IBeginDragHandler>(parent_, e);
        else
            ScrollRect::OnBeginDrag(e);
    }
    // Follows the choice made at the beginning even if the pointer changes direction, because
    // switching midway would send one view a drag without a begin and leave the other without an
    // end.
    void OnDrag(PointerEventData& e) override {
        if (handOver_)
            ExecuteEvents::Execute<IDragHandler>(parent_, e);
        else
            ScrollRect::OnDrag(e);
    }
    // The flag is not cleared here; the next OnBeginDrag sets it afresh.
    void OnEndDrag(PointerEventData& e) override {
        if (handOver_)
            ExecuteEvents::Execute<IEndDragHandler>(parent_, e);
        else
            ScrollRect::OnEndDrag(e);
    }
    // Not owned. The test sets it to the surrounding view, and null makes the list keep every
    // drag.
    SceneObject* parent_ = nullptr;

private:
    // Set once per drag in OnBeginDrag and read by the two methods after it.
    bool handOver_ = false;
};

class EventSystemTest : public UiFixture {
protected:
    // With this screen size, centre_ is the middle of the screen, and a box placed at {} on the
    // canvas is centred there.
    EventSystemTest() {
        SetScreen(800, 600);
        canvas_ = MakeCanvas("Canvas");
    }

    // The image gives the button a graphic for the pointer to hit. The listener keeps the clicks
    // pointer, so the counter must live as long as clicks can arrive.
    Button* MakeButton(Transform& parent, const std::string& name, Vec2 position, Vec2 size, int* clicks) {
        SceneObject* o = MakeBox(parent, name, position, size);
        AddImage(o, {1, 1, 1, 1});
        auto* button = o->AddComponent<Button>();
        button->onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }

    // Press, move in `steps` frames by `delta` in all, release.
    void Drag(Vec2 from, Vec2 delta, int steps = 4) {
        Input::InjectPointerMove(from);
        Input::InjectPointerDown(from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            // Each position is computed from the start and not added up, so the last move lands on
            // from + delta and the release there adds no further movement. A drag by (-100, 20) in
            // four steps moves (-25, 5) per frame.
            Input::InjectPointerMove(from + delta * (static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        Input::InjectPointerUp(from + delta);
        Step();
    }

    Vec2 centre_{400, 300};
    Canvas* canvas_ = nullptr;
};

TEST_F(EventSystemTest, ClickReachesTheTopmostButtonByCanvasOrderAndSiblingOrder) {
    int below = 0, above = 0, front = 0;
    // Below covers x from 200 to 600 and Above, on the upper canvas, 300 to 500. The later click
    // at x = 550 can therefore reach only Below.
    MakeButton(canvas_->transform(), "Below", {}, {400, 400}, &below);
    Canvas* upper = MakeCanvas("Upper", 5);
    MakeButton(upper->transform(), "Above", {}, {200, 200}, &above);

    Input::InjectClick(centre_);
    Step();
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);

    // Outside the upper button only the lower one is there.
    Input::InjectClick(centre_ + Vec2{150, 0});
    Step();
    EXPECT_EQ(below, 1);

    // A lower sorting order puts the canvas under the other.
    upper->sortingOrder = -1;
    Input::InjectClick(centre_);
    Step();
    EXPECT_EQ(below, 2);
    EXPECT_EQ(above, 1);

    // Within a canvas, a later sibling is on top; a nested canvas that overrides sorting goes by its own order.
    MakeButton(canvas_->transform(), "Front", {}, {100, 100}, &front);
    Input::InjectClick(centre_);
    Step();
    EXPECT_EQ(front, 1);
    upper->sortingOrder = 5;
    SceneObject* nested = MakeBox(upper->transform(), "Nested", {}, {50, 50});
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    int nestedClicks = 0;
    MakeButton(*nested->rectTransform(), "Inner", {}, {50, 50}, &nestedClicks);
    // This makes the nested canvas sort by its own order, 10, and not with its parent, which is
    // put at -1 below.
    nestedCanvas->overrideSorting = true;
    nestedCanvas->sortingOrder = 10;
    upper->sortingOrder = -1;
    Input::InjectClick(centre_);
    Step();
    EXPECT_EQ(nestedClicks, 1) << "order 10 is above the lower canvas even though its parent is below";
}

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameInteractableButton) {
    int clicks = 0, other = 0;
    Button* button = MakeButton(canvas_->transform(), "Button", {}, {100, 100}, &clicks);
    MakeButton(canvas_->transform(), "Other", {200, 0}, {100, 100}, &other);
    // Released over another button: neither clicks.
    Input::InjectPointerDown(centre_);
    // Press, move and release all fall into one frame, so the events must be handled one by one;
    // looking only at the final state would lose the press. The release point is the centre of
    // Other, which never saw a press.
    Input::InjectPointerMove(centre_ + Vec2{200, 0});
    Input::InjectPointerUp(centre_ + Vec2{200, 0});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(other, 0);

    button->interactable = false;
    Input::InjectClick(centre_);
    Step();
    EXPECT_EQ(clicks, 0);

    // A graphic that is not a raycast target lets the click through to what is below.
    button->interactable = true;
    SceneObject* veil = MakeBox(canvas_->transform(), "Veil", {}, {300, 300});
    // As the latest sibling, the veil lies above the button and covers it completely, so only the
    // cleared raycastTarget lets the click through.
    AddImage(veil, {0, 0, 0, 0.5f})->raycastTarget = false;
    Input::InjectClick(centre_);
    Step();
    EXPECT_EQ(clicks, 1);

    button->onClick.RemoveAllListeners();
    Input::InjectClick(centre_);
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, EnterExitAndDragGoToTheNearestHandlerAbove) {
    // No image is added to the panel itself, so its recorder can only get events that rise from
    // the label.
    SceneObject* panel = MakeBox(canvas_->transform(), "Panel", {}, {300, 300});
    auto* recorder = panel->AddComponent<Recorder>();
    // The child has a graphic but handles nothing itself.
    SceneObject* label = MakeBox(*panel->rectTransform(), "Label", {}, {100, 100});
    AddImage(label, {1, 1, 1, 1});
    Input::InjectPointerMove(centre_);
    Step();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"enter"});

    // In steps of 5 pixels: the drag begins at the 10th, and is no click.
    recorder->events.clear();
    // The drag ends at x = 440, still over the label (350 to 450), so no exit gets into the
    // recorded list.
    Drag(centre_, {40, 0}, 8);
    std::vector<std::string> expected{"begin"};
    // Eight moves of 5 pixels: the first stays below the threshold, and the second reaches 10 and
    // brings both "begin" and a "drag". Moves two to eight make seven drags.
    expected.insert(expected.end(), 7, "drag");
    expected.push_back("end");
    EXPECT_EQ(recorder->events, expected);

    recorder->events.clear();
    Input::InjectScroll(centre_, {0, 2});
    // Queued after the scroll in the same frame: the scroll must still go to the panel under the
    // centre before this move causes the exit.
    Input::InjectPointerMove({5, 5});
    Step();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"scroll 2", "exit"}));
}

TEST_F(EventSystemTest, ADragAcrossAListIsHandedToTheScrollViewAroundIt) {
    // A horizontal pager 400 wide with 1200 of content, holding a vertical list 400 high with 1200 of content.
    SceneObject* pager = MakeBox(canvas_->transform(), "Pager", {}, {400, 400});
    AddImage(pager, {0.2f, 0.2f, 0.2f, 1});
    auto* pagerScroll = pager->AddComponent<ScrollRect>();
    pagerScroll->vertical = false;
    // Without inertia the content moves exactly as far as the pointer and stops at the release, so
    // positions can be compared exactly.
    pagerScroll->inertia = false;
    // Anchors and pivot are all at the top left, so the position starts at 0 and x becomes
    // negative as the pages move left.
    SceneObject* pages = MakeRect(*pager->rectTransform(), "Pages", {0, 1}, {0, 1}, {}, {1200, 400}, {0, 1});
    pagerScroll->content = pages;

    SceneObject* list = MakeRect(*pages->rectTransform(), "List", {0, 1}, {0, 1}, {}, {400, 400}, {0, 1});
    AddImage(list, {0.3f, 0.3f, 0.3f, 1});
    auto* listScroll = list->AddComponent<HandOverScrollRect>();
    listScroll->horizontal = false;
    listScroll->inertia = false;
    // Connects the list to the pager; otherwise the list would keep sideways drags, which it
    // cannot use.
    listScroll->parent_ = pager;
    SceneObject* items = MakeRect(*list->rectTransform(), "Items", {0, 1}, {0, 1}, {}, {400, 1200}, {0, 1});
    listScroll->content = items;
    AddImage(MakeBox(*items->rectTransform(), "Item", {}, {300, 300}), {1, 1, 1, 1});
    Step();

    std::vector<Vec2> pagerValues;
    pagerScroll->onValueChanged.AddListener([&](Vec2 v) { pagerValues.push_back(v); });

    // Mostly sideways: the pager moves, the list stays.
    Drag(centre_, {-100, 20});
    // The whole 100 pixels count, measured from the press. The 20 upwards are lost, because the
    // pager does not scroll vertically and the list never received the drag.
    EXPECT_FLOAT_EQ(pages->rectTransform()->anchoredPosition().x, -100);
    EXPECT_FLOAT_EQ(items->rectTransform()->anchoredPosition().y, 0);
    ASSERT_FALSE(pagerValues.empty());
    // The content is 1200 wide in a view of 400, which leaves 800 to travel; 100 of that is 0.125.
    EXPECT_NEAR(pagerValues.back().x, 100.0f / 800.0f, 1e-4f);

    // Mostly upwards (and exactly diagonal counts as vertical): the list scrolls, the pager stays.
    Drag(centre_, {30, 30});
    EXPECT_FLOAT_EQ(items->rectTransform()->anchoredPosition().y, 30);
    EXPECT_FLOAT_EQ(pages->rectTransform()->anchoredPosition().x, -100);
    // The vertical position counts from the bottom, with 1 at the top, so scrolling 30 of the 800
    // lowers it from 1.
    EXPECT_NEAR(listScroll->verticalNormalizedPosition(), 1 - 30.0f / 800.0f, 1e-4f);
}

TEST_F(EventSystemTest, ClampedScrollStopsAtTheEndsAndNormalizedPositionMovesContent) {
    SceneObject* view = MakeBox(canvas_->transform(), "View", {}, {200, 200});
    AddImage(view, {1, 1, 1, 1});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = MovementType::Clamped;
    // Anchored across the top edge with a width offset of 0, so the content is as wide as the
    // view. Its height of 600 in a view of 200 leaves 400 to scroll.
    SceneObject* content = MakeRect(*view->rectTransform(), "Content", {0, 1}, {1, 1}, {}, {0, 600}, {0.5f, 1});
    scroll->content = content;
    Step();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    Drag(centre_, {0, -150});  // pulls down past the top: clamped
    // The extra frames would reveal content that drifts or springs after the release.
    Step(10);
    EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition().y, 0);
    scroll->SetVerticalNormalizedPosition(0);
    // 0 is the bottom end: 600 - 200 = 400. The position changes at once, without a step.
    EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition().y, 400);
    Input::InjectScroll(centre_, {0, 1});  // the wheel away from the user shows what is above
    Step();
    // Only the direction is checked, not how far one wheel notch scrolls.
    EXPECT_LT(content->rectTransform()->anchoredPosition().y, 400);
}

TEST_F(EventSystemTest, SliderFollowsPressAndDragAlongItsTrack) {
    SceneObject* track = MakeBox(canvas_->transform(), "Slider", {}, {400, 40});
    AddImage(track, {0.2f, 0.2f, 0.2f, 1});
    auto* slider = track->AddComponent<Slider>();
    // Stretched over the track with no size of its own, so the slider can show its value by moving
    // anchorMax.x alone.
    SceneObject* fill = MakeRect(*track->rectTransform(), "Fill", {0, 0}, {1, 1}, {}, {});
    AddImage(fill, {0, 1, 0, 1})->raycastTarget = false;
    slider->fillRect = fill;
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax().x, 0.3f);
    // Out of range on purpose; the value is clamped to 1 and listeners are still told.
    slider->SetValue(7);
    EXPECT_FLOAT_EQ(slider->value(), 1);

    // The track runs from x = 200 to 600, so 300 is (300 - 200) / 400 = 0.25 and the later move to
    // 500 is 0.75.
    Input::InjectPointerDown({300, 300});  // a quarter along
    Step();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    Input::InjectPointerMove({500, 300});
    Step();
    Input::InjectPointerUp({500, 300});
    Step();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill->rectTransform()->anchorMax().x, 0.75f, 1e-4f);
    // The four notifications are 0.3, the clamped 1, 0.25 and 0.75. The release at 500 adds none
    // because the value stays the same.
    EXPECT_EQ(values.size(), 4u);

    slider->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(EventSystemTest, InputFieldTakesTypedTextWhileFocused) {
    SceneObject* box = MakeBox(canvas_->transform(), "Input", {}, {300, 60});
    AddImage(box, {1, 1, 1, 1});
    SceneObject* labelObject = MakeRect(*box->rectTransform(), "Text", {0, 0}, {1, 1}, {}, {});
    auto* label = labelObject->AddComponent<Text>();
    label->raycastTarget = false;
    auto* field = box->AddComponent<InputField>();
    field->textComponent = label;
    field->characterLimit = 5;
    // With a blinking caret, the comparisons of the label's text would depend on the frame in
    // which they are made.
    field->caretBlinkRate = 0;  // a steady caret
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

    // Typed before the field has focus, so the text must be dropped and not saved up for later.
    Input::InjectText("ignored");
    Step();
    EXPECT_EQ(field->text(), "");

    Input::InjectClick(centre_);
    Step();
    ASSERT_TRUE(field->isFocused());
    Input::InjectText("ab中");
    Step();
    EXPECT_EQ(field->text(), "ab中");
    // The caret is drawn as part of the label's text only; text() never contains it.
    EXPECT_EQ(label->text, "ab中|");
    // One Backspace has to remove the whole Chinese character, which is three bytes in UTF-8, and
    // not just its last byte.
    Input::InjectKeyDown(KeyCode::Backspace);
    Step();
    EXPECT_EQ(field->text(), "ab");
    // "ab" and five more characters would make seven. The input is cut at the limit, not refused
    // as a whole.
    Input::InjectText("cdefg");
    Step();
    EXPECT_EQ(field->text(), "abcde") << "five characters at most";
    Input::InjectKeyDown(KeyCode::Return);
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"abcde"});
    // The caret goes away with the focus, which leaves the plain text in the label.
    EXPECT_EQ(label->text, "abcde");

    // Pressing elsewhere ends an edit too.
    Input::InjectClick(centre_);
    Step();
    ASSERT_TRUE(field->isFocused());
    // The box covers x 250 to 550 and y 270 to 330, so this press lands outside it and must end
    // the edit, with a second onEndEdit.
    Input::InjectClick({10, 10});
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 2u);
}

}  // namespace
}  // namespace resident::host
