/*
 * Drives a message box manager over the tips widgets of the login view, clicking buttons by
 * invoking their click events directly and recording the answers. The update flow is never started
 * here, so the manager made by the fixture is the one whose box the tests open and close. Show
 * stores one callback, a button answers it with true or false, and Hide drops it unanswered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "login/LoginFlowFixture.h"
#include "login/LoginMessageBoxTipsViewMgr.h"

namespace resident {

namespace {

class LoginMessageBoxTest : public login_test::LoginFlowFixture {
protected:
    LoginMessageBoxTest() {
        box = std::make_shared<LoginMessageBoxTipsViewMgr>();
        box->InitialForLogin(tips);
        box->Hide();
    }

    // A callback that records what it was answered.
    LoginMessageBoxTipsViewMgr::Callback Record(std::vector<bool>& answers) {
        // The vector is captured by reference and must outlive the callback. Appending, rather
        // than keeping one value, makes an unwanted second answer visible.
        return [&answers](bool value) { answers.push_back(value); };
    }

    bool Shown(const host::Ref<host::Button>& button) const { return button->sceneObject().activeSelf(); }

    std::shared_ptr<LoginMessageBoxTipsViewMgr> box;
};

TEST_F(LoginMessageBoxTest, OneButtonWithoutACancelTextAndEachButtonAnswers) {
    std::vector<bool> answers;
    box->Show("标题", "内容", "确定", "", Record(answers));
    EXPECT_TRUE(box->isShowing());
    EXPECT_EQ(BoxTitle(), "标题");
    EXPECT_EQ(BoxContent(), "内容");
    EXPECT_TRUE(Shown(tips->BtnConfirm));
    EXPECT_FALSE(Shown(tips->BtnCancel));
    // Back answers false and closes the box even when no cancel button is offered.
    Back();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(box->isShowing());

    box->Show("t", "c", "好", "取消", Record(answers));
    EXPECT_TRUE(Shown(tips->BtnCancel)) << "shown again by a box with a cancel text";
    EXPECT_EQ(tips->DesConfirm->text, "好");
    EXPECT_EQ(tips->DesCancel->text, "取消");
    tips->BtnCancel->onClick.Invoke();
    box->Show("t", "c", "好", "取消", Record(answers));
    Confirm();
    // In order: back gave false, cancel gave false, confirm gave true.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));

    box->Show("t", "c", "好", "", Record(answers));
    tips->BtnClose->onClick.Invoke();
    EXPECT_TRUE(box->isShowing()) << "the close button has no handler";
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(LoginMessageBoxTest, ASecondShowReplacesTheFirstWhoseCallbackNeverRuns) {
    std::vector<bool> first, second;
    box->Show("first", "a", "确定", "", Record(first));
    box->Show("second", "b", "确定", "", Record(second));
    EXPECT_EQ(BoxTitle(), "second");
    Confirm();
    // The click event can still be invoked on a hidden box, so this second click shows that the
    // callback was released with the first.
    Confirm();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{true}) << "answered once; the box is closed after";
}

TEST_F(LoginMessageBoxTest, TheCallbackRunsBeforeTheBoxHidesAndMayOpenTheNext) {
    // Stays empty if the callback never runs, which a plain bool could not tell apart from a
    // hidden box.
    std::optional<bool> shownDuringCallback;
    std::vector<bool> next;
    box->Show("first", "a", "确定", "", [&](bool) {
        // Read before the next Show, which would make it true in any case.
        shownDuringCallback = box->isShowing();
        box->Show("next", "b", "确定", "", Record(next));
    });
    Confirm();
    EXPECT_EQ(shownDuringCallback, true);
    EXPECT_TRUE(box->isShowing()) << "the box the callback opened stays";
    EXPECT_EQ(BoxTitle(), "next");
    Confirm();
    EXPECT_EQ(next, std::vector<bool>{true});
    EXPECT_FALSE(box->isShowing());
}

TEST_F(LoginMessageBoxTest, HideForgetsTheCallbackAndNoWidgetsDropTheRequest) {
    std::vector<bool> answers;
    box->Show("t", "c", "确定", "", Record(answers));
    box->Hide();
    // The button is still wired after Hide, but it no longer finds a callback to answer.
    Confirm();
    EXPECT_TRUE(answers.empty());

    auto bare = std::make_shared<LoginMessageBoxTipsViewMgr>();
    // Without widgets, Show and Hide must pass without effect, and the request is dropped rather
    // than answered.
    bare->InitialForLogin(nullptr);
    bare->Show("t", "c", "确定", "", Record(answers));
    bare->Hide();
    EXPECT_FALSE(bare->isShowing());
    EXPECT_TRUE(answers.empty());
}

}  // namespace

}  // namespace resident
