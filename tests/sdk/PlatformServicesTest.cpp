/*
 * Drives the platform start with fake adapters and checks which ones the managers create, choose
 * and call. A test registers declared type names under an SDK kind in GameMgr's dictionary, and
 * InitialPlatformServices turns that dictionary into adapters held by the managers, so
 * registration has to come before the start. The fakes write to one shared call log; the fixture
 * supplies the managers and the captured host log. The last test skips the start and posts through
 * the notification helpers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/app/Screen.h"
#include "registry/RegistrationHooks.h"
#include "resources/AudioMgr.h"
#include "sdk/LoginSDK_Kestrel.h"
#include "sdk/PlatformServices.h"
#include "sdk/SdkTestFixture.h"

namespace resident {

namespace {

using host::LogLevel;

// Adapters that record what reached them.
struct Calls {
    // Static because the start creates the adapters from their type names and a test holds no
    // pointer to them. It outlives a single test, so the fixture constructor has to empty it.
    static inline std::vector<std::string> log;
};

// The number makes each instantiation a separate C++ type, so two adapters of one kind can be
// declared side by side. It also ends the reported name: FakeLogin<2> answers login2.
template <int N>
class FakeLogin : public host::Component, public ILoginSDK {
public:
    std::string SDKName() const override { return "login" + std::to_string(N); }
    void Initial(LogOutHandler, ExitGameHandler) override { Calls::log.push_back(SDKName() + ".Initial"); }
    void Login(LoginHandler) override { Calls::log.push_back(SDKName() + ".Login"); }
    // Logs before it throws, so the failing adapter still shows up in the call order. Only number
    // 1 fails, which puts the failure ahead of an adapter that must still be reached.
    void Logout() override {
        Calls::log.push_back(SDKName() + ".Logout");
        if (N == 1) throw std::runtime_error("gone");
    }
    bool HasFloating() override { return true; }
    void ShowFloating() override {}
    void HideFloating() override {}
    void ExitGame() override { Calls::log.push_back(SDKName() + ".ExitGame"); }
    std::string GetChannelId() override { return "ch" + std::to_string(N); }
    void SwitchAccount() override {}
};

template <int N>
class FakePay : public host::Component, public IPaySDK {
public:
    std::string SDKName() const override { return "pay" + std::to_string(N); }
    void Initial(PayHandler) override {}
    void StartPay(const std::string& param) override { Calls::log.push_back(SDKName() + ".StartPay " + param); }
};

template <int N>
class FakeAd : public host::Component, public IAdSDK {
public:
    std::string SDKName() const override { return "ad" + std::to_string(N); }
    void Initial(const SDKInfo&, AdHandler) override {}
    void StartAd(const std::string&) override {}
    void CheckAd(const std::string&, CheckHandler) override {}
};

class PlatformServicesTest : public sdk_test::SdkFixture {
protected:
    // Declaring only makes a name creatable; nothing is started for it until a test registers it
    // under a kind. The channel replaces the android_pt that the base fixture packaged.
    PlatformServicesTest() {
        Calls::log.clear();
        SDKAdapterTypes::Declare<FakeLogin<1>>("FakeLogin1");
        SDKAdapterTypes::Declare<FakeLogin<2>>("FakeLogin2");
        SDKAdapterTypes::Declare<FakePay<1>>("FakePay1");
        SDKAdapterTypes::Declare<FakePay<2>>("FakePay2");
        SDKAdapterTypes::Declare<FakeAd<1>>("FakeAd1");
        SDKAdapterTypes::Declare<FakeAd<2>>("FakeAd2");
        SetChannel("webgl-dev");
    }
    // Returns a set so that neither registration order nor repeats affect the comparison. A kind
    // that is absent gives the same empty set as one without types.
    static std::set<std::string> TypesOf(GameSDKType kind) {
        for (const auto& [k, types] : GameMgr::SDKDic())
            if (k == kind) return {types.begin(), types.end()};
        return {};
    }
};

TEST_F(PlatformServicesTest, AndroidHooksRegisterEachFamilyUnderItsKinds) {
    // Every build carries the start-up hook; the SDK families come with the Android build only.
    EXPECT_EQ(RegistrationHooks::Names(host::RuntimePlatform::LinuxPlayer),
              std::vector<std::string>{"GlobalEnter.Load"});
    EXPECT_EQ(RegistrationHooks::RunAll(host::RuntimePlatform::LinuxPlayer), 1) << "no SDK hook on the desktop";
    EXPECT_EQ(RegistrationHooks::RunAll(host::RuntimePlatform::Android), 6);

    std::vector<GameSDKType> kinds;
    for (const auto& [kind, types] : GameMgr::SDKDic()) kinds.push_back(kind);
    EXPECT_EQ(kinds, (std::vector<GameSDKType>{GameSDKType::Ad, GameSDKType::Login, GameSDKType::Statistic,
                                               GameSDKType::Payment, GameSDKType::WhatTheFuck}));
    EXPECT_EQ(TypesOf(GameSDKType::Login), std::set<std::string>{"QuillonAppSDK_Login"});
    EXPECT_EQ(TypesOf(GameSDKType::Payment), std::set<std::string>{"QuillonAppSDK_Pay"});
    EXPECT_EQ(TypesOf(GameSDKType::Ad), std::set<std::string>{"QuillonAppSDK_AD"});
    EXPECT_EQ(TypesOf(GameSDKType::Statistic),
              (std::set<std::string>{"QuillonAppSDK_Statistic", "QiYuSDK_WTF", "ThinkingStatisticSDK"}));
    EXPECT_EQ(TypesOf(GameSDKType::WhatTheFuck), (std::set<std::string>{"AndroidNativeSDK", "QQGroupSDK"}));

    GameMgr::ResetSDKDic();
    // Five kinds were listed before the reset and four remain, each with an empty type list, so a
    // reset dictionary is not an empty one.
    EXPECT_EQ(GameMgr::SDKDic().size(), 4u);
    for (const auto& [kind, types] : GameMgr::SDKDic()) EXPECT_TRUE(types.empty());
}

TEST_F(PlatformServicesTest, WithoutALoginAdapterTheDefaultOneIsCreatedAndTheRunIsDescribed) {
    auto* audio = root->AddComponent<AudioMgr>();
    GameMgr::AudioMgr = audio;
    PlatformServices::InitialPlatformServices();
    EXPECT_TRUE(audio->root) << "the audio manager started";
    ASSERT_EQ(GameMgr::LoginSDKMgr->SDKCount(), 1);
    // The cast proves which type was created when no login type is registered. The fakes declared
    // in the constructor do not count, since none was registered.
    auto* kestrel = dynamic_cast<LoginSDK_Kestrel*>(GameMgr::LoginSDKMgr->LoginSDK());
    ASSERT_NE(kestrel, nullptr);
    EXPECT_EQ(&kestrel->transform().parent()->sceneObject(), root) << "adapters live under the controller";
    EXPECT_THROW(GameMgr::LoginSDKMgr->Login(nullptr), host::InvalidOperationError);

    EXPECT_EQ(GameMgr::SaveDate["platform"], "android");
    EXPECT_EQ(GameMgr::SaveDate["osVersion"], "");
    EXPECT_EQ(GameMgr::SaveDate["screenWidth"], std::to_string(host::Screen::width()));
    EXPECT_EQ(GameMgr::SaveDate["appVersion"], host::Application::version());
    EXPECT_TRUE(log().Contains(LogLevel::Info, "设备信息， 设备型号="));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[WTFSDK] Start Initial"));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "State(SDK Initial Start)"));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "State(SDK Initial Finished)"));
}

// FakePay1 appears under two kinds and FakeLogin1 twice under the same one; both count as repeats,
// and each gets its own error line. The start then gives up before creating adapters, starting
// audio, describing the run or reading device data.
TEST_F(PlatformServicesTest, ATypeRegisteredTwiceSkipsTheWholeStart) {
    GameMgr::Register(GameSDKType::Payment, "FakePay1");
    GameMgr::Register(GameSDKType::Ad, "FakePay1");
    GameMgr::Register(GameSDKType::Login, "FakeLogin1");
    GameMgr::Register(GameSDKType::Login, "FakeLogin1");
    auto* audio = root->AddComponent<AudioMgr>();
    GameMgr::AudioMgr = audio;
    PlatformServices::InitialPlatformServices();
    EXPECT_FALSE(audio->root) << "no audio start either";

    auto errors = log().lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "[GameMgr] "
              "Type(FakePay1)包含多个不同的sdk类型正常人handle不住，bug满sky飞。放弃fantasy学习QuillonAppSDK进行拆分");
    EXPECT_NE(errors[1].find("Type(FakeLogin1)"), std::string::npos);
    EXPECT_EQ(GameMgr::LoginSDKMgr->SDKCount(), 0);
    EXPECT_TRUE(GameMgr::PaySDKMgr->All.empty());
    EXPECT_FALSE(GameMgr::SaveDate->contains("platform"));
    EXPECT_EQ(DeviceInfo::DeviceModel(), "");
}

TEST_F(PlatformServicesTest, RegistrationsOfNoKindAreSkippedAndAnUnknownKindRaises) {
    GameMgr::Register(GameSDKType::None, "FakePay1");
    GameMgr::Register(GameSDKType::Payment, "FakePay2");
    PlatformServices::InitialPlatformServices();
    ASSERT_EQ(GameMgr::PaySDKMgr->All.size(), 1u);
    EXPECT_EQ(GameMgr::PaySDKMgr->SDKName(), "pay2");

    GameMgr::ResetSDKDic();
    GameMgr::Register(GameSDKType::Login, "FakeLogin1");
    // The value 5 is none of the kinds the start can serve. FakeLogin1 sits under a kind handled
    // earlier, so it already exists when the exception leaves the start.
    GameMgr::Register(static_cast<GameSDKType>(5), "FakeLogin2");
    EXPECT_THROW(PlatformServices::InitialPlatformServices(), std::out_of_range);
    ASSERT_FALSE(GameMgr::LoginSDKMgr->_Sdks.empty());
    EXPECT_EQ(GameMgr::LoginSDKMgr->_Sdks.back()->SDKName(), "login1") << "kinds before the bad one were created";
}

TEST_F(PlatformServicesTest, ManagersChooseAndFanOutByTheirRules) {
    for (const char* type : {"FakeLogin1", "FakeLogin2"}) GameMgr::Register(GameSDKType::Login, type);
    for (const char* type : {"FakePay1", "FakePay2"}) GameMgr::Register(GameSDKType::Payment, type);
    for (const char* type : {"FakeAd1", "FakeAd2"}) GameMgr::Register(GameSDKType::Ad, type);
    PlatformServices::InitialPlatformServices();
    auto& login = *GameMgr::LoginSDKMgr;
    auto& pay = *GameMgr::PaySDKMgr;

    EXPECT_EQ(GameMgr::AdSDKMgr->SDKName(), "ad2") << "the later advertising type wins";
    EXPECT_EQ(login.SDKName(), "login1");
    // Initial goes to both adapters whatever the selection, whereas Login and GetChannelId go to
    // the selected one.
    login.Initial(nullptr, nullptr);
    login.SetSDKName("login2");
    login.Login(nullptr);
    EXPECT_EQ(login.GetChannelId(), "ch2");
    // A name nobody carries leaves the login manager without a selection: Login reaches no
    // adapter, the channel id is empty and HasFloating is false although both fakes would say
    // true.
    login.SetSDKName("x");
    EXPECT_EQ(login.LoginSDK(), nullptr);
    login.Login(nullptr);
    EXPECT_EQ(login.GetChannelId(), "");
    EXPECT_FALSE(login.HasFloating());

    // Logout ignores the selection, which still matches nobody here, and reaches both adapters.
    // The exception text of login1 ends up in an error line.
    login.Logout();
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[LoginSDKMgr][login1] Logout"));
    EXPECT_TRUE(log().Contains(LogLevel::Error, "[LoginSDKMgr][login1] Logout : gone"));
    EXPECT_EQ(Calls::log, (std::vector<std::string>{"login1.Initial", "login2.Initial", "login2.Login", "login1.Logout",
                                                    "login2.Logout"}))
        << "a failing logout does not stop the others";

    // Payment treats an unknown name differently from login: it reports an error and falls back to
    // the first adapter, with the current name left unset.
    pay.SetSDKName("x");
    EXPECT_TRUE(log().Contains(LogLevel::Error, "[PaySDKMgr] 没有找到SDK(x)，切换到默认支付SDK : pay1"));
    EXPECT_FALSE(pay.CurrentSDKName().has_value());
    pay.SetSDKName("pay2");
    pay.StartPay("order");
    EXPECT_EQ(Calls::log.back(), "pay2.StartPay order");
}

TEST_F(PlatformServicesTest, NotificationBridgeOfTheUtilitySdks) {
    auto responses = Record("QQGroupSDK_Response");
    auto errors = Record("SDK_Error");

    auto table = NotifyTable::Make({{"key", std::string("own")}});
    // The second argument becomes the table's key entry only where the table has none: own is kept
    // and a warning logged, while the empty table receives join.
    PlatformServices::SDK_PostNCResponse("QQGroupSDK", "join", table);
    PlatformServices::SDK_PostNCResponse("QQGroupSDK", "join", NotifyTable::Make());
    ASSERT_EQ(responses->size(), 2u);
    EXPECT_EQ(responses->at(0)->Get<std::string>("key"), "own");
    EXPECT_EQ(responses->at(1)->Get<std::string>("key"), "join");
    EXPECT_TRUE(
        log().Contains(LogLevel::Warning, "[SDK_PostNCResponse] sdkName: QQGroupSDK 已包含key: join，不会覆盖这个key"));

    // Here the arguments win: the old sdk entry becomes X, event is added, and the unrelated msg
    // entry passes through.
    PlatformServices::PostSDKError("X", "E",
                                   NotifyTable::Make({{"sdk", std::string("old")}, {"msg", std::string("m")}}));
    ASSERT_EQ(errors->size(), 1u);
    EXPECT_EQ(errors->at(0)->Get<std::string>("sdk"), "X");
    EXPECT_EQ(errors->at(0)->Get<std::string>("event"), "E");
    EXPECT_EQ(errors->at(0)->Get<std::string>("msg"), "m");

    std::vector<std::string> keys;
    auto* view = host::SceneObject::Create("View");
    // The subscription hands the key entry to the handler as its first argument. A post without a
    // table still calls the handler, with an empty key.
    PlatformServices::SDK_AddNC(view, "Chat", [&](const std::string& key, Notify&) { keys.push_back(key); });
    nc->Post("Chat", NotifyTable::Make({{"key", std::string("open")}}));
    nc->Post("Chat");
    EXPECT_EQ(keys, (std::vector<std::string>{"open", ""}));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[Chat] Receive Notification : open"));
}

}  // namespace

}  // namespace resident
