#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/scene/Component.h"

namespace resident {

// Start-up timing: one log line per named milestone with the time since the
// previous one and since the first, and, on the development web channel only,
// the same as a JSON record posted to the local-network log server.
class LogMgr final : public host::Component {
public:
    static constexpr std::string_view kLogServerChannel = "webgl-dev";
    static constexpr std::string_view kLogPath = "/api/LogMoss";

    LogMgr();

    // Post milestone records to the log server; decided when the component starts.
    bool LogToServer = false;
    // Base address of the log server (http, port 5000); a deployment setting.
    std::string MossLogServer;

    // Records a milestone; a missing name counts as the empty one.
    static void LogTimeToLocalServer(std::optional<std::string_view> state);

protected:
    void Start() override;

private:
    // `reporter` decides whether the record goes to the log server; none writes the local line only.
    static void Record(const LogMgr* reporter, std::optional<std::string_view> state);
    void PostRecord(std::string_view state, std::int64_t milliseconds, double totalSeconds) const;
};

}  // namespace resident
