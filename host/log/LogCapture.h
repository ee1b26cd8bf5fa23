#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/log/Log.h"

namespace resident::host {

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Collects every log line while it lives; tests assert on what was written.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    std::vector<std::string> lines(LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};

}  // namespace resident::host
