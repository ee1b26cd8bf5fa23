#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/NC_Observer.h"
#include "host/object/Object.h"
#include "host/scene/Engine.h"
#include "player/ProgressListener.h"

namespace resident {
class INotificationCentre;
}  // namespace resident

namespace resident::player {

// What a run did, told at its end: where the content came from, how many
// bytes were fetched, and how long each start-up stage took (from its first
// progress post to its last). With a trace file it also writes every
// progress post as it arrives, one line each:
//   <seconds>\t<stage key>\t<progress>\t<bar position>\t<text>
class RunReport {
public:
    RunReport(host::Engine& engine, std::string contentOrigin, const std::string& tracePath);
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    struct Stage {
        std::string key;
        double first = 0;  // seconds since the run began
        double last = 0;
    };
    const std::vector<Stage>& stages() const { return stages_; }

    // The summary lines, each ending in a line break.
    std::string Summary() const;

private:
    void OnProgress(const std::string& key, const std::string& msg, float progress);

    host::Engine& engine_;
    std::string contentOrigin_;
    std::unique_ptr<std::ofstream> trace_;
    host::Engine::HookId hook_ = 0;
    ProgressListener progress_{
        [this](const std::string& key, const std::string& msg, float progress) { OnProgress(key, msg, progress); }};
    std::vector<Stage> stages_;
    double start_ = 0;
};

}  // namespace resident::player
