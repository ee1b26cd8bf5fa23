/*
 * Records analytics events in a store and drains it to a receiver in batches, one request at a
 * time. Tracking calls and automatic events meet in Record, which appends to the store. The
 * per-frame hook runs Update, which looks for a scene change and lets TrySend decide whether a
 * batch goes out; OnSent then moves the sent offset or sets a retry pause. Initialize has to come
 * before tracking, as the store it creates is what isInitialized tests. Recording and answers set
 * storeChanged_, and TrySend clears it when it reads.
 */
#include "host/analytics/AnalyticsSdk.h"

#include <chrono>
#include <ctime>
#include <exception>

#include "host/analytics/HttpAnalyticsSender.h"
#include "host/app/Application.h"
#include "host/json/JsonMember.h"
#include "host/json/JsonParse.h"
#include "host/json/JsonValue.h"
#include "host/log/Log.h"
#include "host/prefs/AtomicFile.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneManager.h"
#include "host/text/Guid.h"

namespace resident::host::analytics {

namespace {

constexpr const char* kTag = "[Analytics] ";

// A terminate handler takes no arguments, so the reporting instance has to be reachable from here;
// null means there is none.
AnalyticsSdk* crashReporter = nullptr;
std::terminate_handler previousTerminate = nullptr;

// A string member, or "" when the member is absent or no string.
std::string TextMember(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = json::FindMember(object, key, json::Keys::Exact);
    std::string ignored;
    return (value ? json::ToString(*value, ignored) : std::nullopt).value_or("");
}

std::string UtcTimestamp() {
    using namespace std::chrono;
    auto nowPoint = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(nowPoint);
    // The formatted time stops at whole seconds, so the milliseconds come from the same clock
    // reading and are padded to three digits: 7 ms past 12:00:05 gives "12:00:05.007".
    auto millis = duration_cast<milliseconds>(nowPoint.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    char withMillis[40];
    std::snprintf(withMillis, sizeof withMillis, "%s.%03d", text, static_cast<int>(millis));
    return withMillis;
}

std::filesystem::path DefaultFolder() {
    const auto& data = Application::persistentDataPath();
    return data.empty() ? std::filesystem::path() : data / "analytics";
}

}  // namespace

AnalyticsSdk::AnalyticsSdk(Engine& engine) : engine_(engine) {
    // The hook runs from construction on, but Update returns at once until Initialize has made the
    // store.
    hook_ = engine_.AddFrameHook(FramePhase::Update, [this] { Update(); });
}

// A send may complete after this object is gone. Its callback shares the alive_ flag, finds it
// false and leaves the instance alone.
AnalyticsSdk::~AnalyticsSdk() {
    *alive_ = false;
    engine_.RemoveFrameHook(hook_);
    // Written for the next start to send: nothing can go out any more.
    if (isInitialized() && Has(autoTrack_, AutoTrackEvents::AppEnd))
        Record("track", "app_end", {{"duration", now() - startedAt_}});
    // The earlier handler goes back only while this instance is still the registered reporter.
    if (crashReporter == this) {
        std::set_terminate(previousTerminate);
        crashReporter = nullptr;
    }
}

double AnalyticsSdk::now() const {
    return engine_.time().realtime;
}

// Trailing slashes are cut because kEndpoint brings its own: a URL ending in "/api//" is posted to
// as "/api/sync".
void AnalyticsSdk::Initialize(std::string appId, std::string serverUrl, AnalyticsOptions options) {
    appId_ = std::move(appId);
    while (!serverUrl.empty() && serverUrl.back() == '/') serverUrl.pop_back();
    url_ = std::move(serverUrl);
    options_ = std::move(options);
    if (options_.folder.empty()) options_.folder = DefaultFolder();
    store_ = std::make_unique<AnalyticsEventStore>(options_.folder);
    storeChanged_ = true;
    // A sender given to SetSender beforehand is kept.
    if (!sender_) sender_ = std::make_unique<HttpAnalyticsSender>();
    // Needs the final folder and the store, whose persistent() decides whether a file is read at
    // all.
    LoadIdentity();
    startedAt_ = now();
    retryDelay_ = options_.retryDelay;
}

void AnalyticsSdk::SetSender(std::unique_ptr<AnalyticsSender> sender) {
    sender_ = std::move(sender);
}

void AnalyticsSdk::LoadIdentity() {
    std::string error;
    std::optional<std::string> text;
    if (store_->persistent()) text = AtomicFile::Read(options_.folder / kIdentityFile, error);
    // A damaged identity file gives a new identity rather than a failed start.
    auto parsed = text ? json::TryParse(*text) : std::nullopt;
    const nlohmann::json identity = parsed ? std::move(*parsed) : nlohmann::json::object();
    // Judged by whether the file could be read, not whether it parsed, so a damaged identity still
    // counts as an earlier launch. With a memory-only store nothing is read and the run counts as
    // a first one.
    firstLaunch_ = !text.has_value();
    distinctId_ = TextMember(identity, "distinct_id");
    accountId_ = TextMember(identity, "account_id");
    if (const auto* properties = json::FindMember(identity, "super_properties", json::Keys::Exact);
        properties && properties->is_object())
        superProperties_ = *properties;
    if (distinctId_.empty()) {
        distinctId_ = Guid::NewGuid().ToString();
        SaveIdentity();
    }
}

void AnalyticsSdk::SaveIdentity() const {
    if (!store_ || !store_->persistent()) return;
    nlohmann::json identity = {
        {"distinct_id", distinctId_}, {"account_id", accountId_}, {"super_properties", superProperties_}};
    std::string error;
    if (!AtomicFile::Write(options_.folder / kIdentityFile, identity.dump(), error))
        Log::Warning(std::string(kTag) + "cannot store the identity: " + error);
}

void AnalyticsSdk::EnableAutoTrack(AutoTrackEvents events) {
    if (!isInitialized()) return;
    // Flags add up over calls; none is taken away again.
    autoTrack_ = autoTrack_ | events;
    if (Has(events, AutoTrackEvents::AppInstall) && firstLaunch_ && !installTracked_) {
        installTracked_ = true;
        Record("track", "app_install", nlohmann::json::object());
    }
    if (Has(events, AutoTrackEvents::AppStart)) Record("track", "app_start", nlohmann::json::object());
    // Registering the same instance twice would make OnTerminate its own predecessor, and the call
    // to previousTerminate would recurse.
    if (Has(events, AutoTrackEvents::AppCrash) && crashReporter != this) {
        crashReporter = this;
        previousTerminate = std::set_terminate(&AnalyticsSdk::OnTerminate);
    }
    if (Has(events, AutoTrackEvents::SceneLoad) || Has(events, AutoTrackEvents::SceneUnload)) {
        // The scene that is already open counts as loaded before tracking began.
        const Scene& active = engine_.scenes().activeScene();
        watchedScene_ = &active;
        watchedSceneName_ = active.name();
    }
}

void AnalyticsSdk::OnTerminate() {
    if (crashReporter && crashReporter->isInitialized()) {
        std::string reason = "terminate";
        // An uncaught exception is still current here, so rethrowing it gives access to its text.
        // Without one, or with a type not derived from std::exception, the reason stays
        // "terminate".
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                reason = e.what();
            } catch (...) {
            }
        }
        // The event is only recorded here; sending is left to a later start that finds it in the
        // file.
        crashReporter->Record("track", "app_crash", {{"reason", reason}});
    }
    if (previousTerminate) previousTerminate();
    // A terminate handler must not return, so the process ends here even if the previous handler
    // came back.
    std::abort();
}

void AnalyticsSdk::UserSetOnce(const nlohmann::json& properties) {
    if (!isInitialized() || !properties.is_object()) return;
    // The empty name keeps the "event" member out of the record.
    Record("user_setOnce", "", properties);
}

void AnalyticsSdk::SetSuperProperties(const nlohmann::json& properties) {
    if (!properties.is_object()) return;
    // Merges by key: {"a":1,"b":2} updated with {"b":3} becomes {"a":1,"b":3}.
    superProperties_.update(properties);
    SaveIdentity();
}

void AnalyticsSdk::SetDistinctId(std::string distinctId) {
    if (distinctId.empty()) return;
    distinctId_ = std::move(distinctId);
    SaveIdentity();
}

void AnalyticsSdk::Login(std::string accountId) {
    if (accountId.empty()) return;
    accountId_ = std::move(accountId);
    SaveIdentity();
}

void AnalyticsSdk::Logout() {
    accountId_.clear();
    SaveIdentity();
}

void AnalyticsSdk::Track(const std::string& eventName, const nlohmann::json& properties) {
    if (!isInitialized()) {
        Log::Warning(std::string(kTag) + "not initialised; dropped " + eventName);
        return;
    }
    if (eventName.empty()) return;
    nlohmann::json merged = superProperties_;
    if (properties.is_object()) merged.update(properties);
    Record("track", eventName, std::move(merged));
}

// Needs the store, so callers check isInitialized first or run only after such a check.
void AnalyticsSdk::Record(const std::string& type, const std::string& eventName, nlohmann::json properties) {
    nlohmann::json event = {{"type", type},
                            {"time", UtcTimestamp()},
                            {"event_id", Guid::NewGuid().ToString()},
                            {"distinct_id", distinctId_}};
    if (!eventName.empty()) event["event"] = eventName;
    if (!accountId_.empty()) event["account_id"] = accountId_;
    // Written last, so these two replace properties of the same name from the caller. User
    // property records go out without them.
    if (type == "track") {
        properties["platform"] = std::string(ToString(Application::platform()));
        properties["app_version"] = Application::version();
    }
    event["properties"] = std::move(properties);
    // The result needs no handling: when the file cannot be written, the store holds the event in
    // memory.
    store_->Append(event);
    storeChanged_ = true;
    if (logEnabled_) Log::Info(std::string(kTag) + type + (eventName.empty() ? "" : " " + eventName));
}

void AnalyticsSdk::Update() {
    if (!isInitialized()) return;
    WatchScenes();
    TrySend();
}

void AnalyticsSdk::WatchScenes() {
    if (!watchedScene_) return;
    const Scene& active = engine_.scenes().activeScene();
    // The old scene is compared by address but not dereferenced, as it may be gone; its name was
    // copied for the unload event.
    if (&active == watchedScene_ && active.name() == watchedSceneName_) return;
    // Has to come before watchedSceneName_ is overwritten, as it reports the scene being left.
    if (Has(autoTrack_, AutoTrackEvents::SceneUnload))
        Record("track", "scene_unload", {{"scene_name", watchedSceneName_}});
    watchedScene_ = &active;
    watchedSceneName_ = active.name();
    if (Has(autoTrack_, AutoTrackEvents::SceneLoad)) Record("track", "scene_load", {{"scene_name", watchedSceneName_}});
}

void AnalyticsSdk::TrySend() {
    if (inFlight_ || !sender_ || url_.empty() || now() < nextAttempt_) return;
    // Nothing new since the last read, so its result still holds: an empty one also settles a
    // pending flush, and a partial batch keeps waiting for a flush or the interval.
    if (!storeChanged_) {
        if (lastReadEmpty_) {
            flushRequested_ = false;
            return;
        }
        if (!flushRequested_ && now() - lastSend_ < options_.flushInterval) return;
    }
    storeChanged_ = false;
    auto batch = store_->NextUnsent(options_.batchSize);
    lastReadEmpty_ = batch.empty();
    if (batch.empty()) {
        // Only unreadable lines were waiting: step over them for good.
        if (batch.endOffset != store_->sentOffset()) store_->MarkSent(batch.endOffset);
        flushRequested_ = false;
        return;
    }
    bool full = batch.lines.size() >= options_.batchSize;
    // With the defaults, 50 events go at once, while 3 wait until 10 s after the last send. The
    // first batch of a run does not wait, because lastSend_ starts far in the past.
    if (!full && !flushRequested_ && now() - lastSend_ < options_.flushInterval) return;
    flushRequested_ = false;

    // The stored lines are already JSON text and are joined as they are; only the app id needs
    // quoting and escaping.
    std::string body = "{\"app_id\":" + nlohmann::json(appId_).dump() + ",\"events\":[";
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        if (i) body += ',';
        body += batch.lines[i];
    }
    body += "]}";
    // Set before Send: a sender that answers within the call would otherwise have its reset
    // overwritten, and nothing more would go out.
    inFlight_ = true;
    lastSend_ = now();
    // The end offset travels with the request, so events appended meanwhile stay unsent.
    sender_->Send(url_ + kEndpoint, std::move(body), [this, alive = alive_, end = batch.endOffset](bool accepted) {
        if (*alive) OnSent(accepted, end);
    });
}

void AnalyticsSdk::OnSent(bool accepted, std::uint64_t endOffset) {
    inFlight_ = false;
    // Either answer calls for a new read: the offset has moved on, or the same batch must be
    // fetched again.
    storeChanged_ = true;
    if (accepted) {
        store_->MarkSent(endOffset);
        retryDelay_ = options_.retryDelay;
        nextAttempt_ = 0;
        // Whatever is left goes out without waiting for the interval.
        flushRequested_ = true;
        return;
    }
    nextAttempt_ = now() + retryDelay_;
    if (logEnabled_)
        Log::Warning(std::string(kTag) + "the receiver did not take the events; retrying in " +
                     std::to_string(static_cast<int>(retryDelay_)) + " s");
    // With the defaults the pauses run 2, 4, 8, 16, 32, 64 and then 120 s, as 128 is over the cap.
    retryDelay_ = std::min(retryDelay_ * 2, options_.maxRetryDelay);
}

}  // namespace resident::host::analytics
