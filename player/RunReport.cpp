/*
 * Times the start-up stages from progress posts and turns them into a closing summary. A
 * late-frame hook keeps the listener subscribed; each post then reaches OnProgress, which extends
 * the stage list and, if a trace is open, appends a line to it. Summary combines that list with
 * the engine's HTTP byte count.
 */
#include "player/RunReport.h"

#include <cstdio>

#include "core/INotificationCentre.h"
#include "host/log/Log.h"
#include "host/net/HttpClient.h"
#include "host/time/Time.h"
#include "login/LoginView.h"
#include "registry/GameRegistry.h"

namespace resident::player {

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string Bytes(std::uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f MB (%llu bytes)", static_cast<double>(bytes) / (1024.0 * 1024.0),
                  static_cast<unsigned long long>(bytes));
    return text;
}

}  // namespace

RunReport::RunReport(host::Engine& engine, std::string contentOrigin, const std::string& tracePath)
    : engine_(engine), contentOrigin_(std::move(contentOrigin)) {
    if (!tracePath.empty()) {
        trace_ = std::make_unique<std::ofstream>(tracePath, std::ios::binary | std::ios::trunc);
        if (!*trace_) {
            host::Log::Warning("[Player] cannot write the progress trace " + tracePath);
            // OnProgress takes a null trace_ as no trace, so a failed open costs the file but not
            // the run.
            trace_.reset();
        }
    }
    start_ = host::Time::realtimeSinceStartupAsDouble();
    // Late in the frame, as the terminal view: the controller and its centre exist by then.
    hook_ = engine_.AddFrameHook(host::FramePhase::LateUpdate, [this] { progress_.Listen(); });
}

RunReport::~RunReport() {
    engine_.RemoveFrameHook(hook_);
}

void RunReport::OnProgress(const std::string& key, const std::string& msg, float progress) {
    const double now = host::Time::realtimeSinceStartupAsDouble() - start_;
    // Only the latest stage is compared, so a key that comes back after another gets a second
    // entry. Posts of A at 1.0 and 2.5, then B at 3.0, give A 1.50 s and B 0.00 s.
    if (stages_.empty() || stages_.back().key != key) stages_.push_back({key, now, now});
    stages_.back().last = now;
    if (!trace_) return;
    // -1 marks a post for which LoginView gives no bar position.
    const float bar = LoginView::BarPosition(key, progress).value_or(-1);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%.3f\t%.6f\t%.6f", now, progress, bar);
    std::string line(numbers);
    // The key belongs right after the time, so the formatted numbers are split at their first tab.
    const auto tab = line.find('\t');
    *trace_ << line.substr(0, tab) << '\t' << key << line.substr(tab) << '\t' << msg << '\n';
    // Flushed per post, so the lines so far survive a process that ends abruptly.
    trace_->flush();
}

std::string RunReport::Summary() const {
    std::string text = "resident-player: content from " + contentOrigin_ + "\n";
    text += "resident-player: fetched " + Bytes(host::net::HttpClient::Of(engine_).receivedBodyBytes()) + "\n";
    if (stages_.empty()) return text;
    text += "resident-player: stages:\n";
    for (const Stage& stage : stages_) text += "  " + stage.key + "  " + Seconds(stage.last - stage.first) + "\n";
    return text;
}

}  // namespace resident::player
