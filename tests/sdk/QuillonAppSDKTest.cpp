/*
 * Exercises the publisher's login, payment, advert and statistics adapters against a simulated
 * Java activity. A test calls an adapter, reads the recorded Java requests, queues a JSON answer
 * with Answer and calls Step to have it delivered to the adapter's callback. The constructor has
 * already taken the platform through its start and the initialisation answer, so each test begins
 * with a ready publisher. Answers carry a code in which 0 stands for success.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/app/Application.h"
#include "sdk/ParapetSDKApp.h"
#include "sdk/PlatformServices.h"
#include "sdk/QuillonAppSDK_AD.h"
#include "sdk/QuillonAppSDK_Login.h"
#include "sdk/QuillonAppSDK_Pay.h"
#include "sdk/QuillonAppSDK_Statistic.h"
#include "sdk/SdkTestFixture.h"

namespace resident {

namespace {

using host::LogLevel;
using host::android::SimulatedAndroid;

// The publisher family created by the platform start and initialised; the
// publisher answers only what a test tells it to, when it tells it.
class QuillonAppSDKTest : public sdk_test::SdkFixture {
protected:
    // Order matters: the scripted answers go first so that the requests below stay open until a
    // test answers them, Main registers the family before the start reads the registrations, and
    // Step delivers the initialisation answer, which is not among those erased.
    QuillonAppSDKTest() {
        for (const char* answer : {"loginCb", "payCb", "showAdCb", "logoutCb", "exitCb", "checkSensitiveWordCb"})
            android->settings().answers.erase(answer);
        QuillonAppSDK::Main();
        PlatformServices::InitialPlatformServices();
        Step();
        login = QuillonAppSDK::LoginSDK();
        pay = QuillonAppSDK::PaymentSDK();
        ad = QuillonAppSDK::ADSDK();
        statistic = QuillonAppSDK::StatisticSDK();
    }
    std::vector<host::android::JavaCall> Requests(const char* method) {
        return android->CallsTo(SimulatedAndroid::kActivityClass, method);
    }
    // Everything but name and VIP level is fixed, so a difference between two reports can come
    // from those two fields only.
    static SDKInfo Role(const std::string& name, const std::string& vip) {
        return {{"roleId", "r1"},          {"roleName", name}, {"roleLevel", "3"},
                {"roleCreateTime", "100"}, {"serverId", "s1"}, {"serverName", "One"},
                {"vipLevel", vip},         {"balance", "0"},   {"partyName", "P"}};
    }

    // Looked up at the end of the constructor and not owned here. Only the first test checks them
    // for null; the others rely on the start having created all four.
    QuillonAppSDK_Login* login = nullptr;
    QuillonAppSDK_Pay* pay = nullptr;
    QuillonAppSDK_AD* ad = nullptr;
    QuillonAppSDK_Statistic* statistic = nullptr;
};

TEST_F(QuillonAppSDKTest, FacesAreFoundThroughTheManagersAndInitialiseOnce) {
    ASSERT_NE(login, nullptr);
    ASSERT_NE(pay, nullptr);
    ASSERT_NE(ad, nullptr);
    ASSERT_NE(statistic, nullptr);
    EXPECT_EQ(statistic->sceneObject().name(), "QuillonAppSDK_Statistic");
    login->Initial(nullptr, nullptr);
    pay->Initial(nullptr);
    EXPECT_EQ(login->sceneObject().name(), "QuillonAppSDK_Login");
    EXPECT_EQ(Requests("setListenerObjectName").size(), 1u) << "one publisher initialisation for every face";
}

TEST_F(QuillonAppSDKTest, LateLoginAnswersGoToTheNewestCallback) {
    std::vector<std::string> first, second;
    login->Login([&](const LoginCallBackData& d) { first.push_back(d.UID); });
    login->Login([&](const LoginCallBackData& d) { second.push_back(d.UID); });
    // Both requests go out, yet only the newest callback is kept, so the one answer is delivered
    // to the second caller alone.
    EXPECT_EQ(Requests("SDK_Login").size(), 2u);
    EXPECT_EQ(Requests("SDK_Login")[0].args[0].AsString(), "DEFAULT");

    activity().Answer("loginCb", R"({"code":0,"message":"ok","data":{"ptOpenId":"open-5"}})");
    Step();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"open-5"});
}

TEST_F(QuillonAppSDKTest, LoginFailuresReachTheGameAsFail) {
    std::vector<LoginCallBackData> results;
    login->Login([&](const LoginCallBackData& d) { results.push_back(d); });
    // Two ways to fail: a non-zero code, even with an open id in the data, and a zero code whose
    // data lacks the id. Either way the UID handed to the game is empty.
    activity().Answer("loginCb", R"({"code":5,"message":"cancelled","data":{"ptOpenId":"open-refused"}})");
    activity().Answer("loginCb", R"({"code":0,"message":"ok","data":{}})");
    Step();
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) {
        EXPECT_EQ(result.State, LoginState::Fail);
        EXPECT_EQ(result.UID, "");
        EXPECT_EQ(result.SDKName, "QuillonAppSDK");
    }
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[QuillonAppSDK] 登录失败 ： fail|"));
    EXPECT_FALSE(log().Contains("open-refused")) << "a refusal carrying an open id does not log it";
}

TEST_F(QuillonAppSDKTest, PaymentSendsCentsAndTheProductWithTheExtra) {
    std::vector<PayCallBackData> results;
    pay->Initial([&](const PayCallBackData& d) { results.push_back(d); });
    // Six fields separated by bars. The last one keeps its own bar, as in u|1, so splitting ends
    // at the fifth separator. The price 6 becomes 600 cents, and the product id is appended to the
    // extra, giving ext|gem_60.
    pay->StartPay(R"(wx|6|Gems|gem_60|ext|{"uid":"u|1"})");
    auto requests = Requests("SDK_Pay");
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> args;
    for (const auto& arg : requests[0].args) args.push_back(arg.Describe());
    EXPECT_EQ(args, (std::vector<std::string>{"\"wx\"", "600", "\"Gems\"", "\"gem_60\"", "\"ext|gem_60\"",
                                              R"("{"uid":"u|1"}")"}));

    activity().Answer("payCb", R"({"code":0,"message":"paid","data":""})");
    activity().Answer("payCb", R"({"code":2,"message":"no","data":""})");
    Step();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].State, PayCallbackState::PaySuccess);
    EXPECT_EQ(results[0].Params, R"(success|{"code":0,"message":"paid","data":""})");
    EXPECT_EQ(results[1].State, PayCallbackState::PayFailure);
    EXPECT_EQ(results[1].Params, "");

    // Blanks and a plus sign are accepted, so this is 7 and becomes 700 cents. Fractions, negative
    // amounts and missing fields raise; 99999999 would need 9999999900 cents, beyond the
    // 2147483647 that a 32-bit int can hold.
    pay->StartPay("wx| +7 |G|g|e|{}");
    EXPECT_EQ(Requests("SDK_Pay").back().args[1].AsInt(), 700);
    EXPECT_THROW(pay->StartPay("wx|6.5|G|g|e|{}"), host::ArgumentError);
    EXPECT_THROW(pay->StartPay("wx|-6|G|g|e|{}"), host::ArgumentError);
    EXPECT_THROW(pay->StartPay("wx|99999999|G|g|e|{}"), host::ArgumentError) << "too many cents for the publisher";
    EXPECT_THROW(pay->StartPay("wx|6"), host::ArgumentError);
}

TEST_F(QuillonAppSDKTest, AdvertTicketsAreRationedAndComeBackWithTheReward) {
    std::vector<std::string> tickets;
    auto check = [&] { ad->CheckAd("pos", [&](const std::string& t) { tickets.push_back(t); }); };
    std::vector<AdCallBackData> rewards;
    ad->Initial({}, [&](const AdCallBackData& d) { rewards.push_back(d); });

    // Game time advances at most a third of a second a frame.
    check();
    // Thirty steps of 0.1 make 3 seconds, too soon for another ticket; 25 more make 5.5 seconds
    // since the first, and a new one is issued. The refused request in between does not restart
    // the wait, as the 2.5 seconds after it are fewer than the 3 already refused.
    Step(30, 0.1);
    check();
    Step(25, 0.1);
    check();
    ASSERT_EQ(tickets.size(), 3u);
    EXPECT_EQ(tickets[0].size(), 36u);
    EXPECT_EQ(tickets[1], "");
    EXPECT_EQ(tickets[2].size(), 36u);
    EXPECT_NE(tickets[2], tickets[0]);

    ad->StartAd("pos-9");
    auto shows = Requests("showAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].args[0].AsString(), "rewardAD");
    EXPECT_EQ(shows[0].args[1].AsString(), "pos-9");
    // Code 1 yields no reward and keeps the ticket; the success after it pays out with the newest
    // ticket, which is then cleared.
    activity().Answer("showAdCb", R"({"code":1,"message":"closed","data":""})");
    activity().Answer("showAdCb", R"({"code":0,"message":"done","data":""})");
    Step();
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_TRUE(rewards[0].IsSuccess);
    EXPECT_EQ(rewards[0].Params, tickets[2]);
    EXPECT_EQ(ad->_lastAdGuid, "");
}

TEST_F(QuillonAppSDKTest, RoleReportsChooseTheirKindAndSendTheRole) {
    statistic->EnterGame(Role("Ann", "1"));
    // Each report is compared with the role stored by the one before. Bob differs in name and VIP
    // level, and the VIP level takes precedence; Cid differs in name alone; the repeat differs in
    // nothing and falls through to levelUp.
    statistic->UploadRoleInfo(Role("Bob", "2"));
    statistic->UploadRoleInfo(Role("Cid", "2"));
    statistic->UploadRoleInfo(Role("Cid", "2"));
    statistic->CreateRole(Role("Cid", "2"));
    // Missing fields raise before anything is sent or stored: the login requests stay at one and
    // the stored name stays Cid.
    EXPECT_THROW(statistic->EnterGame({{"roleId", "x"}}), std::out_of_range);

    auto enter = Requests("SDK_GameRoleLogin");
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(enter[0].args[0].AsString(),
              R"({"roleId":"r1","roleName":"Ann","userLevel":"3","roleCTime":"100","gameServerId":"s1",)"
              R"("gameServerName":"One","vipLevel":"1","balance":"0","partyName":"P"})");
    std::vector<std::string> kinds;
    for (const auto& call : Requests("SDK_SubmitExtendData")) kinds.push_back(call.args[0].AsString());
    EXPECT_EQ(kinds, (std::vector<std::string>{"vipLevelUp", "roleNameChange", "levelUp", "createRole"}));
    EXPECT_EQ(QuillonAppSDK::RoleInfo->roleName, "Cid") << "a refused report leaves the role as it was";
}

TEST_F(QuillonAppSDKTest, BannedWordAnswersDecideTheWord) {
    struct Case {
        const char* answer;
        const char* result;
        const char* logged;
    };
    // The word comes back only for a 0, as number or string, inside an object or a string holding
    // one. The other shapes give an empty result, so an unreadable answer blocks the word. A data
    // string of 7 parses but is no object, a format error, whereas {broken does not parse at all.
    const Case cases[] = {
        {R"({"code":0,"data":{"hasSensitiveWord":0}})", "hello", nullptr},
        {R"({"code":0,"data":{"hasSensitiveWord":"0"}})", "hello", nullptr},
        {R"({"code":0,"data":"{\"hasSensitiveWord\":\"0\"}"})", "hello", nullptr},
        {R"({"code":0,"data":{"hasSensitiveWord":1}})", "", "有敏感词"},
        {R"({"code":0,"data":{"hasSensitiveWord":"1"}})", "", "有敏感词"},
        {R"({"code":1,"data":{"hasSensitiveWord":0}})", "", "敏感词检测失败：code 缺失、类型错误或非 0"},
        {R"({"code":"0","data":{"hasSensitiveWord":0}})", "", "敏感词检测失败：code 缺失、类型错误或非 0"},
        {R"({"data":{"hasSensitiveWord":0}})", "", "敏感词检测失败：code 缺失、类型错误或非 0"},
        {R"([1,2])", "", "敏感词检测失败：code 缺失、类型错误或非 0"},
        {R"({"code":0,"data":null})", "", "敏感词检测失败：data 缺失或为空"},
        {R"({"code":0,"data":{"other":1}})", "", "敏感词检测失败：data 格式错误或 hasSensitiveWord 缺失"},
        {R"({"code":0,"data":"7"})", "", "敏感词检测失败：data 格式错误或 hasSensitiveWord 缺失"},
        {R"({"code":0,"data":{"hasSensitiveWord":true}})", "", "敏感词检测失败：hasSensitiveWord 类型或取值异常"},
        {R"({"code":0,"data":{"hasSensitiveWord":2}})", "", "敏感词检测失败：hasSensitiveWord 类型或取值异常"},
        {R"(not json)", "", "敏感词检测回调解析失败："},
        {R"({"code":0,"data":"{broken"})", "", "敏感词检测回调解析失败："},
    };
    for (const auto& c : cases) {
        // Cleared for each case, since several share a message and an earlier line would satisfy
        // the check.
        log().Clear();
        EXPECT_EQ(QuillonAppSDK_Statistic::DecideSensitiveWord("hello", c.answer), c.result) << c.answer;
        if (c.logged) {
            EXPECT_TRUE(log().Contains(c.logged)) << c.answer;
        }
    }

    std::vector<std::string> results;
    statistic->CheckSensitiveWord("hi", [&](const std::string& r) { results.push_back(r); });
    EXPECT_EQ(Requests("checkSensitiveWord").at(0).args[0].AsString(), "hi");
    activity().Answer("checkSensitiveWordCb", R"({"code":0,"data":{"hasSensitiveWord":0}})");
    Step();
    EXPECT_EQ(results, std::vector<std::string>{"hi"});
}

TEST_F(QuillonAppSDKTest, LogoutExitAndFloatingEvents) {
    int loggedOut = 0;
    login->Initial([&] { ++loggedOut; }, nullptr);
    login->Logout();
    // A refused logout still runs the game's callback; the non-zero code only adds the warning.
    activity().Answer("logoutCb", R"({"code":3,"message":"x","data":""})");
    Step();
    EXPECT_EQ(loggedOut, 1);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[QuillonAppSDK] 登出失败 ： "));

    auto floats = Record("floatLogoutCb");
    activity().RaiseFloatLogout("{}");
    activity().RaiseFloatAccountChange("{}");
    Step();
    EXPECT_EQ(floats->size(), 2u);

    login->ExitGame();
    // Exit depends on the code, unlike logout: 1 leaves the game running, and the later 0 requests
    // the quit.
    activity().Answer("exitCb", R"({"code":1,"message":"stay","data":""})");
    Step();
    EXPECT_FALSE(host::Application::quitRequested());
    activity().Answer("exitCb", R"({"code":0,"message":"bye","data":""})");
    Step();
    EXPECT_TRUE(host::Application::quitRequested());
    EXPECT_EQ(login->GetChannelId(), "1001");
}

}  // namespace

}  // namespace resident
