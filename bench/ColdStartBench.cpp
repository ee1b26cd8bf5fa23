// Cold start of the player to its first frame, against a bare process that
// links the same libraries and opens one module (the demo's main logic): the
// time the loader alone needs for what the player links. Each run is a fresh
// process, from spawn to exit, with a fresh data folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"

extern char** environ;

namespace resident {

namespace {

namespace fs = std::filesystem;

// Wall time of one run of `args`, or a negative value when it failed.
double TimeRun(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Measure(benchmark::State& state, const std::function<std::vector<std::string>()>& command) {
    for (auto _ : state) {
        const double seconds = TimeRun(command());
        if (seconds < 0) return state.SkipWithError("the program failed");
        state.SetIterationTime(seconds);
    }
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
        return std::vector<std::string>{RESIDENT_PLAYER, "--frames", "1",          "--headless",
                                        "--uncapped",    "--yes",    "--data-dir", data.string()};
    });
}

void BM_BareProcessOpeningOneModule(benchmark::State& state) {
    Measure(state, [] { return std::vector<std::string>{RESIDENT_COLDSTART_PEER, RESIDENT_DEMO_MODULE}; });
}

BENCHMARK(BM_PlayerFirstFrame)->UseManualTime()->Iterations(20);
BENCHMARK(BM_BareProcessOpeningOneModule)->UseManualTime()->Iterations(20);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    const int rc = bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRow(r, "cold start", "BM_PlayerFirstFrame", "BM_BareProcessOpeningOneModule");
    });
    std::error_code ec;
    fs::remove_all(DataDir(), ec);
    return rc;
}
