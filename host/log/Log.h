#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace spdlog::sinks {
class sink;
}

namespace resident::host {

enum class LogLevel { Info, Warning, Error };

// The platform log. Every line of the system goes through here; the texts are
// written as given (callers put their "[Tag]" in front themselves).
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Writes message, "\n" and the stack trace at error level.
    static void Exception(std::string_view message, std::string_view stackTrace);
    static void Exception(const std::exception& e);
    static void Exception(std::exception_ptr e);
    static void Write(LogLevel level, std::string_view message);

    // Sinks receive every line; the default sink writes to standard error.
    static void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);
    static void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink);
    // Silences the standard-error sink (tests keep only their capture).
    static void SetConsoleEnabled(bool enabled);
    static void SetConsoleFile(const std::string& path);

    // Stack trace of the calling thread, one frame a line.
    static std::string CurrentStackTrace(int skipFrames = 1);
};

}  // namespace resident::host
