/*
 * Sends log lines through one spdlog logger into a fan-out sink, which passes each on to the
 * console sink and to the sinks added at run time. The level functions and the Exception overloads
 * end in Write. The logger and its sinks live in one LogState, built on first use, so logging
 * needs no set-up call.
 */
#include "host/log/Log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/spdlog.h>
#include <cstdlib>
#include <mutex>

namespace resident::host {
namespace {

struct LogState {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fanout = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::logger> logger;

    LogState() {
        console = std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>();
        console->set_pattern("%^%L%$ %v");
        fanout->add_sink(console);
        logger = std::make_shared<spdlog::logger>("resident", fanout);
        // The logger lets all levels through and leaves filtering to the sinks, so silencing the
        // console does not starve a sink added later.
        logger->set_level(spdlog::level::trace);
        // Warnings and errors are flushed at once; info lines may wait in a file sink's buffer.
        logger->flush_on(spdlog::level::warn);
        if (const char* quiet = std::getenv("RESIDENT_LOG_QUIET"); quiet && *quiet == '1')
            console->set_level(spdlog::level::off);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    // The message is passed as an argument, not as the format, so braces in it, such as "{0}", are
    // written as they stand.
    State().logger->log(ToSpd(level), "{}", message);
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Exception(std::string_view message, std::string_view stackTrace) {
    std::string text(message);
    text += '\n';
    text += stackTrace;
    Write(LogLevel::Error, text);
}

// Skips two frames, CurrentStackTrace and this function, so the trace begins at the caller when
// neither is inlined.
void Log::Exception(const std::exception& e) {
    Exception(e.what(), CurrentStackTrace(2));
}

// Rethrowing is how the text is got out of an exception_ptr, which must not be null. The trace
// shows where the exception is logged, because the stack of the throw has already unwound.
void Log::Exception(std::exception_ptr e) {
    try {
        std::rethrow_exception(std::move(e));
    } catch (const std::exception& ex) {
        Exception(ex.what(), CurrentStackTrace(2));
    } catch (...) {
        Exception("unknown exception", CurrentStackTrace(2));
    }
}

void Log::AddSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    State().fanout->add_sink(std::move(sink));
}

// Sinks are matched by pointer, so pass the same object that was given to AddSink.
void Log::RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    State().fanout->remove_sink(sink);
}

void Log::SetConsoleEnabled(bool enabled) {
    State().console->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

// Replaces the console sink with a file that is emptied on opening. SetConsoleEnabled acts on that
// file from then on.
void Log::SetConsoleFile(const std::string& path) {
    auto& state = State();
    state.fanout->remove_sink(state.console);
    state.console = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    state.console->set_pattern("%L %v");
    state.fanout->add_sink(state.console);
}

std::string Log::CurrentStackTrace(int skipFrames) {
    // Only the innermost 48 frames are kept.
    void* frames[48];
    int count = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, count);
    std::string out;
    for (int i = skipFrames; i < count && symbols; ++i) {
        std::string line = symbols[i];
        // "module(mangled+0x12) [0x...]" -> demangle the middle part when we can.
        auto open = line.find('(');
        auto plus = line.find('+', open);
        // Requires a name between '(' and '+'. A frame such as "module(+0x12)" has none and is
        // printed raw, as is a name that does not demangle, such as "main".
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && demangled) line = std::string("  at ") + demangled;
            std::free(demangled);
        }
        out += line;
        out += '\n';
    }
    // backtrace_symbols allocates the array and its strings as one block, so a single free
    // releases both.
    std::free(symbols);
    return out;
}

}  // namespace resident::host
