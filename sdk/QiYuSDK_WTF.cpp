/*
 * Translates "QiYuSDK" notifications into static calls on a Java customer-service class. Initial
 * prepares the class and then subscribes, and from there OnNotify picks the Java method by the
 * notification's "event" value. Optional texts travel as null when absent, while the numbers are
 * required and stop the request when missing.
 */
#include "sdk/QiYuSDK_WTF.h"

#include "core/INotificationCentre.h"
#include "host/Errors.h"
#include "host/log/Log.h"
#include "registry/GameRegistry.h"
#include "registry/RegistrationHooks.h"
#include "sdk/SDKAdapterTypes.h"
#include "sdk/WhatTheFuckSDKBase.h"

namespace resident {

namespace {

void Register() {
    SDKAdapterTypes::Register<QiYuSDK_WTF>(GameSDKType::Statistic, "QiYuSDK_WTF");
}

const RegistrationHooks::Registrar hook("QiYuSDK_Register.Main", &Register, {host::RuntimePlatform::Android});

// A missing text goes to the Java side as null.
host::android::JavaValue TextOrNull(const Notify& notify, std::string_view key) {
    // A value of another type counts as missing too, because Get yields nothing for it.
    if (notify.data)
        if (auto text = notify.data->Get<std::string>(key)) return *text;
    return nullptr;
}

// Used where the Java call has no null to fall back on. The exception leaves OnNotify before the
// Java method is called, since arguments are evaluated first.
template <class T>
T Required(const Notify& notify, std::string_view key) {
    if (notify.data)
        if (auto value = notify.data->Get<T>(key)) return *value;
    throw host::ArgumentError("QiYuSDK: \"" + std::string(key) + "\" is missing or has the wrong type");
}

}  // namespace

void QiYuSDK_WTF::Initial() {
    host::Log::Warning("QiYuSDK Initial");
    // The class is set before the subscription below, so a notification finds it ready.
    _sdkClass.emplace(kWrapperClass);
    if (!GameRegistry::NC) return;
    // The subscription may outlive this component, so the handler holds a Ref and tests it before
    // use.
    host::Ref<QiYuSDK_WTF> self(this);
    GameRegistry::NC->Add(host::Owner::Of(GameRegistry::RootSceneObject.get()), "QiYuSDK",
                          std::function<void(Notify&)>([self](Notify& notify) {
                              if (self) self->OnNotify(WhatTheFuckSDKBase::GetOrDefault(notify, "event", ""), notify);
                          }));
}

void QiYuSDK_WTF::OnNotify(const std::string& eventType, Notify& notify) {
    host::Log::Warning("QiYuSDK OnNotify - " + eventType);
    // OnNotify is public and can be called before Initial, when there is no Java class yet.
    if (!_sdkClass) return;
    auto& wrapper = *_sdkClass;
    if (eventType == "QiYuInit") {
        wrapper.CallStatic("Init", TextOrNull(notify, "appKey"), Required<std::int64_t>(notify, "workSheetId"));
    } else if (eventType == "QiYuSetInfo") {
        wrapper.CallStatic("SetUserInfo", TextOrNull(notify, "userId"), TextOrNull(notify, "exInfo"));
    } else if (eventType == "OpenQiYuService") {
        wrapper.CallStatic("OpenServiceActivity", TextOrNull(notify, "userId"), Required<std::int32_t>(notify, "vip"),
                           TextOrNull(notify, "title"), TextOrNull(notify, "sourceUrl"),
                           TextOrNull(notify, "sourceTitle"), TextOrNull(notify, "exInfo"));
    } else if (eventType == "QiYuLogout") {
        wrapper.CallStatic("Logout");
    }
}

// No checking is done: the word goes back unchanged, and the callback runs before this method
// returns.
void QiYuSDK_WTF::CheckSensitiveWord(const std::string& word, WordHandler callback) {
    if (callback) callback(word);
}

}  // namespace resident
