/*
 * Starts the statistics adapters and passes game events on to them. Initial chooses between two
 * paths: normally the analytics adapter starts first and the rest follow at once; on the
 * publisher's channel without LoadedCLR only the publisher's adapter starts, and DeferredStart
 * does the rest when "QuillonInitCallback" arrives. The event methods go through ForEach, which
 * skips adapters that are no longer alive. Pay also filters out repeated orders.
 */
#include "sdk/StatisticSDKMgr.h"

#include <exception>

#include "core/INotificationCentre.h"
#include "host/log/Log.h"
#include "host/text/Format.h"
#include "host/text/Strings.h"
#include "registry/GameConfig.h"
#include "registry/GameRegistry.h"
#include "sdk/SdkSettings.h"

namespace resident {

namespace {
constexpr const char* kStartInitial = "[StatisticSDK] Start Initial : ";

void LogStartFailure(const std::exception& e) {
    // The stack trace is taken here, after the exception was caught, so it shows the starting code
    // and not the place of the throw.
    host::Log::Exception(std::string("[StatisticSDK] ") + e.what(), host::Log::CurrentStackTrace());
}
}  // namespace

std::string StatisticSDKMgr::NameOf(const IStatisticSDK& sdk) {
    // An adapter without a name yields an empty text, which matches neither special name, so it
    // starts along with the others.
    return sdk.StatisticSDKName().value_or("");
}

IStatisticSDK* StatisticSDKMgr::FirstNamed(const std::string& name) const {
    // Dead references are skipped; among adapters sharing a name, the one registered first wins.
    for (const auto& sdk : StatisticSDK)
        if (sdk && NameOf(*sdk) == name) return sdk.get();
    return nullptr;
}

bool StatisticSDKMgr::IsPublisherChannel(const std::string& channelId) {
    return host::Contains(channelId, "android_pt") || host::Contains(channelId, "android-pt");
}

// A std::exception from one adapter's start is logged and goes no further, so the remaining
// adapters still get their turn.
void StatisticSDKMgr::GuardedStart(IStatisticSDK& sdk) {
    host::Log::Warning(kStartInitial + NameOf(sdk));
    try {
        sdk.Initial();
    } catch (const std::exception& e) {
        LogStartFailure(e);
    }
}

void StatisticSDKMgr::Initial() {
    std::string channelId = GameConfig::GamePackage_ChannelId();
    host::Log::Warning("[StatisticSDK] Start Initial");
    host::Log::Warning("[StatisticSDK] Start Initial --- " + channelId);
    host::Log::Warning(
        host::Format("[StatisticSDK] Start LoadedCLR --- {0}", GameRegistry::LoadedCLR ? "True" : "False"));

    if (IsPublisherChannel(channelId) && !GameRegistry::LoadedCLR) {
        // The subscription comes before the publisher's start, so a notification posted during
        // that start is not missed.
        if (GameRegistry::NC)
            GameRegistry::NC->Add(host::Owner::Of(&sceneObject()), "QuillonInitCallback",
                                  std::function<void(Notify&)>([this](Notify& notify) { DeferredStart(notify); }));
        if (IStatisticSDK* publisher = FirstNamed(kPublisherName)) GuardedStart(*publisher);
        return;
    }

    IStatisticSDK* thinking = FirstNamed(kThinkingName);
    if (thinking) GuardedStart(*thinking);
    ForEach([](IStatisticSDK& sdk) {
        // The analytics adapter was started above and must not be started a second time.
        if (NameOf(sdk) != kThinkingName) GuardedStart(sdk);
    });
}

void StatisticSDKMgr::DeferredStart(Notify& notify) {
    if (IStatisticSDK* thinking = FirstNamed(kThinkingName)) {
        try {
            host::Log::Warning(kStartInitial + NameOf(*thinking));
            thinking->Initial();
            // The distinct id is posted only after the analytics adapter has started without
            // throwing, and only if the notification carries one. A failed start skips the post,
            // but the other adapters still start.
            const NotifyValue* distinctId = notify.data ? notify.data->Find("distinctId") : nullptr;
            if (distinctId && GameRegistry::NC)
                GameRegistry::NC->Post("ThinkingDataSetDistinctId", NotifyTable::Make({{"distinctId", *distinctId}}));
        } catch (const std::exception& e) {
            LogStartFailure(e);
        }
    }
    ForEach([](IStatisticSDK& sdk) {
        std::string name = NameOf(sdk);
        // The publisher's adapter is left out as well, because Initial has already started it on
        // this path.
        if (name != kThinkingName && name != kPublisherName) GuardedStart(sdk);
    });
    const SdkSettings& settings = SdkSettings::Current();
    if (GameRegistry::NC)
        GameRegistry::NC->Post("QiYuSDK", NotifyTable::Make({{"event", std::string("QiYuInit")},
                                                             {"appKey", settings.QiYuAppKey},
                                                             {"workSheetId", settings.QiYuWorkSheetId}}));
}

void StatisticSDKMgr::Pay(const SDKInfo* info) {
    const std::string* orderId = nullptr;
    // Without an order id, or with an empty one, a payment cannot be recognised as a repeat and is
    // passed on each time. A null info reaches the adapters as null.
    if (info)
        if (auto it = info->find("orderId"); it != info->end() && !it->second.empty()) orderId = &it->second;
    if (orderId) {
        // The set ignores case: after "A1" has been reported, "a1" is skipped.
        if (_reportedPayOrderIds.contains(*orderId)) {
            host::Log::Warning("[StatisticSDK] Skip duplicated pay report. orderId=" + *orderId);
            return;
        }
        // The id is recorded before the adapters are called, so an order counts as reported even
        // if one of them throws.
        _reportedPayOrderIds.insert(*orderId);
    }
    ForEach([info](IStatisticSDK& sdk) { sdk.Pay(info); });
}

std::string StatisticSDKMgr::GetDistinctId() {
    std::string last;
    ForEach([&last](IStatisticSDK& sdk) {
        // Empty ids are ignored and later ones replace earlier ones: "", "x", "y", "" gives "y".
        if (std::string id = sdk.GetDistinctId(); !id.empty()) last = std::move(id);
    });
    return last;
}

void StatisticSDKMgr::CheckSensitiveWord(const std::string& word, WordHandler callback) {
    // Every live adapter gets the same callback, so it may run more than once for one word.
    ForEach([&](IStatisticSDK& sdk) { sdk.CheckSensitiveWord(word, callback); });
}
void StatisticSDKMgr::SetOtherInfo(const SDKInfo& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.SetOtherInfo(info); });
}
void StatisticSDKMgr::Login(const SDKInfo& info, bool success) {
    ForEach([&](IStatisticSDK& sdk) { sdk.Login(info, success); });
}
void StatisticSDKMgr::Logout() {
    ForEach([](IStatisticSDK& sdk) { sdk.Logout(); });
}
void StatisticSDKMgr::EnterGame(const SDKInfo& info) {
    // The role data must be complete when the publisher's adapter is registered: its Fill throws
    // std::out_of_range for a missing key, and ForEach does not catch it, so later adapters would
    // not be called. CreateRole and UploadRoleInfo depend on the same rule.
    ForEach([&](IStatisticSDK& sdk) { sdk.EnterGame(info); });
}
void StatisticSDKMgr::ExitGame(const SDKInfo& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.ExitGame(info); });
}
void StatisticSDKMgr::CreateRole(const SDKInfo& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.CreateRole(info); });
}
void StatisticSDKMgr::UploadRoleInfo(const SDKInfo& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.UploadRoleInfo(info); });
}
void StatisticSDKMgr::StartLevel(const SDKInfo& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.StartLevel(info); });
}
void StatisticSDKMgr::FinishLevel(const SDKInfo& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.FinishLevel(info); });
}
void StatisticSDKMgr::FailLevel(const SDKInfo& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.FailLevel(info); });
}
void StatisticSDKMgr::EventTrack(const std::string& eventKey, const SDKEventProperties& info) {
    ForEach([&](IStatisticSDK& sdk) { sdk.EventTrack(eventKey, info); });
}
void StatisticSDKMgr::OtherEvent(const std::string& key) {
    ForEach([&](IStatisticSDK& sdk) { sdk.OtherEvent(key); });
}

}  // namespace resident
