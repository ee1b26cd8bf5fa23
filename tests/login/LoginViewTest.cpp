/*
 * Checks what the login view does with load notifications, message boxes, filing notices and its
 * own destruction, and how the consent screen hands over to the next scene. The view tests work on
 * objects built by the flow fixture: Initial starts the view, a controller must then exist and a
 * few steps must pass before posted notifications reach it. The server is stalled in the tests
 * where the flow could change the view by itself. The consent tests register two scenes and read
 * the outcome from the stored key and the active scene.
 */
#include <gtest/gtest.h>

#include "core/GameStorage.h"
#include "host/app/Application.h"
#include "host/scene/SceneManager.h"
#include "login/LoginFlowFixture.h"
#include "login/LoginPermissionView.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {

class LoginViewTest : public login_test::LoginFlowFixture {
protected:
    // Sends the notification in the form the view reads: a table with key, msg and progress.
    // Listeners run inside the call, so the tests check the panel right after it without a step.
    void Post(std::string_view key, float progress, const std::string& msg = "m") {
        nc->Post(GameRegistry::LoadNotify,
                 NotifyTable::Make({{"key", std::string(key)}, {"msg", msg}, {"progress", progress}}));
    }
    // The view waits for a start-up controller before it shows progress. This
    // one never wakes (its object is inactive): the test plays its part.
    void StartController() {
        // The object is made inactive before the component is added, since adding it to an active
        // object would wake it. Instance is therefore set by hand.
        auto* object = host::SceneObject::Create("Controller");
        object->SetActive(false);
        GameRegistry::Instance = object->AddComponent<GameMgr>();
    }
};

TEST_F(LoginViewTest, StageProgressMapsOntoTheBarWithinItsRange) {
    using K = GameRegistry;
    struct Case {
        std::string_view key;
        float progress;
        float bar;
    };
    // A stage's progress is held to 0..1 and then placed within that stage's part of the bar. The
    // version check owns 0.08 to 0.1: a progress of 1.7 counts as 1 and gives 0.1, and -0.2 counts
    // as 0 and gives 0.08.
    for (const auto& c :
         {Case{K::LoadNotify_Key_GetVersion, 1.7f, 0.1f}, Case{K::LoadNotify_Key_GetVersion, -0.2f, 0.08f},
          Case{K::LoadNotify_Key_GetServerList, 0.1f, 0.005f}, Case{K::LoadNotify_Key_Initial, 0.5f, 0.065f},
          Case{K::LoadNotify_Key_Download, 0.25f, 0.25f}, Case{K::LoadNotify_Key_InitialResMgr, 1, 0.15f},
          Case{K::LoadNotify_Key_LoadHotfix, 0.5f, 0.225f}})
        EXPECT_NEAR(*LoginView::BarPosition(c.key, c.progress), c.bar, 1e-6) << c.key << " " << c.progress;
    // An unknown key has no position at all, which is different from position 0 and lets the view
    // leave the bar alone.
    EXPECT_EQ(LoginView::BarPosition("6.Other", 0.5f), std::nullopt);
}

TEST_F(LoginViewTest, ShowsProgressOnceAControllerExists) {
    server.SetFault(host::test::HttpFault::Stall);  // the flow itself stays quiet
    view->Initial();
    EXPECT_EQ(panel->DesProgress->text, "正在初始化");
    EXPECT_EQ(view->DesVersion->text, "1.4.0");
    // A notification with no listener is lost and not kept for later: the step after it still does
    // not bring the text up.
    Post(GameRegistry::LoadNotify_Key_Download, 0.5f, "early");
    Step();
    EXPECT_NE(panel->DesProgress->text, "early") << "posted before the view listens";

    StartController();
    // The waiting view needs steps to notice the controller and begin to listen; posting before
    // them would be lost like the one above.
    Step(2);
    Post(GameRegistry::LoadNotify_Key_GetVersion, 1.7f, "检测更新");
    EXPECT_FLOAT_EQ(panel->SliderProgress->value(), 0.1f);
    EXPECT_EQ(panel->DesProgress->text, "检测更新");
    Post("6.Other", 0.5f, "unknown");
    // A key without a range leaves the text as it was too, not just the bar, and is reported by a
    // warning.
    EXPECT_EQ(panel->DesProgress->text, "检测更新");
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "no progress range for 6.Other"));
}

TEST_F(LoginViewTest, IsTheRegistrysLoginViewWhileItLives) {
    EXPECT_EQ(LoginView::Instance.value().get(), view);
    // The registry holds the interface and not the class. The cast in the comparison matters
    // because a base's address can differ from that of the whole object.
    ILoginView* registered = GameRegistry::LoginViewInstance.value().get();
    EXPECT_EQ(registered, static_cast<ILoginView*>(view));

    view->Initial();
    // Starts empty, so a callback that never ran is told apart from one that ran with false; an
    // empty optional does not equal false.
    std::optional<bool> answer;
    registered->ShowMessageBox("t", "c", "确定", "取消", [&](bool v) { answer = v; });
    EXPECT_TRUE(BoxShown());
    tips->BtnCancel->onClick.Invoke();
    EXPECT_EQ(answer, false);

    view->OpenAgeTips();
    EXPECT_TRUE(view->AgeTipsView->activeSelf());
    view->CloseAgeTips();
    EXPECT_FALSE(view->AgeTipsView->activeSelf());

    host::Object::DestroyImmediate(&view->sceneObject());
    // The component went with its object, so the pointer must not be used again.
    view = nullptr;
    EXPECT_FALSE(LoginView::Instance.value());
    EXPECT_FALSE(GameRegistry::LoginViewInstance.value());
}

// Runs the table with a new view per row, because a button added for one row would still be there
// for the next. The package is set before the view is built and started, as the notice depends on
// area and channel. Hyphen and underscore spellings of a channel give the same text.
TEST_F(LoginViewTest, FilingNoticeByAreaAndChannel) {
    struct Case {
        const char* area;
        const char* channel;
        const char* text;  // null: left as it was
        bool clickable;
    };
    const std::vector<Case> cases{
        {"cn", "android_pt", "备案号：沪ICP备00000000号-3A", true},
        {"", "android-pt", "备案号：沪ICP备00000000号-3A", true},
        {"cn", "ios-pt", "备案号：沪ICP备00000000号-2A", true},
        {"cn", "ios_pt", "备案号：沪ICP备00000000号-2A", true},
        {"cn", "wx-minigame", "", true},
        {"cn", "douyin", "", true},
        {"en", "android_pt", nullptr, false},
    };
    server.SetFault(host::test::HttpFault::Stall);
    StartController();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + "/" + c.channel);
        SetPackage(c.area, c.channel);
        if (view) host::Object::DestroyImmediate(&view->sceneObject());
        BuildView();
        filing->text = "before";
        view->Initial();
        Step(2);
        // A null text in the table means that the view must not touch the notice, so the marker
        // written before Initial has to survive.
        EXPECT_EQ(filing->text, c.text ? c.text : "before");
        auto* button = filing->sceneObject().GetComponent<host::Button>();
        ASSERT_EQ(button != nullptr, c.clickable);
        // Rows without a button have nothing to click.
        if (!button) continue;
        button->onClick.Invoke();
        EXPECT_EQ(host::Application::openedURLs(), std::vector<std::string>{"https://beian.miit.gov.cn/"});
    }
}

TEST_F(LoginViewTest, AFilingNoticeWithoutTextStillOpensTheLookupAndKeepsOneHandler) {
    server.SetFault(host::test::HttpFault::Stall);
    StartController();
    // Only the text component is destroyed and its object stays. The fixture's pointer is dead
    // from here on, so the object is found again through the view.
    host::Object::DestroyImmediate(filing);
    auto* notice = &view->ViewPanel->transform().Find("DesInfo_BeiAn")->sceneObject();
    auto* existing = notice->AddComponent<host::Button>();
    int stale = 0;
    existing->onClick.AddListener([&] { ++stale; });
    view->Initial();
    Step(2);
    ASSERT_EQ(notice->GetComponent<host::Button>(), existing) << "the button there is reused";
    existing->onClick.Invoke();
    EXPECT_EQ(stale, 0) << "earlier handlers are removed";
    // One click opens one page, so the view has added its handler once.
    EXPECT_EQ(host::Application::openedURLs().size(), 1u);
}

// The consent screen, first of the built-in scenes, hands over to the next.
class LoginPermissionTest : public login_test::LoginFixture {
protected:
    // Consent is registered first and login second, the order in which agreeing moves on. The
    // builder stores the new component on each load of the consent scene, so the pointer is null
    // before the first load and out of date once that scene is left.
    LoginPermissionTest() {
        auto& scenes = host::SceneManager::Current();
        scenes.RegisterBuiltIn("consent", [this](host::Scene&) {
            consent = host::SceneObject::Create("Consent")->AddComponent<LoginPermissionView>();
        });
        scenes.RegisterBuiltIn("login", [](host::Scene&) {});
    }
    std::string Active() { return host::SceneManager::GetActiveScene().name(); }
    LoginPermissionView* consent = nullptr;
};

// The first load stays on the consent screen because no key is stored yet. Agreeing writes 1 and
// moves on, and a later load passes through without a call to Agree.
TEST_F(LoginPermissionTest, AgreeingOnceSkipsTheScreenEverAfter) {
    host::SceneManager::Current().LoadScene("consent");
    Step(2);
    EXPECT_EQ(Active(), "consent");
    consent->Agree();
    EXPECT_EQ(GameStorage::GetInt("PermissionAgree"), 1);
    Step(2);
    EXPECT_EQ(Active(), "login");

    // Only the key's presence counts.
    GameStorage::SetInt("PermissionAgree", 0);
    host::SceneManager::Current().LoadScene("consent");
    // One step more than before, since the consent scene has to load first and then give way to
    // the next.
    Step(3);
    EXPECT_EQ(Active(), "login");
}

// Quit only sets the request, and neither it nor opening a link counts as agreement, so the
// consent scene stays active.
TEST_F(LoginPermissionTest, QuitAndTheLinksAct) {
    host::SceneManager::Current().LoadScene("consent");
    Step(2);
    consent->OpenUrl("https://example.com/privacy");
    EXPECT_EQ(host::Application::openedURLs(), std::vector<std::string>{"https://example.com/privacy"});
    consent->Quit();
    EXPECT_TRUE(host::Application::quitRequested());
    EXPECT_EQ(Active(), "consent");
}

}  // namespace

}  // namespace resident
