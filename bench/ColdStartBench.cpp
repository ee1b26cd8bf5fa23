// Cold start of the player to its first frame, against a bare process that
// links the same libraries and opens one module (the demo's main logic): the
// time the loader alone needs for what the player links. Each run is a fresh
// process with a fresh data folder. Both report, through a pipe, the moment
// they are done (the player once its first frame is drawn, the peer once the
// module is open), measured from the spawn; the time from there to the
// process's end is a row of its own, and so is the whole run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"

extern char** environ;

namespace resident {

namespace {

namespace fs = std::filesystem;

// The file descriptor the program writes its moment to.
constexpr int kReportFd = 3;

double MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

struct Timing {
    double done = 0;  // from the spawn to the moment the program reported, in nanoseconds
    double exit = 0;  // from the spawn to the program's end
};

// The text written to `fd` until its writers are gone.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// One run of `args` (which name kReportFd where the program wants it), or
// nothing when it failed or reported nothing.
std::optional<Timing> TimeRun(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    const double start = MonotonicNanoseconds();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    const std::string said = rc == 0 ? ReadAll(report[0]) : std::string();
    ::close(report[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const double end = MonotonicNanoseconds();
    const double reported = std::strtod(said.c_str(), nullptr);
    if (reported < start || reported > end) return std::nullopt;
    return Timing{reported - start, end - start};
}

// The iteration time is the time to the report; the counters keep the exit and the whole run.
void Measure(benchmark::State& state, const std::function<std::vector<std::string>()>& command) {
    double exit = 0, whole = 0;
    for (auto _ : state) {
        const std::optional<Timing> t = TimeRun(command());
        if (!t) return state.SkipWithError("the program failed or reported nothing");
        state.SetIterationTime(t->done / 1e9);
        exit += t->exit - t->done;
        whole += t->exit;
    }
    state.counters["exit_ns"] = benchmark::Counter(exit, benchmark::Counter::kAvgIterations);
    state.counters["whole_ns"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
}

fs::path DataDir() {
    static const fs::path dir = [] {
        char pattern[] = "/tmp/resident-coldstart-XXXXXX";
        return fs::path(::mkdtemp(pattern));
    }();
    return dir;
}

void BM_PlayerFirstFrame(benchmark::State& state) {
    int run = 0;
    Measure(state, [&] {
        const fs::path data = DataDir() / std::to_string(run++);
        return std::vector<std::string>{
            RESIDENT_PLAYER, "--frames",   "1",           "--headless",           "--uncapped",
            "--yes",         "--data-dir", data.string(), "--report-first-frame", std::to_string(kReportFd)};
    });
}

void BM_BareProcessOpeningOneModule(benchmark::State& state) {
    Measure(state, [] {
        return std::vector<std::string>{RESIDENT_COLDSTART_PEER, RESIDENT_DEMO_MODULE, std::to_string(kReportFd)};
    });
}

// A row from two counters of the same name, printed the way PrintRow prints.
void PrintCounterRow(const bench::RatioReporter& r, const std::string& name, const std::string& counter) {
    const bench::RatioReporter::Figures* a = r.Find("BM_PlayerFirstFrame");
    const bench::RatioReporter::Figures* b = r.Find("BM_BareProcessOpeningOneModule");
    if (!a || !b || !a->counters.count(counter) || !b->counters.count(counter)) return;
    const double ours = a->counters.at(counter), peer = b->counters.at(counter);
    if (peer <= 0) return;
    std::printf("%s: %.2f (ours %s / peer %s)\n", name.c_str(), ours / peer, bench::FormatTime(ours).c_str(),
                bench::FormatTime(peer).c_str());
}

BENCHMARK(BM_PlayerFirstFrame)->UseManualTime()->Iterations(20);
BENCHMARK(BM_BareProcessOpeningOneModule)->UseManualTime()->Iterations(20);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    const int rc = bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRow(r, "cold start", "BM_PlayerFirstFrame", "BM_BareProcessOpeningOneModule");
        PrintCounterRow(r, "cold start exit", "exit_ns");
        PrintCounterRow(r, "cold start to exit", "whole_ns");
    });
    std::error_code ec;
    fs::remove_all(DataDir(), ec);
    return rc;
}
