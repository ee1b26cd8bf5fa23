/*
 * Exercises the bridge between C++ and Java against a simulated Android device, in both
 * directions. Each test changes the device's settings, calls application classes by name through
 * JavaClass and JavaObject, and then checks results, recorded calls, toasts or the JavaException
 * that came back. Answers from the native side travel the other way: they are queued for a named
 * scene object and reach its registered receivers when the engine steps a frame. The device's
 * settings are the shared state, and changes to them affect later calls without a new
 * installation.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/android/AndroidJava.h"
#include "host/android/JavaClass.h"
#include "host/android/JavaException.h"
#include "host/android/NativeMessageDispatcher.h"
#include "host/android/NativeMessageReceiver.h"
#include "host/android/SimulatedAndroid.h"
#include "host/android/SimulatedPublisherActivity.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

using namespace host::android;

// The simulated device is installed in the constructor, so it is in place before the body of a
// test makes its first Java call. The pointer serves both to configure the device and to read what
// it recorded.
class JavaBridgeTest : public host::test::EngineFixture {
protected:
    JavaBridgeTest() : android(SimulatedAndroid::Install()) {}
    std::shared_ptr<SimulatedAndroid> android;
};

TEST_F(JavaBridgeTest, TypedCallsReachTheApplicationClassesAndAreRecorded) {
    android->settings().oaid = "oaid-1";
    android->settings().hasNotch = true;
    android->settings().safeInsetTop = 88;
    JavaClass helper("com.kestrel.util.AndroidHelper");
    helper.CallStatic("Initial");
    EXPECT_EQ(helper.CallStatic<std::string>("GetOAID"), "oaid-1");
    JavaClass notch("com.kestrel.util.NotchHelper");
    EXPECT_TRUE(notch.CallStatic<bool>("hasNotch"));
    EXPECT_EQ(notch.CallStatic<std::int32_t>("getSafeInsetTop"), 88);

    JavaClass qiyu("xyz.kestrel.sdk.QiYuSDK");
    // The explicit 64-bit type matters, because a plain 42 would be a 32-bit argument and match no
    // Init method, as the next test shows.
    qiyu.CallStatic("Init", "key", std::int64_t{42});
    auto calls = android->CallsTo("xyz.kestrel.sdk.QiYuSDK", "Init");
    // Asserting the size ends the test here on a mismatch, before calls[0] could index an empty
    // list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1].AsLong(), 42);
}

TEST_F(JavaBridgeTest, WrongSignaturesAndUnknownNamesFailAsJavaExceptions) {
    JavaClass qiyu("xyz.kestrel.sdk.QiYuSDK");
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* javaClass;
    };
    // The calls are stored as functions so that each one throws inside the loop's try block and
    // not while the table is built. The first two share qiyu by reference, which outlives the
    // table.
    const Case cases[] = {
        {"a 32-bit work sheet id", [&] { qiyu.CallStatic("Init", "key", 42); }, "java.lang.NoSuchMethodError"},
        {"a missing argument", [&] { qiyu.CallStatic("Logout", "x"); }, "java.lang.NoSuchMethodError"},
        {"an unknown class", [] { JavaClass("com.nowhere.Missing").CallStatic("x"); },
         "java.lang.ClassNotFoundException"},
        {"a result of another type",
         [] { JavaClass("com.kestrel.util.NotchHelper").CallStatic<std::string>("hasNotch"); },
         "java.lang.ClassCastException"},
        {"a null object", [] { JavaObject().Call("toString"); }, "java.lang.NullPointerException"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.javaClass(), c.javaClass) << c.what << ": " << e.what();
        }
    }
    // A null text passes where a String is declared.
    EXPECT_NO_THROW(qiyu.CallStatic("SetUserInfo", nullptr, "ex"));
}

TEST_F(JavaBridgeTest, ConfiguredFailuresAndAMissingActivity) {
    // The key joins the class and the method with '#', with <init> standing for the constructor.
    // The value is the Java class and message, and what() returns that same text.
    android->settings().failures["com.kestrel.util.QQHelper#<init>"] = "java.lang.UnsatisfiedLinkError: no qq";
    try {
        JavaObject::New("com.kestrel.util.QQHelper");
        ADD_FAILURE() << "the constructor should fail";
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.UnsatisfiedLinkError: no qq");
    }
    EXPECT_TRUE(AndroidJava::CurrentActivity());
    // The activity was there a line earlier, so this shows that the setting is consulted on each
    // request and not just at installation.
    android->settings().hasActivity = false;
    EXPECT_FALSE(AndroidJava::CurrentActivity());
}

TEST_F(JavaBridgeTest, PackageManagerAndToastOnTheUiThread) {
    android->settings().installedPackages = {"com.taptap"};
    JavaObject activity = AndroidJava::CurrentActivity();
    JavaObject manager = activity.Call<JavaObject>("getPackageManager");
    EXPECT_TRUE(manager.Call<JavaObject>("getPackageInfo", "com.taptap", 0));
    // The installed set holds com.taptap alone, so a query for another package raises an exception
    // and does not return a null object.
    EXPECT_THROW(manager.Call<JavaObject>("getPackageInfo", "com.other", 0), JavaException);

    // The closure captures the activity by value and so holds its own handle. No frame is stepped
    // before the toast is checked, which means the function must have run by the time
    // runOnUiThread returns.
    activity.Call(
        "runOnUiThread", std::function<void()>([activity] {
            JavaClass("android.widget.Toast").CallStatic<JavaObject>("makeText", activity, "hi", 0).Call("show");
        }));
    EXPECT_EQ(android->toasts(), std::vector<std::string>{"hi"});
}

TEST_F(JavaBridgeTest, PackagedSettingsOverlayTheResponsiveDefaults) {
    // One known value, one map entry and one unknown key: the unknown key is ignored, and oaid,
    // which the text leaves out, keeps the value of a default-constructed settings object.
    auto settings = SimulatedAndroidSettings::FromJson(
        nlohmann::json::parse(R"({"channelId":"77","answers":{"loginCb":"{}"},"unknown":1})"));
    EXPECT_EQ(settings.channelId, "77");
    EXPECT_EQ(settings.answers.size(), 1u);
    EXPECT_EQ(settings.oaid, SimulatedAndroidSettings{}.oaid);
}

// A component answering native calls, as the publisher's listener does.
class Listener : public host::Component, public NativeMessageReceiver {
public:
    Listener() {
        RegisterNativeMethod("loginCb", [this](const std::string& text) { received.push_back("login:" + text); });
        // This receiver throws so that the test can show that a failing answer is logged and does
        // not stop the answers queued behind it.
        RegisterNativeMethod("boom", [](const std::string&) { throw std::runtime_error("bad answer"); });
    }
    std::vector<std::string> received;
};

TEST_F(JavaBridgeTest, AnswersArriveInTheNextFrameOnTheNamedObjectInOrder) {
    // The object's name is the address for answers, so it must match the name given to
    // setListenerObjectName below.
    auto* listener = host::SceneObject::Create("Listener")->AddComponent<Listener>();
    auto& activity = android->activity();
    EXPECT_FALSE(activity.Answer("loginCb", "early")) << "nobody to answer before a listener is named";

    AndroidJava::CurrentActivity().Call("setListenerObjectName", "Listener");
    // With an answer configured, the login request itself queues "auto", ahead of the three
    // answers made by hand.
    android->settings().answers["loginCb"] = "auto";
    AndroidJava::CurrentActivity().Call("SDK_Login", "DEFAULT");
    activity.Answer("boom", "x");
    activity.Answer("loginCb", "late");
    activity.Answer("missingCb", "x");
    EXPECT_TRUE(listener->received.empty()) << "native answers never arrive inside the request";

    // One frame works through the queue: auto is received, boom throws and is logged as an error,
    // late is still received, and missingCb finds no receiver and gives a warning.
    Step();
    EXPECT_EQ(listener->received, (std::vector<std::string>{"login:auto", "login:late"}));
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "bad answer"));
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "Listener has no receiver for missingCb"));

    // Sending to an object that does not exist does not throw at the caller; it shows up as a
    // warning in the log.
    NativeMessageDispatcher::Current().Send("Nobody", "loginCb", "x");
    Step();
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "object Nobody not found"));
}

}  // namespace

}  // namespace resident
