/*
 * Shows Android toasts on request: the registrar makes the adapter type known on Android, and
 * OnNotify turns a "showToast" notification into a call on the current activity.
 */
#include "sdk/AndroidNativeSDK.h"

#include "host/android/AndroidJava.h"
#include "host/android/JavaClass.h"
#include "registry/RegistrationHooks.h"
#include "sdk/SDKAdapterTypes.h"

namespace resident {

namespace {
const RegistrationHooks::Registrar hook("AndroidNativeSDK.Register", &AndroidNativeSDK::Register,
                                        {host::RuntimePlatform::Android});
constexpr std::int32_t kToastLengthShort = 0;
}  // namespace

void AndroidNativeSDK::Register() {
    SDKAdapterTypes::Register<AndroidNativeSDK>(GameSDKType::WhatTheFuck, "AndroidNativeSDK");
}

void AndroidNativeSDK::OnNotify(const std::string& eventType, Notify& notify) {
    // Other event types are ignored, and a missing "msg" gives an empty toast.
    if (eventType == "showToast") ShowAndroidToast(GetOrDefault(notify, "msg", ""));
}

void AndroidNativeSDK::ShowAndroidToast(const std::string& msg) {
    using namespace host::android;
    JavaObject activity = AndroidJava::CurrentActivity();
    if (!activity) return;
    // Toasts need a thread with a looper, hence the UI thread. The closure may run after this
    // method returns, so it holds copies of activity and msg.
    activity.Call("runOnUiThread", std::function<void()>([activity, msg] {
                      JavaClass toast("android.widget.Toast");
                      toast.CallStatic<JavaObject>("makeText", activity, msg, kToastLengthShort).Call("show");
                  }));
}

}  // namespace resident
