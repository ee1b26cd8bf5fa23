/*
 * Records log lines in memory by adding its own sink to the log for as long as the capture lives.
 * The sink stores entries as they are logged, and the query methods each work on a copy of the
 * list, so lines logged during a query do not disturb it.
 */
#include "host/log/LogCapture.h"

#include <spdlog/sinks/base_sink.h>
#include <algorithm>
#include <mutex>

namespace resident::host {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Returns a copy made under the lock, since other threads may be logging meanwhile.
    std::vector<LogEntry> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

protected:
    // base_sink calls this with mutex_ already held, so locking it here would deadlock. Critical
    // counts as Error, and levels below warning count as Info. The payload is a view that lasts
    // only for the call, hence the copy; no pattern is applied to it.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        LogLevel level = msg.level >= spdlog::level::err    ? LogLevel::Error
                         : msg.level == spdlog::level::warn ? LogLevel::Warning
                                                            : LogLevel::Info;
        entries_.push_back({level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<LogEntry> entries_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    Log::AddSink(sink_);
}

// The log shares ownership of the sink, so without this it would go on collecting after the
// capture is gone.
LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
}

std::vector<LogEntry> LogCapture::entries() const {
    return sink_->entries();
}

std::vector<std::string> LogCapture::lines(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : sink_->entries())
        if (e.level == level) out.push_back(e.text);
    return out;
}

// Matches within one entry, never across two. An empty fragment matches as soon as there is an
// entry.
bool LogCapture::Contains(std::string_view fragment) const {
    auto all = sink_->entries();
    return std::any_of(all.begin(), all.end(),
                       [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    auto all = sink_->entries();
    return std::any_of(all.begin(), all.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    auto all = sink_->entries();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    sink_->clear();
}

}  // namespace resident::host
