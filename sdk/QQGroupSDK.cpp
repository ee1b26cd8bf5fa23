/*
 * Opens a QQ group through a Java helper object when a "join" notification arrives. The adapter
 * registers itself for Android as a utility SDK, creates the helper in Initial and uses it in
 * JoinQQGroup. Both an error text from Java and an exception are logged and then posted through
 * PlatformServices.
 */
#include "sdk/QQGroupSDK.h"

#include <exception>

#include "host/log/Log.h"
#include "registry/RegistrationHooks.h"
#include "sdk/PlatformServices.h"
#include "sdk/SDKAdapterTypes.h"

namespace resident {

namespace {
const RegistrationHooks::Registrar hook("QQGroupSDK.Register", &QQGroupSDK::Register, {host::RuntimePlatform::Android});
}

void QQGroupSDK::Register() {
    SDKAdapterTypes::Register<QQGroupSDK>(GameSDKType::WhatTheFuck, "QQGroupSDK");
}

void QQGroupSDK::Initial() {
    WhatTheFuckSDKBase::Initial();
    try {
        qqHelper = host::android::JavaObject::New("com.kestrel.util.QQHelper");
    } catch (const std::exception& e) {
        host::Log::Error(std::string("[QQGroupSDK] Failed to create QQHelper object: ") + e.what());
        // The failure is not passed on, so the start of the other adapters is not interrupted.
        qqHelper = {};
    }
}

void QQGroupSDK::OnNotify(const std::string& eventType, Notify& notify) {
    if (eventType == "join") JoinQQGroup(GetOrDefault(notify, "key", ""));
}

void QQGroupSDK::JoinQQGroup(const std::string& key) {
    try {
        std::string answer = qqHelper.Call<std::string>("joinQQGroup", key);
        // An empty answer means success; other text is the reason for the failure and is sent on
        // as "msg".
        if (answer.empty()) return;
        host::Log::Error("Failed to join QQ group: " + answer);
        ReportFailure(answer);
    } catch (const std::exception& e) {
        host::Log::Error(std::string("Failed to call joinQQGroup method: ") + e.what());
        ReportFailure(e.what());
    }
}

void QQGroupSDK::ReportFailure(const std::string& message) {
    PlatformServices::PostSDKError("QQGroupSDK", "JoinQQGroup", NotifyTable::Make({{"msg", message}}));
}

}  // namespace resident
