/*
 * Drives the SDK listener against a simulated Android activity. Requests go out as Java calls, and
 * answers come back under a callback name such as loginCb, reaching the stored callback by the
 * time a step has run. Floating events go to a list of subscribers instead of a single callback.
 * The test windows answer through the same stored callbacks without the activity, so a login or
 * pay request has to be made before a window is used.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sdk/ParapetSDKApp.h"
#include "sdk/SdkTestFixture.h"

namespace resident {

namespace {

using host::LogLevel;
using host::android::SimulatedAndroid;
using PTSDKApp::ParapetSDKApp;

class ParapetSDKAppTest : public sdk_test::SdkFixture {
protected:
    // Prepared answers are removed so that callbacks receive just what a test sends itself.
    ParapetSDKAppTest() { android->settings().answers.clear(); }
};

TEST_F(ParapetSDKAppTest, TheListenerLivesOnItsOwnPersistentObject) {
    ParapetSDKApp* app = ParapetSDKApp::getInstance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->sceneObject().name(), "___PTDontDestroyObj___");
    EXPECT_EQ(app->sceneObject().scene(), &engine().scenes().persistentScene());
    EXPECT_EQ(ParapetSDKApp::getInstance(), app);
    // The numbers fit a 1920 by 1080 screen: the width is 1920 / 2 = 960 and the height 1080 / 3 =
    // 360, which leaves margins of (1920 - 960) / 2 = 480 and (1080 - 360) / 2 = 360.
    EXPECT_EQ(app->windowRect, (host::Rect{480, 360, 960, 360})) << "centred, half the width, a third of the height";
}

TEST_F(ParapetSDKAppTest, AnExistingListenerElsewhereIsUsed) {
    auto* existing = host::SceneObject::Create("SomewhereElse")->AddComponent<ParapetSDKApp>();
    EXPECT_EQ(ParapetSDKApp::getInstance(), existing);
    EXPECT_EQ(host::SceneObject::Find("___PTDontDestroyObj___"), nullptr);

    // init registers the name of the object that carries the component, so the listener need not
    // sit on the default object.
    existing->init(nullptr);
    EXPECT_EQ(activity().listenerName(), "SomewhereElse");
    EXPECT_TRUE(log().Contains(LogLevel::Info, "ParapetImp - init(): listener=SomewhereElse"));
}

TEST_F(ParapetSDKAppTest, RequestsAreLoggedAndPassedWithTheirJavaTypes) {
    auto* app = ParapetSDKApp::getInstance();
    app->pay("wx", 600, "Gems", "g60", "e|g60", "{}", nullptr);
    app->openCustomerService(7, 8, 600, 100, "d");
    EXPECT_TRUE(log().Contains(LogLevel::Info,
                               "ParapetImp - Pay(): payType=wx,payMoney=600,productName=Gems,productId=g60,extra=e|g60,"
                               "gameUserInfoJson={}"));
    // Arguments count from 0, so index 1 is payMoney, which has to arrive as a Java int. Index 2
    // of the other call is its third argument, 600, read as a long.
    EXPECT_EQ(android->CallsTo(SimulatedAndroid::kActivityClass, "SDK_Pay").at(0).args[1].type(),
              host::android::JavaType::Int);
    EXPECT_EQ(android->CallsTo(SimulatedAndroid::kActivityClass, "openCustomerService").at(0).args[2].AsLong(), 600);
    EXPECT_EQ(app->getGameId(), "1");
}

TEST_F(ParapetSDKAppTest, OneAnswerGoesOnlyToTheNewestRequestsCallback) {
    auto* app = ParapetSDKApp::getInstance();
    app->init(nullptr);
    std::vector<std::string> first, second;
    app->login([&](const std::string& t) { first.push_back(t); });
    app->login([&](const std::string& t) { second.push_back(t); });
    // The second login has replaced the stored callback, so this single answer must land in
    // "second" and leave "first" empty.
    activity().Answer("loginCb", "answer");
    Step();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"answer"});

    activity().Answer("loginCb", "again");
    Step();
    EXPECT_EQ(second.size(), 2u) << "the callback stays for later answers";
}

TEST_F(ParapetSDKAppTest, WithoutAnActivityRequestsAreDroppedWithAnError) {
    android->settings().hasActivity = false;
    // An init answer is prepared on purpose: a count of zero then comes from the missing activity,
    // not from a simulation with nothing to say.
    android->settings().answers["initCb"] = R"({"code":0})";
    auto* app = ParapetSDKApp::getInstance();
    int answers = 0;
    app->init([&](const std::string&) { ++answers; });
    app->login(nullptr);
    Step(3);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "setListener error, current activity is null"));
    EXPECT_TRUE(log().Contains(LogLevel::Error, "login error, current activity is null"));
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(app->getChannelId(), "");
}

TEST_F(ParapetSDKAppTest, TestWindowsAnswerLikeThePublisher) {
    auto* app = ParapetSDKApp::getInstance();
    std::vector<std::string> logins, pays;
    // These two requests store the callbacks that the test windows use further down.
    app->login([&](const std::string& t) { logins.push_back(t); });
    app->pay("wx", 100, "G", "g", "e", "{}", [&](const std::string& t) { pays.push_back(t); });

    app->showLoginPopup = true;
    app->showPayPopup = true;
    EXPECT_EQ(app->ActiveTestWindow(), ParapetSDKApp::TestWindow::Login) << "the login window wins";
    // inputText is still empty, so the attempt is refused with a log entry and no answer goes out;
    // the same call works once a name is set.
    app->LoginWindowLogin();
    EXPECT_TRUE(log().Contains(LogLevel::Info, "账号不能为空"));
    EXPECT_TRUE(logins.empty());
    app->inputText = "tester01";
    app->LoginWindowLogin();
    // Login and cancel are both called directly, so "logins" holds one success followed by one
    // cancel.
    app->LoginWindowCancel();
    ASSERT_EQ(logins.size(), 2u);
    auto ok = nlohmann::json::parse(logins[0]);
    EXPECT_EQ(ok["code"], 0);
    EXPECT_EQ(ok["data"]["ptOpenId"], "tester01");
    // Both sides are parsed, so key order and spacing in the answer do not matter.
    EXPECT_EQ(nlohmann::json::parse(logins[1]), nlohmann::json::parse(R"({"code":1,"message":"cancel","data":""})"));
    EXPECT_EQ(host::Preferences::GetString("PTOpenId"), "tester01");
    EXPECT_FALSE(app->showLoginPopup);
    // The pay window was requested all along and comes up once the login window is closed.
    EXPECT_EQ(app->ActiveTestWindow(), ParapetSDKApp::TestWindow::Pay);
    EXPECT_FALSE(log().Contains("tester01")) << "the account is the login token";

    app->PayWindowSuccess();
    app->PayWindowFail();
    EXPECT_EQ(app->ActiveTestWindow(), ParapetSDKApp::TestWindow::None);
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(pays[0])["code"], 0);
    EXPECT_EQ(nlohmann::json::parse(pays[1])["message"], "cancel");
}

TEST_F(ParapetSDKAppTest, FloatingEventsReachEverySubscriberUntilRemoved) {
    auto* app = ParapetSDKApp::getInstance();
    app->init(nullptr);
    std::vector<std::string> seen;
    // Add returns the token that Remove needs. The second subscriber stays to the end, so its
    // token is not kept.
    auto a = app->onFloatLogoutEvent.Add([&](const std::string& t) { seen.push_back("a" + t); });
    app->onFloatLogoutEvent.Add([&](const std::string& t) { seen.push_back("b" + t); });
    activity().RaiseFloatLogout("1");
    Step();
    app->onFloatLogoutEvent.Remove(a);
    activity().RaiseFloatLogout("2");
    Step();
    // Event 1 reaches both subscribers in the order they were added; after the removal event 2
    // reaches only the second, which gives a1, b1, b2.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "b2"}));
}

}  // namespace

}  // namespace resident
