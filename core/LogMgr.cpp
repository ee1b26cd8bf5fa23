/*
 * Times named milestones and reports each as a log line and, when enabled, as an HTTP post. Start
 * sets LogToServer from the channel id before recording its own milestone. Both entry points end
 * in Record, which reads two stopwatches shared through the engine and restarts only the lap one.
 */
#include "core/LogMgr.h"

#include <optional>

#include "core/DeviceInfo.h"
#include "core/MossLog.h"
#include "core/Stopwatch.h"
#include "host/log/Log.h"
#include "host/net/HttpClient.h"
#include "host/text/DateTimeText.h"
#include "host/text/Format.h"
#include "host/text/Guid.h"
#include "registry/DeploymentSetting.h"
#include "registry/GameConfig.h"
#include "registry/GameRegistry.h"

namespace resident {

namespace {

// One per engine: every milestone, whoever records it, is measured from the last.
struct Stopwatches final : host::EngineService {
    explicit Stopwatches(host::Engine&) {}
    Stopwatch stopWatch = Stopwatch::StartNew();
    Stopwatch stopWatch_total = Stopwatch::StartNew();
};

// The id is generated only when the key is absent; later calls return the stored value, even an
// empty one. The reference points into SaveDate itself.
const std::string& SessionId() {
    auto [it, inserted] = GameRegistry::SaveDate->try_emplace("gameSessionId");
    if (inserted) it->second = host::Guid::NewGuid().ToString();
    return it->second;
}

}  // namespace

LogMgr::LogMgr() : MossLogServer(DeploymentSetting::Current().MossLogServer) {}

void LogMgr::Start() {
    LogToServer = GameConfig::GamePackage_ChannelId() == kLogServerChannel;
    // Its own milestone reports through this component, registered or not.
    Record(this, "LogMgr Initial");
}

void LogMgr::LogTimeToLocalServer(std::optional<std::string_view> state) {
    Record(GameRegistry::LogMgr.get(), state);
}

void LogMgr::Record(const LogMgr* reporter, std::optional<std::string_view> state) {
    auto& watches = host::Engine::Current().Service<Stopwatches>();
    std::string_view name = state.value_or("");
    // Both watches are read before any reporting, so the cost of the post and the log line stays
    // out of this milestone's figures.
    std::int64_t milliseconds = watches.stopWatch.ElapsedMilliseconds();
    double totalSeconds = watches.stopWatch_total.ElapsedSeconds();

    if (reporter && reporter->LogToServer) reporter->PostRecord(name, milliseconds, totalSeconds);

    host::Log::Info(
        host::Format("[Timer][NativeGame] {0:f3} State({1}) time = {2}ms", totalSeconds, name, milliseconds));
    // Restarting last also keeps that cost out of the next lap. The total watch runs on and
    // includes it, so laps can add up to less than the total.
    watches.stopWatch.Restart();
}

void LogMgr::PostRecord(std::string_view state, std::int64_t milliseconds, double totalSeconds) const {
    MossLog record;
    record.Server = "[Native]";
    record.RoleId = DeviceInfo::DeviceId();
    record.GainItemType = SessionId();
    record.Command = std::string(state);
    record.Time = MossLog::FormatTime(host::NowIso8601Local());
    record.CommandParam = host::Format("{0}ms", milliseconds);
    record.CommandParamMain = host::Format("{0:f3}", totalSeconds);

    // kLogPath starts with a slash, so trailing ones are stripped from a copy: a base ending in
    // "//" still joins with exactly one.
    std::string base = MossLogServer;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // Not awaited and never read: the timing log must not slow or fail the start.
    host::net::HttpClient::Current().Post(base + std::string(kLogPath), record.ToJson().dump(),
                                          {{"Content-Type", "application/json"}});
}

}  // namespace resident
