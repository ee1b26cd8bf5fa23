/*
 * Runs five SDK adapters against a simulated Android and the event bus, and checks what leaves
 * each of them. A test creates one adapter, starts it where needed, then calls it directly or
 * posts a table under the adapter's event name, with the "event" entry picking the request.
 * Results are read from the recorded Java calls, the log, the callbacks or the "SDK_Error" event.
 * Simulated answers and failures are set before the call they are meant to affect.
 */
#include <gtest/gtest.h>

#include "host/text/Strings.h"
#include "sdk/AndroidNativeSDK.h"
#include "sdk/LoginSDK_Guest.h"
#include "sdk/LoginSDK_Kestrel.h"
#include "sdk/QQGroupSDK.h"
#include "sdk/QiYuSDK_WTF.h"
#include "sdk/SdkTestFixture.h"

namespace resident {

namespace {

using host::LogLevel;

class SmallAdaptersTest : public sdk_test::SdkFixture {
protected:
    // Does not call Initial, so a test can still arrange failures or preferences before the
    // adapter starts.
    template <class T>
    T& Create() {
        auto* sdk = host::SceneObject::Create("sdk", &root->transform())->AddComponent<T>();
        return *sdk;
    }
    // Joins the arguments of all matching calls into one flat list, so comparing the whole list
    // also shows that no further call added arguments. Describe puts text in quotes and leaves
    // numbers and null bare, which keeps "3" and 3 apart.
    std::vector<std::string> ArgsOf(const char* owner, const char* method) {
        std::vector<std::string> args;
        for (const auto& call : android->CallsTo(owner, method))
            for (const auto& arg : call.args) args.push_back(arg.Describe());
        return args;
    }
};

TEST_F(SmallAdaptersTest, GuestKeepsItsIdentityAcrossRuns) {
    auto& guest = Create<LoginSDK_Guest>();
    std::vector<LoginCallBackData> logins;
    // The callback has run by the time Login returns; no Step is needed before the size is
    // checked.
    guest.Login([&](const LoginCallBackData& d) { logins.push_back(d); });
    ASSERT_EQ(logins.size(), 1u);
    const std::string uid = logins[0].UID;
    EXPECT_EQ(uid.size(), 36u);
    EXPECT_EQ(uid, host::ToLowerInvariant(uid));
    EXPECT_EQ(logins[0].Account, uid);
    EXPECT_EQ(logins[0].Token, uid);
    EXPECT_EQ(logins[0].State, LoginState::Success);
    EXPECT_EQ(logins[0].SDKName, "GuestLoginSDK");

    // A new run reads the saved preferences.
    host::Preferences::Close();
    host::Preferences::Open(dataDir());
    // Appends to the same vector, so exactly two entries also means that the first callback was
    // not called again.
    guest.Login([&](const LoginCallBackData& d) { logins.push_back(d); });
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].UID, uid);
}

TEST_F(SmallAdaptersTest, DefaultLoginHandsBackToTheGame) {
    auto& kestrel = Create<LoginSDK_Kestrel>();
    int loggedOut = 0, exits = 0;
    // The exit handler is given an empty continuation here, and calling an empty std::function
    // throws, so a handler has to test it first.
    kestrel.Initial([&] { ++loggedOut; },
                    [&](std::function<void()> next) {
                        ++exits;
                        EXPECT_FALSE(next);
                    });
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE does
    // not end the test, so the logout and exit checks still run.
    try {
        kestrel.Login(nullptr);
        ADD_FAILURE() << "Login must not be reached";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "需要特殊处理，不跑这里");
    }
    kestrel.Logout();
    kestrel.ExitGame();
    EXPECT_EQ(loggedOut, 1);
    EXPECT_EQ(exits, 1);
    Step();
    // Create named the object "sdk"; the adapter has put its own name there by now.
    EXPECT_EQ(kestrel.sceneObject().name(), "LoginSDK_Kestrel");
}

TEST_F(SmallAdaptersTest, QQGroupFailuresGoBackAsSdkErrors) {
    auto& qq = Create<QQGroupSDK>();
    qq.Initial();
    // The list keeps growing as events arrive, so this one recorder serves all three posts below.
    auto errors = Record("SDK_Error");

    // Wrapped in std::string so that the table holds exactly the type a reader asks for with Get.
    nc->Post("QQGroupSDK", NotifyTable::Make({{"event", std::string("join")}, {"key", std::string("k-1")}}));
    EXPECT_EQ(ArgsOf("com.kestrel.util.QQHelper", "joinQQGroup"), std::vector<std::string>{"\"k-1\""});
    EXPECT_TRUE(errors->empty()) << "an empty answer means joined";

    // The helper answers with text: empty for success, otherwise the reason. The reason is logged
    // behind a prefix but travels bare in "msg".
    android->settings().qqJoinAnswer = "QQ is not installed";
    nc->Post("QQGroupSDK", NotifyTable::Make({{"event", std::string("join")}, {"key", std::string("k-1")}}));
    EXPECT_EQ(log().lines(LogLevel::Error), std::vector<std::string>{"Failed to join QQ group: QQ is not installed"});
    ASSERT_EQ(errors->size(), 1u);
    EXPECT_EQ(errors->at(0)->Get<std::string>("sdk"), "QQGroupSDK");
    EXPECT_EQ(errors->at(0)->Get<std::string>("event"), "JoinQQGroup");
    EXPECT_EQ(errors->at(0)->Get<std::string>("msg"), "QQ is not installed");

    // An unknown event is neither carried out nor reported as an error.
    nc->Post("QQGroupSDK", NotifyTable::Make({{"event", std::string("other")}}));
    EXPECT_EQ(errors->size(), 1u);
}

TEST_F(SmallAdaptersTest, QQGroupWithoutItsHelperReportsTheException) {
    // The key is class, '#' and method, with <init> for the constructor. It must be set before
    // Initial, which creates the helper.
    android->settings().failures["com.kestrel.util.QQHelper#<init>"] = "java.lang.ClassNotFoundException: QQHelper";
    auto& qq = Create<QQGroupSDK>();
    qq.Initial();
    EXPECT_TRUE(log().Contains(LogLevel::Error, "Failed to create QQHelper object: java.lang.ClassNotFoundException"));
    auto errors = Record("SDK_Error");
    // With no helper object the call itself fails, and that exception takes the same "SDK_Error"
    // path as a refused join.
    qq.JoinQQGroup("k");
    EXPECT_TRUE(log().Contains(LogLevel::Error, "Failed to call joinQQGroup method: java.lang.NullPointerException"));
    ASSERT_EQ(errors->size(), 1u);
    EXPECT_NE(errors->at(0)->Get<std::string>("msg")->find("NullPointerException"), std::string::npos);
}

TEST_F(SmallAdaptersTest, CustomerServiceRequestsReachTheWrapperWithTheirTypes) {
    auto& qiyu = Create<QiYuSDK_WTF>();
    qiyu.Initial();
    const char* wrapper = QiYuSDK_WTF::kWrapperClass;

    nc->Post("QiYuSDK", NotifyTable::Make({{"event", std::string("QiYuLogout")}}));
    ASSERT_EQ(android->CallsTo(wrapper, "Logout").size(), 1u);
    EXPECT_TRUE(android->CallsTo(wrapper, "Logout")[0].args.empty());

    nc->Post("QiYuSDK", NotifyTable::Make({{"event", std::string("QiYuSetInfo")}, {"userId", std::string("u")}}));
    // The absent second field reaches Java as null; it is not dropped from the argument list.
    EXPECT_EQ(ArgsOf(wrapper, "SetUserInfo"), (std::vector<std::string>{"\"u\"", "null"}));

    // Three values are supplied for six parameters: the vip level stays a number, and the last
    // three arrive as null.
    nc->Post("QiYuSDK", NotifyTable::Make({{"event", std::string("OpenQiYuService")},
                                           {"userId", std::string("u")},
                                           {"vip", std::int32_t{3}},
                                           {"title", std::string("Help")}}));
    EXPECT_EQ(ArgsOf(wrapper, "OpenServiceActivity"),
              (std::vector<std::string>{"\"u\"", "3", "\"Help\"", "null", "null", "null"}));

    // A work sheet id of the wrong width is the handler's error; nothing reaches the wrapper.
    nc->Post("QiYuSDK", NotifyTable::Make({{"event", std::string("QiYuInit")}, {"workSheetId", std::int32_t{5}}}));
    EXPECT_TRUE(android->CallsTo(wrapper, "Init").empty());
    EXPECT_TRUE(log().Contains(LogLevel::Error, "workSheetId"));

    std::vector<std::string> words;
    // The word comes back unchanged, before the call returns.
    qiyu.CheckSensitiveWord("w", [&](const std::string& w) { words.push_back(w); });
    EXPECT_EQ(words, std::vector<std::string>{"w"});
}

TEST_F(SmallAdaptersTest, ToastsShowOnTheActivityOrNotAtAll) {
    auto& native = Create<AndroidNativeSDK>();
    native.Initial();
    nc->Post("AndroidNativeSDK",
             NotifyTable::Make({{"event", std::string("showToast")}, {"msg", std::string("saved")}}));
    EXPECT_EQ(android->toasts(), std::vector<std::string>{"saved"});
    // Index 2 is the duration in makeText(context, text, duration).
    EXPECT_EQ(ArgsOf("android.widget.Toast", "makeText").at(2), "0") << "the short duration";

    // Without an activity the toast is dropped quietly: the count stays at one and no error is
    // logged.
    android->settings().hasActivity = false;
    nc->Post("AndroidNativeSDK", NotifyTable::Make({{"event", std::string("showToast")}, {"msg", std::string("x")}}));
    EXPECT_EQ(android->toasts().size(), 1u);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

}  // namespace

}  // namespace resident
