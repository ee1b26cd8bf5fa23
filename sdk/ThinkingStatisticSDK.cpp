/*
 * Passes the game's statistics calls on to the default analytics instance and keeps that
 * instance's distinct id mirrored in GameRegistry::SaveDate. SetOtherInfo has to run before
 * Initial, which hands the project id and receiver to the SDK once. Initial also subscribes to a
 * notification through which other code can replace the distinct id later. Ids pass through
 * Loggable in the get and set methods, so the last open id handed over is masked there.
 */
#include "sdk/ThinkingStatisticSDK.h"

#include "core/GameStorage.h"
#include "core/INotificationCentre.h"
#include "host/analytics/AnalyticsSdk.h"
#include "host/log/Log.h"
#include "host/text/Guid.h"
#include "host/text/Strings.h"
#include "registry/GameConfig.h"
#include "registry/GameRegistry.h"
#include "registry/RegistrationHooks.h"
#include "sdk/SDKAdapterTypes.h"
#include "sdk/SdkSettings.h"

namespace resident {

namespace {

void Register() {
    SDKAdapterTypes::Register<ThinkingStatisticSDK>(GameSDKType::Statistic, "ThinkingStatisticSDK");
}

const RegistrationHooks::Registrar hook("Thinking_Register.Main", &Register, {host::RuntimePlatform::Android});

host::analytics::AnalyticsSdk& Analytics() {
    return host::analytics::AnalyticsSdk::Default();
}

}  // namespace

ThinkingStatisticSDK::ThinkingStatisticSDK()
    : _id(SdkSettings::Current().ThinkingAppId), _url(SdkSettings::Current().ThinkingServerUrl) {}

void ThinkingStatisticSDK::SetOtherInfo(const SDKInfo& info) {
    // A key that is missing keeps the current value, while one that is present but empty
    // overwrites it.
    if (auto it = info.find("ThinkingId"); it != info.end()) _id = it->second;
    if (auto it = info.find("ThinkingUrl"); it != info.end()) _url = it->second;
}

void ThinkingStatisticSDK::Initial() {
    // Without a root scene object the parent is null and the analytics object is created without
    // one.
    host::Transform* parent = GameRegistry::RootSceneObject ? &GameRegistry::RootSceneObject->transform() : nullptr;
    SDKObj = host::SceneObject::Create("ThinkingAnalytics", parent);

    auto& analytics = Analytics();
    analytics.Initialize(_id, _url);
    analytics.EnableLog(false);
    analytics.EnableAutoTrack(host::analytics::AutoTrackEvents::All);

    // The flag is raised only once the property has been handed over, so an empty identifier
    // leaves it down and a later Initial tries again.
    if (!_hasSetDeviceId) {
        std::string deviceId = GetCustomDeviceId();
        if (!deviceId.empty()) {
            analytics.UserSetOnce({{"ks_device_id", deviceId}});
            _hasSetDeviceId = true;
        }
    }
    // Read after Initialize, so the saved id is the one the SDK settled on.
    GameRegistry::SaveDate[kDistinctIdSaveKey] = analytics.GetDistinctId();

    if (!GameRegistry::NC) return;
    // The registration belongs to SDKObj, a separate object, so the handler holds a checked
    // reference and does nothing once this component is gone.
    host::Ref<ThinkingStatisticSDK> self(this);
    GameRegistry::NC->Add(host::Owner::Of(SDKObj.get()), "ThinkingDataSetDistinctId",
                          std::function<void(Notify&)>([self](Notify& notify) {
                              if (self) self->OnSetDistinctId(notify);
                          }));
}

void ThinkingStatisticSDK::OnSetDistinctId(Notify& notify) {
    host::Log::Warning("收到消息 [ThinkingDataSetDistinctId]");
    if (!notify.data) return;
    std::string value;
    // "PtOpenId" wins when both entries are present; "distinctId" is then not looked at.
    if (notify.data->Contains("PtOpenId")) {
        value = notify.data->Get<std::string>("PtOpenId").value_or("");
        // Has to be stored before the next log line and before SetDistinctId, because Loggable
        // masks only an id equal to the stored one. An empty text does not displace the earlier
        // open id.
        if (!value.empty()) _openIdInUse = value;
        host::Log::Warning("收到消息 [ThinkingDataSetDistinctId]: PtOpenId = " + Loggable(value));
    } else if (notify.data->Contains("distinctId")) {
        value = notify.data->Get<std::string>("distinctId").value_or("");
        host::Log::Warning("收到消息 [ThinkingDataSetDistinctId]: distinctId = " + value);
    } else {
        return;
    }
    // An entry without usable text leaves both the SDK's id and the saved copy as they were.
    if (value.empty()) return;
    SetDistinctId(value);
    GameRegistry::SaveDate[kDistinctIdSaveKey] = Analytics().GetDistinctId();
}

void ThinkingStatisticSDK::Login(const SDKInfo& info, bool) {
    // The success flag is ignored. A missing account throws here, before the channel is set.
    Analytics().Login(info.at("account"));
    Analytics().SetSuperProperties({{"CHANNEL", GameConfig::GamePackage_ChannelId()}});
}

void ThinkingStatisticSDK::Logout() {
    Analytics().Logout();
}

void ThinkingStatisticSDK::Pay(const SDKInfo* param) {
    // Starts as an empty object rather than JSON null, so a null `param` still tracks the
    // purchase, with no properties.
    nlohmann::json properties = nlohmann::json::object();
    if (param)
        for (const auto& [key, value] : *param) properties[key] = value;
    Analytics().Track("product_buy", properties);
}

void ThinkingStatisticSDK::BuyItem(const std::string& item, double count, double cost) {
    Analytics().Track("item_buy", {{"item_guid", item}, {"item_count", count}, {"item_cost", cost}});
}

void ThinkingStatisticSDK::EventTrack(const std::string& eventKey, const SDKEventProperties& info) {
    // Properties that are not a JSON object, such as null or an array, are replaced by an empty
    // object; the event itself is still sent.
    Analytics().Track(eventKey, info.is_object() ? info : nlohmann::json::object());
}

void ThinkingStatisticSDK::OtherEvent(const std::string& key) {
    Analytics().Track(key);
}

std::string ThinkingStatisticSDK::GetDistinctId() {
    std::string id = Analytics().GetDistinctId();
    host::Log::Warning("[ThinkingSDK] GetDistinctId : " + Loggable(id));
    return id;
}

void ThinkingStatisticSDK::SetDistinctId(const std::string& distinctId) {
    host::Log::Warning("[ThinkingSDK] SetDistinctId : " + Loggable(distinctId));
    Analytics().SetDistinctId(distinctId);
}

std::string ThinkingStatisticSDK::Loggable(const std::string& id) {
    // The empty test matters before any open id has arrived: the stored one is then "" too, and an
    // empty id would otherwise be shown as "***".
    return !id.empty() && id == _openIdInUse.value() ? "***" : id;
}

std::string ThinkingStatisticSDK::GetCustomDeviceId() {
    // Looks in the engine's cache first, then in storage, and makes a new upper-case GUID only
    // when storage has no such key.
    if (!_customDeviceId->empty()) return _customDeviceId;
    if (!GameStorage::HasKey(kDeviceIdKey)) {
        GameStorage::SetString(kDeviceIdKey, host::ToUpperInvariant(host::Guid::NewGuid().ToString()));
        // Saved at once, so that the next run finds the same identifier.
        GameStorage::Save();
    }
    _customDeviceId = GameStorage::GetString(kDeviceIdKey);
    return _customDeviceId;
}

}  // namespace resident
