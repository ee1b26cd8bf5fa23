/*
 * Starts the platform with the real Android hooks and adapters on a simulated Java side, and
 * checks what waits for the publisher's initialisation answer. StartPlatform registers and then
 * starts; the publisher's answers arrive only when a test advances frames with Step, so state can
 * be examined on both sides of the answer. Recorders have to be in place before the start, since
 * Record sees later posts only.
 */
#include <gtest/gtest.h>

#include "host/analytics/AnalyticsSdk.h"
#include "registry/RegistrationHooks.h"
#include "sdk/PlatformServices.h"
#include "sdk/QiYuSDK_WTF.h"
#include "sdk/QuillonAppSDK_Login.h"
#include "sdk/SdkTestFixture.h"

namespace resident {

namespace {

using host::LogLevel;
using host::android::JavaCall;

// The Android build started on the publisher's channel: every hook registered,
// the platform services started, the publisher answering from the settings.
class PublisherStartTest : public sdk_test::SdkFixture {
protected:
    void StartPlatform() {
        RegistrationHooks::RunAll(host::RuntimePlatform::Android);
        PlatformServices::InitialPlatformServices();
    }
    // Flattens the arguments of all matching calls into one list, so a second call with arguments
    // would lengthen it and fail an exact comparison. Describe quotes strings and marks a long
    // with L, which makes the argument type part of the check.
    std::vector<std::string> Answered(const char* owner, const char* method) {
        std::vector<std::string> texts;
        for (const JavaCall& call : android->CallsTo(owner, method))
            for (const auto& arg : call.args) texts.push_back(arg.Describe());
        return texts;
    }
    host::analytics::AnalyticsSdk& analytics() { return host::analytics::AnalyticsSdk::Default(); }
};

TEST_F(PublisherStartTest, OnlyThePublisherStartsUntilItsInitialisationAnswers) {
    auto initCallbacks = Record("QuillonInitCallback");
    StartPlatform();

    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[StatisticSDK] Start Initial --- android_pt"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[StatisticSDK] Start LoadedCLR --- False"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[StatisticSDK] Start Initial : QuillonAppSDK"));
    // With LoadedCLR false the start is deferred: the publisher's adapter goes first and the
    // analytics adapter is held back until the initialisation has been answered.
    EXPECT_FALSE(log().Contains(LogLevel::Warning, "[StatisticSDK] Start Initial : ThinkingSDK"));
    EXPECT_FALSE(analytics().isInitialized());
    // The publisher was told whom to answer; the answer comes in a later frame.
    ASSERT_EQ(android->CallsTo(host::android::SimulatedAndroid::kActivityClass, "setListenerObjectName").size(), 1u);
    EXPECT_EQ(activity().listenerName(), "___PTDontDestroyObj___");
    EXPECT_TRUE(initCallbacks->empty());
}

TEST_F(PublisherStartTest, InitialisationAnswerStartsAnalyticsAndCustomerService) {
    auto initCallbacks = Record("QuillonInitCallback");
    auto distinctIds = Record("ThinkingDataSetDistinctId");
    auto qiyu = Record("QiYuSDK");
    StartPlatform();
    Step();

    EXPECT_EQ(GameMgr::SaveDate["loginSDKInitSucceed"], "true");
    EXPECT_FALSE(GameMgr::SaveDate->contains("loginSDKInitFailed"));
    ASSERT_EQ(initCallbacks->size(), 1u);
    EXPECT_EQ(initCallbacks->at(0)->Get<std::string>("distinctId"), "sim-distinct-0001");
    EXPECT_EQ(GameMgr::SDKChannelId, "1001");

    // The analytics adapter started and follows the publisher's distinct id.
    ASSERT_TRUE(analytics().isInitialized());
    // Exactly one post: the id from the answer is announced once, and analytics and the saved data
    // both end up with it.
    ASSERT_EQ(distinctIds->size(), 1u);
    EXPECT_EQ(analytics().GetDistinctId(), "sim-distinct-0001");
    EXPECT_EQ(GameMgr::SaveDate["ThinkingData_DistinctId"], "sim-distinct-0001");

    // The customer-service adapter started and received its start request.
    ASSERT_EQ(qiyu->size(), 1u);
    EXPECT_EQ(qiyu->at(0)->Get<std::string>("event"), "QiYuInit");
    EXPECT_EQ(qiyu->at(0)->Get<std::int64_t>("workSheetId"), 4938441);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "QiYuSDK OnNotify - QiYuInit"));
    EXPECT_EQ(Answered("xyz.kestrel.sdk.QiYuSDK", "Init"),
              (std::vector<std::string>{"\"4c7a1e90b3d25f68e0a9c4b71d3f2e56\"", "4938441L"}));

    // None of the account settings reaches the log.
    for (const auto& entry : log().entries()) {
        EXPECT_EQ(entry.text.find("4c7a1e90b3d25f68e0a9c4b71d3f2e56"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("6d0b93f1a7c24e58b1f06a3d9e7c2b40"), std::string::npos) << entry.text;
    }
}

TEST_F(PublisherStartTest, AccountSettingsComeFromThePackagedFile) {
    SdkSettings settings;
    settings.QiYuAppKey = "0123456789abcdef0123456789abcdef";
    settings.QiYuWorkSheetId = 77;
    // The settings are replaced before the start, because the adapter passes them on once it is
    // started: 77 turns up as 77L in the Java call.
    SdkSettings::Set(settings);
    StartPlatform();
    Step();
    EXPECT_EQ(Answered("xyz.kestrel.sdk.QiYuSDK", "Init"),
              (std::vector<std::string>{"\"0123456789abcdef0123456789abcdef\"", "77L"}));
}

class FailingInitialisationTest : public PublisherStartTest {
protected:
    // Runs after the base constructor has installed the Java side and before a test calls
    // StartPlatform, so the refusal with code 1 is already the scripted answer when the publisher
    // is asked.
    FailingInitialisationTest() {
        android->settings().answers["initCb"] = R"({"code":1,"message":"network","data":null})";
    }
};

TEST_F(FailingInitialisationTest, KeepsLoginPendingAndAnalyticsStopped) {
    auto initCallbacks = Record("QuillonInitCallback");
    StartPlatform();
    Step();

    EXPECT_EQ(GameMgr::SaveDate["loginSDKInitFailed"], "true");
    EXPECT_TRUE(initCallbacks->empty());
    EXPECT_EQ(GameMgr::SDKChannelId, "1001") << "the channel id is read after a failure too";
    EXPECT_FALSE(analytics().isInitialized());

    auto* login = QuillonAppSDK::LoginSDK();
    ASSERT_NE(login, nullptr);
    int answers = 0;
    // A login requested after a failed initialisation is kept, not refused: 120 steps later
    // nothing has gone to Java, the callback has not run and one login is still pending.
    login->Login([&](const LoginCallBackData&) { ++answers; });
    Step(120);
    EXPECT_TRUE(android->CallsTo(host::android::SimulatedAndroid::kActivityClass, "SDK_Login").empty());
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(login->pendingLogins(), 1);
}

TEST_F(PublisherStartTest, PendingLoginGoesOutOnceTheInitialisationSucceeds) {
    // Without a scripted answer the initialisation stays open until the test answers it by hand,
    // so the login below has to wait.
    android->settings().answers.erase("initCb");
    StartPlatform();
    auto* login = QuillonAppSDK::LoginSDK();
    ASSERT_NE(login, nullptr);
    std::vector<LoginCallBackData> results;
    login->Login([&](const LoginCallBackData& data) { results.push_back(data); });
    Step(10);
    EXPECT_TRUE(android->CallsTo(host::android::SimulatedAndroid::kActivityClass, "SDK_Login").empty());

    // This answer releases the waiting login, whose own reply still comes from the script; the
    // three steps leave room for both.
    activity().Answer("initCb", R"({"code":0,"message":"ok","data":{"distinctId":"d-7"}})");
    Step(3);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].State, LoginState::Success);
    EXPECT_EQ(results[0].UID, "sim-open-id-0001");
    EXPECT_EQ(results[0].Account, "sim-open-id-0001");
    EXPECT_EQ(results[0].Token, "sim-open-id-0001");
    EXPECT_EQ(results[0].SDKName, "QuillonAppSDK");
    EXPECT_FALSE(log().Contains("sim-open-id-0001")) << "the open id is the login token";
}

TEST_F(PublisherStartTest, MainLogicAlreadyLoadedStartsEveryAdapterAtOnce) {
    // Has to be set before the start, which depends on it to choose between starting everything
    // and deferring. No Step follows: the adapters start inside the call itself, without waiting
    // for the publisher's answer.
    GameMgr::LoadedCLR = true;
    auto qiyu = Record("QiYuSDK");
    StartPlatform();
    EXPECT_TRUE(analytics().isInitialized());
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[StatisticSDK] Start Initial : QuillonAppSDK"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "QiYuSDK Initial"));
    EXPECT_TRUE(qiyu->empty()) << "off the deferred start the game logic sends QiYuInit itself";
}

}  // namespace

}  // namespace resident
