/*
 * Starts the publisher SDK on behalf of four adapters (login, payment, adverts, statistics) and
 * holds what they share. Main registers the four types, and Initial then creates one listener
 * object that receives the publisher's callbacks. The initialisation answer fills the distinct id,
 * the channel id and the save data, and floating-window events are passed to the game logic as
 * notifications. The lookup functions find each adapter again in its manager.
 */
#include "sdk/QuillonAppSDK.h"

#include "core/INotificationCentre.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "registry/GameRegistry.h"
#include "registry/RegistrationHooks.h"
#include "sdk/AdSDKMgr.h"
#include "sdk/LoginSDKMgr.h"
#include "sdk/ParapetSDKApp.h"
#include "sdk/PaySDKMgr.h"
#include "sdk/PublisherAnswer.h"
#include "sdk/QuillonAppSDK_AD.h"
#include "sdk/QuillonAppSDK_Login.h"
#include "sdk/QuillonAppSDK_Pay.h"
#include "sdk/QuillonAppSDK_Statistic.h"
#include "sdk/SDKAdapterTypes.h"
#include "sdk/StatisticSDKMgr.h"

namespace resident {

namespace {
const RegistrationHooks::Registrar hook("QuillonAppSDK.Main", &QuillonAppSDK::Main, {host::RuntimePlatform::Android});
}

void QuillonAppSDK::Main() {
    SDKAdapterTypes::Register<QuillonAppSDK_Login>(GameSDKType::Login, "QuillonAppSDK_Login");
    SDKAdapterTypes::Register<QuillonAppSDK_Pay>(GameSDKType::Payment, "QuillonAppSDK_Pay");
    SDKAdapterTypes::Register<QuillonAppSDK_AD>(GameSDKType::Ad, "QuillonAppSDK_AD");
    SDKAdapterTypes::Register<QuillonAppSDK_Statistic>(GameSDKType::Statistic, "QuillonAppSDK_Statistic");
}

void QuillonAppSDK::Initial() {
    // More than one adapter may call this, so the later calls must end here; otherwise the event
    // handlers would be added twice and each logout announced twice.
    if (Instance) return;
    host::Transform* parent = GameRegistry::RootSceneObject ? &GameRegistry::RootSceneObject->transform() : nullptr;
    auto* listener = host::SceneObject::Create("QuillonAppSDK_Listener", parent)->AddComponent<QuillonAppSDK>();
    // Stored before the bridge is touched, so a repeated call during the bridge's start already
    // finds it.
    Instance = listener;

    host::Ref<QuillonAppSDK> self(listener);
    auto* bridge = PTSDKApp::ParapetSDKApp::getInstance();
    // Both event handlers are in place before init is called, so no event raised from then on is
    // missed. The handlers test the Ref because the listener may be destroyed while the bridge
    // still holds them.
    bridge->onFloatLogoutEvent.Add([self](const std::string& message) {
        if (self) self->OnFloatLogoutCb(message);
    });
    bridge->onFloatAccountChangeEvent.Add([self](const std::string& message) {
        if (self) self->OnFloatAccountChangeCb(message);
    });
    bridge->init([self](const std::string& message) {
        if (self) self->OnInitCb(message);
    });
}

void QuillonAppSDK::OnInitCb(const std::string& message) {
    host::Log::Info("[QuillonAppSDK] initCb : " + message);
    host::Log::Info("[QuillonAppSDK] : 初始化成功 (" + message + ")");
    // Parse and Code throw on malformed answers, and then neither save-data flag nor the channel
    // id is set.
    auto answer = PublisherAnswer::Parse(message);
    std::int64_t code = answer.Code();
    auto& distinctId = _distinctId.value();
    // An answer without the id leaves the earlier value in place, and that value is what the
    // notification below carries. If there has never been one, an empty value is posted.
    if (auto id = answer.DataText("distinctId")) distinctId = std::move(*id);
    if (code != 0) {
        GameRegistry::SaveDate["loginSDKInitFailed"] = "true";
    } else {
        GameRegistry::SaveDate["loginSDKInitSucceed"] = "true";
        if (GameRegistry::NC)
            GameRegistry::NC->Post(
                "QuillonInitCallback",
                NotifyTable::Make({{"distinctId", distinctId ? NotifyValue(*distinctId) : NotifyValue()}}));
    }
    // Read after both outcomes, so a failed initialisation still leaves a channel id. The copy in
    // GameRegistry is the one that PlatformServices::GetSDKChannelId returns.
    ChannelId = PTSDKApp::ParapetSDKApp::getInstance()->getChannelId();
    GameRegistry::SDKChannelId = ChannelId;
}

void QuillonAppSDK::OnFloatLogoutCb(const std::string& message) {
    host::Log::Info("[QuillonAppSDK] floatLogoutCb : " + message);
    if (GameRegistry::NC) GameRegistry::NC->Post("floatLogoutCb");
}

void QuillonAppSDK::OnFloatAccountChangeCb(const std::string& message) {
    host::Log::Info("[QuillonAppSDK] floatAccountChangeCb : " + message);
    // An account change is announced under the logout name, so the game logic handles both alike
    // and cannot tell them apart.
    if (GameRegistry::NC) GameRegistry::NC->Post("floatLogoutCb");
}

namespace {
// The search ends at the first adapter with the shared name. If that one is not of the wanted
// class, the cast gives null and later entries are not tried.
template <class Family, class List>
Family* FirstOfFamily(const List& list) {
    for (const auto& sdk : list)
        if (sdk && sdk->SDKName() == QuillonAppSDK::SDKName) return dynamic_cast<Family*>(sdk.get());
    return nullptr;
}
}  // namespace

QuillonAppSDK_Login* QuillonAppSDK::LoginSDK() {
    return GameRegistry::LoginSDKMgr ? FirstOfFamily<QuillonAppSDK_Login>(GameRegistry::LoginSDKMgr->_Sdks) : nullptr;
}

QuillonAppSDK_Pay* QuillonAppSDK::PaymentSDK() {
    return GameRegistry::PaySDKMgr ? FirstOfFamily<QuillonAppSDK_Pay>(GameRegistry::PaySDKMgr->All) : nullptr;
}

QuillonAppSDK_Statistic* QuillonAppSDK::StatisticSDK() {
    if (!GameRegistry::StatisticSDKMgr) return nullptr;
    // The statistics name is optional, and an adapter without one never equals SDKName, so it is
    // passed over.
    for (const auto& sdk : GameRegistry::StatisticSDKMgr->StatisticSDK)
        if (sdk && sdk->StatisticSDKName() == SDKName) return dynamic_cast<QuillonAppSDK_Statistic*>(sdk.get());
    return nullptr;
}

QuillonAppSDK_AD* QuillonAppSDK::ADSDK() {
    // The advert manager is asked for its single current adapter, so this is null while an adapter
    // of another class is in use.
    return GameRegistry::AdSDKMgr ? dynamic_cast<QuillonAppSDK_AD*>(GameRegistry::AdSDKMgr->IAdSDK.get()) : nullptr;
}

}  // namespace resident
