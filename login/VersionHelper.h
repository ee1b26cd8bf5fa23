#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/routines/Routine.h"
#include "host/scene/Component.h"
#include "registry/GameFileVersion.h"
#include "registry/GameServerGroup.h"

namespace resident {

namespace host::net {
struct HttpResponse;
}

// Fetches the server list at the start of the login flow, keeps the outcome
// as a status code, stores the list in GameConfig and derives the default
// runtime server from it. Showing anything to the player is the update flow's
// business; this only reports.
class VersionHelper final : public host::Component {
public:
    static constexpr int kRetries = 1;
    static constexpr int kTimeoutSeconds = 8;
    // What Code holds while the answer is outstanding, and when none came.
    static constexpr std::int32_t kWaiting = -1;
    static constexpr std::int32_t kNoAnswer = 500;

    // -1 while waiting, else the HTTP status, or 500 when no response came or
    // the body was not a server list.
    std::int32_t Code = kWaiting;
    // Carried for the main logic; not filled here.
    std::vector<GameFileVersion> StreamingAssetVersions;
    std::vector<GameFileVersion> Newest;

    // One fetch, across frames (run it through CoroutineMgr). On failure
    // `onError` is called once with Code; on success it is not called.
    host::Routine GetServerListFile(std::function<void(std::int32_t)> onError);

    // Why the last fetch failed; "" while none did.
    const std::string& errorText() const { return errorText_; }

    // A byte count for the player: "{0:f2}" in GB above 2^30 bytes, MB above
    // 2^20, KB otherwise, in single precision.
    static std::string ToFileSizeDisplay(std::int64_t size);
    // Whether this application version may run against `group`: it is the
    // newest or one of the others still accepted, or this is the desktop
    // Windows player or the editor.
    static bool AcceptsApplicationVersion(const GameServerGroup& group);

private:
    void OnAnswer(const host::net::HttpResponse* response);
    void ReportOutcome(const std::function<void(std::int32_t)>& onError);

    std::string errorText_;
    // Which fetch an answer belongs to: an answer for an older fetch is dropped.
    std::uint64_t fetch_ = 0;
};

}  // namespace resident
