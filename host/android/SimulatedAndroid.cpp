/*
 * Builds the simulated Java side and keeps the log of what was called on it. Create makes the
 * object, gives it its activity and then fills the class table; FindClass later serves classes
 * from that table. Calls on those classes come back through Enter, which records them and may
 * throw a configured failure. The method bodies read settings_ when they run, so a settings change
 * takes effect on the next call.
 */
#include "host/android/SimulatedAndroid.h"

#include "host/android/AndroidJava.h"
#include "host/android/JavaException.h"
#include "host/android/SimulatedJavaClass.h"
#include "host/android/SimulatedJavaObject.h"
#include "host/android/SimulatedPublisherActivity.h"

namespace resident::host::android {

namespace {

// Splits at the first ": ", so "java.lang.X: a: b" gives class java.lang.X and message "a: b".
// Text without that separator is taken whole as the class, with an empty message.
[[noreturn]] void ThrowConfigured(const std::string& exception) {
    auto colon = exception.find(": ");
    if (colon == std::string::npos) throw JavaException(exception, "");
    throw JavaException(exception.substr(0, colon), exception.substr(colon + 2));
}

}  // namespace

std::shared_ptr<SimulatedAndroid> SimulatedAndroid::Create(SimulatedAndroidSettings settings) {
    // The activity and classes are added after construction, because weak_from_this() yields an
    // empty pointer until a shared_ptr owns the object. Classes defined in the constructor would
    // hold such a pointer and throw on each call.
    auto android = std::make_shared<SimulatedAndroid>(Key{}, std::move(settings));
    android->activity_ = std::make_shared<SimulatedPublisherActivity>(android, std::string(kActivityClass));
    android->DefinePlayerClass();
    android->DefineApplicationClasses();
    android->DefineFrameworkClasses();
    return android;
}

std::shared_ptr<SimulatedAndroid> SimulatedAndroid::Install(SimulatedAndroidSettings settings) {
    auto android = Create(std::move(settings));
    AndroidJava::Install(android);
    return android;
}

SimulatedAndroid::SimulatedAndroid(Key, SimulatedAndroidSettings settings) : settings_(std::move(settings)) {}

SimulatedAndroid::~SimulatedAndroid() = default;

std::shared_ptr<JavaClassBinding> SimulatedAndroid::FindClass(std::string_view name) {
    auto it = classes_.find(name);
    if (it == classes_.end()) throw JavaException("java.lang.ClassNotFoundException", std::string(name));
    return it->second;
}

SimulatedJavaClass& SimulatedAndroid::DefineClass(std::string name) {
    // The name is copied into the map key here, which leaves the parameter free to be moved below.
    // Map nodes do not move, so the returned reference stays valid as further classes are defined.
    auto& slot = classes_[name];
    if (!slot) slot = std::make_shared<SimulatedJavaClass>(weak_from_this(), std::move(name));
    return *slot;
}

void SimulatedAndroid::Enter(const std::string& owner, std::string_view member, const JavaArgs& args) {
    // Recorded before the failure check, so a call that is made to fail still appears in calls().
    calls_.push_back({owner, std::string(member), args});
    // The key joins owner and member, for example "com.kestrel.util.QQHelper#joinQQGroup".
    // Arguments play no part, so one entry fails every overload of the method.
    auto it = settings_.failures.find(owner + "#" + std::string(member));
    if (it != settings_.failures.end()) ThrowConfigured(it->second);
}

// Returns copies in call order, which stay usable after ClearCalls().
std::vector<JavaCall> SimulatedAndroid::CallsTo(std::string_view owner, std::string_view member) const {
    std::vector<JavaCall> found;
    for (const auto& call : calls_)
        if (call.className == owner && call.method == member) found.push_back(call);
    return found;
}

void SimulatedAndroid::DefinePlayerClass() {
    auto& player = DefineClass(std::string(AndroidJava::kPlayerClass));
    player.DefineField(std::string(AndroidJava::kCurrentActivityField), [this]() -> JavaValue {
        // Without an activity the field reads as Java null rather than throwing, and callers get
        // an empty reference.
        if (!settings_.hasActivity) return nullptr;
        return std::shared_ptr<JavaInstanceBinding>(activity_);
    });
}

void SimulatedAndroid::DefineApplicationClasses() {
    using T = JavaType;
    auto& helper = DefineClass("com.kestrel.util.AndroidHelper");
    helper.DefineStatic("Initial", {}, [](const JavaArgs&) { return JavaValue::Void(); });
    // Bodies capture a raw this; a shared_ptr would make the object own itself through classes_
    // and never be freed.
    helper.DefineStatic("GetOAID", {}, [this](const JavaArgs&) { return JavaValue(settings_.oaid); });
    helper.DefineStatic("GetAndroidID", {}, [this](const JavaArgs&) { return JavaValue(settings_.androidId); });

    auto& notch = DefineClass("com.kestrel.util.NotchHelper");
    notch.DefineStatic("hasNotch", {}, [this](const JavaArgs&) { return JavaValue(settings_.hasNotch); });
    notch.DefineStatic("getSafeInsetTop", {}, [this](const JavaArgs&) { return JavaValue(settings_.safeInsetTop); });
    notch.DefineStatic("getSafeInsetBottom", {},
                       [this](const JavaArgs&) { return JavaValue(settings_.safeInsetBottom); });
    notch.DefineStatic("getSafeInsetLeft", {}, [this](const JavaArgs&) { return JavaValue(settings_.safeInsetLeft); });
    notch.DefineStatic("getSafeInsetRight", {},
                       [this](const JavaArgs&) { return JavaValue(settings_.safeInsetRight); });

    auto& qq = DefineClass("com.kestrel.util.QQHelper");
    // Each construction builds a new object with its own method table, all answering from the same
    // settings.
    qq.DefineConstructor({}, [this](const JavaArgs&) {
        auto object = std::make_shared<SimulatedJavaObject>(weak_from_this(), "com.kestrel.util.QQHelper");
        object->Define("joinQQGroup", {T::String},
                       [this](const JavaArgs&) { return JavaValue(settings_.qqJoinAnswer); });
        return object;
    });

    auto& qiyu = DefineClass("xyz.kestrel.sdk.QiYuSDK");
    auto nothing = [](const JavaArgs&) { return JavaValue::Void(); };
    // The second argument must be a std::int64_t: passing a 32-bit integer finds no matching
    // method and throws NoSuchMethodError.
    qiyu.DefineStatic("Init", {T::String, T::Long}, nothing);
    qiyu.DefineStatic("SetUserInfo", {T::String, T::String}, nothing);
    qiyu.DefineStatic("OpenServiceActivity", {T::String, T::Int, T::String, T::String, T::String, T::String}, nothing);
    qiyu.DefineStatic("Logout", {}, nothing);
}

void SimulatedAndroid::DefineFrameworkClasses() {
    using T = JavaType;
    auto& toast = DefineClass("android.widget.Toast");
    toast.DefineStatic("makeText", {T::Object, T::String, T::Int}, [this](const JavaArgs& args) {
        auto shown = std::make_shared<SimulatedJavaObject>(weak_from_this(), "android.widget.Toast");
        // The text is fixed when makeText runs, but a toast is recorded only by show(). Calling
        // makeText alone leaves toasts() unchanged, and showing the same object twice records the
        // text twice. A null text is recorded as an empty one.
        shown->Define("show", {}, [this, text = args[1].AsString()](const JavaArgs&) {
            RecordToast(text);
            return JavaValue::Void();
        });
        return JavaValue(std::shared_ptr<JavaInstanceBinding>(shown));
    });
}

}  // namespace resident::host::android
