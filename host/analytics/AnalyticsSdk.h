#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/analytics/AnalyticsEventStore.h"
#include "host/analytics/AnalyticsSender.h"
#include "host/scene/Engine.h"

namespace resident {

namespace host {
class Scene;
}

namespace host::analytics {

// The events the SDK records by itself once switched on.
enum class AutoTrackEvents : unsigned {
    None = 0,
    AppStart = 1,
    AppEnd = 2,
    AppInstall = 4,
    AppCrash = 8,
    SceneLoad = 16,
    SceneUnload = 32,
    All = 63,
};
constexpr AutoTrackEvents operator|(AutoTrackEvents a, AutoTrackEvents b) {
    return static_cast<AutoTrackEvents>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(AutoTrackEvents set, AutoTrackEvents flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

struct AnalyticsOptions {
    // Where the event file and the identity live; empty means
    // "<persistentDataPath>/analytics" (memory only when that is empty too).
    std::filesystem::path folder;
    std::size_t batchSize = 50;
    // Seconds of real time a partial batch waits before it goes out.
    double flushInterval = 10;
    // Seconds before the first retry of a refused batch; doubles up to the cap.
    double retryDelay = 2;
    double maxRetryDelay = 120;
};

// The analytics SDK: events recorded on this device with the distinct id (one
// per install unless set), the account of the logged-in player and the super
// properties; written to the event file at once and sent to the receiver in
// batches by POST, retried with growing pauses until accepted. The one
// instance of an engine is Default(); every call happens on the main thread.
class AnalyticsSdk final : public EngineService {
public:
    static constexpr const char* kIdentityFile = "identity.json";
    static constexpr const char* kEndpoint = "/sync";

    explicit AnalyticsSdk(Engine& engine);
    ~AnalyticsSdk() override;
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    static AnalyticsSdk& Of(Engine& engine) { return engine.Service<AnalyticsSdk>(); }
    static AnalyticsSdk& Default() { return Of(Engine::Current()); }

    // Later calls send to this project. Events sent before this are dropped.
    void Initialize(std::string appId, std::string serverUrl, AnalyticsOptions options = {});
    bool isInitialized() const { return store_ != nullptr; }

    // The SDK's own log lines (what it tracks, failed sends); on by default.
    void EnableLog(bool enabled) { logEnabled_ = enabled; }
    void EnableAutoTrack(AutoTrackEvents events);

    // User properties the receiver keeps only where the user has none yet.
    void UserSetOnce(const nlohmann::json& properties);
    // Sent with every later event; a property of the event itself wins.
    void SetSuperProperties(const nlohmann::json& properties);
    const nlohmann::json& superProperties() const { return superProperties_; }

    const std::string& GetDistinctId() const { return distinctId_; }
    void SetDistinctId(std::string distinctId);
    void Login(std::string accountId);
    void Logout();
    const std::string& accountId() const { return accountId_; }

    void Track(const std::string& eventName, const nlohmann::json& properties = nlohmann::json::object());

    // Sends what is waiting without waiting for a full batch (a pending retry pause still holds).
    void Flush() { flushRequested_ = true; }
    void SetSender(std::unique_ptr<AnalyticsSender> sender);

    const AnalyticsEventStore* store() const { return store_.get(); }
    bool sending() const { return inFlight_; }

private:
    void Record(const std::string& type, const std::string& eventName, nlohmann::json properties);
    void Update();
    void WatchScenes();
    void TrySend();
    void OnSent(bool accepted, std::uint64_t endOffset);
    void LoadIdentity();
    void SaveIdentity() const;
    double now() const;
    static void OnTerminate();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::string appId_;
    std::string url_;
    AnalyticsOptions options_;
    std::unique_ptr<AnalyticsEventStore> store_;
    std::unique_ptr<AnalyticsSender> sender_;
    bool logEnabled_ = true;
    AutoTrackEvents autoTrack_ = AutoTrackEvents::None;
    bool firstLaunch_ = false;
    bool installTracked_ = false;
    double startedAt_ = 0;
    const Scene* watchedScene_ = nullptr;
    std::string watchedSceneName_;

    std::string distinctId_;
    std::string accountId_;
    nlohmann::json superProperties_ = nlohmann::json::object();

    bool inFlight_ = false;
    bool flushRequested_ = false;
    // What the store would hand out may differ from the last read; reading it
    // is file work, so an unchanged store is not read again every frame.
    bool storeChanged_ = true;
    bool lastReadEmpty_ = false;
    double lastSend_ = -1e300;
    double nextAttempt_ = 0;
    double retryDelay_ = 0;
    // Shared with the send's completion so a late answer after shutdown is ignored.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host::analytics

}  // namespace resident
