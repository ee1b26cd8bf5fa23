// 64 files of 4 MiB from a loopback nginx through concurrent GetAsync calls,
// against the curl program fetching the same files with the same parallelism
// and connection reuse, followed by md5sum of the same files: GetAsync
// verifies every file it writes, so the peer does too. Prints GetAsync's
// wall time as a ratio of the peer's, and the longest frame of the engine
// while the update ran (the player must stay under 20 ms).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "downloads/DownloadFiles.h"
#include "downloads/ResumableDownload.h"
#include "host/crypto/Hasher.h"
#include "host/log/Log.h"
#include "host/net/HttpClient.h"
#include "host/scene/Engine.h"

// Times two ways of fetching the same files from one local web server: in-process download tasks
// driven by engine frames, and child processes doing the fetch and then the checksum check. The
// server object is built on first use, writes the files and its configuration into a temporary
// folder, starts nginx and is shared by both benchmarks. It also keeps every file's bytes in
// memory, from which each side derives the checksums or download descriptions it needs. Both
// benchmarks empty their own output folder outside the timed span, so every iteration starts with
// no files there.
extern char** environ;

namespace resident {

namespace {

namespace fs = std::filesystem;
using Game::Downloads::DownloadObject;
using Game::Downloads::ResumableDownload;

// Also the parallelism of both sides: 64 tasks are started at once and curl gets --parallel-max
// 64. One iteration moves 64 * 4,194,304 = 268,435,456 bytes.
constexpr int kFiles = 64;
constexpr std::size_t kFileSize = 4u << 20;

// Binding with port 0 (left by the zeroed address) makes the kernel pick an unused port, which
// getsockname then reads back. The socket is closed before returning so that nginx can bind the
// number itself.
int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// Starts args[0], looked up on PATH, and returns its pid, or -1 if it could not be started. The
// arguments are taken by value because argv points into these strings, which must stay alive and
// unmoved until the spawn call returns. The caller has to reap the child.
pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A static nginx on loopback serving the bench files, stopped at exit.
class Nginx {
public:
    Nginx() {
        char pattern[] = "/tmp/resident-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // mkdtemp creates the folder for its owner alone; read and search rights for the others
        // let nginx workers running under another account reach the files.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(root_ / "www");
        fs::create_directories(root_ / "logs");
        for (int i = 0; i < kFiles; ++i) {
            // The index ties everything together: contents[i] holds the bytes of Name(i). The
            // argument i + 1 differs for each file.
            contents.push_back(Game::Downloads::test::Content(kFileSize, static_cast<unsigned>(i + 1)));
            std::ofstream(root_ / "www" / Name(i), std::ios::binary) << contents.back();
        }
        port_ = FreePort();
        // The port must be known before this is written. The high keepalive_requests keeps nginx
        // from closing a connection after a modest number of files, so clients can reuse it. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // nginx starts.
        std::ofstream(root_ / "nginx.conf")
            << "worker_processes 2;\n"
            << (::geteuid() == 0 ? "user root;\n" : "") << "pid " << (root_ / "nginx.pid").string() << ";\n"
            << "error_log " << (root_ / "logs/error.log").string() << ";\n"
            << "events { worker_connections 512; }\n"
            << "http { access_log off; sendfile on; keepalive_requests 100000;\n"
            << "  client_body_temp_path " << (root_ / "logs").string() << ";\n"
            << "  server { listen 127.0.0.1:" << port_ << "; root " << (root_ / "www").string() << "; } }\n";
        // With "daemon off" nginx stays in the foreground, so this pid is the master process that
        // the destructor signals and waits for.
        pid_ = Spawn({"nginx", "-p", root_.string(), "-c", (root_ / "nginx.conf").string(), "-g", "daemon off;"});
        // Ready when it accepts a connection.
        for (int i = 0; i < 200 && !Accepts(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGQUIT asks nginx for a graceful stop. Waiting for it before deleting the folder keeps the
    // files in place while it still runs.
    ~Nginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGQUIT);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static std::string Name(int i) { return "f" + std::to_string(i) + ".bin"; }
    std::string Url(int i) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + Name(i); }
    // Connects afresh on each call, so it also tells a server that never became ready within the
    // constructor's 200 tries, 10 ms apart (about two seconds).
    bool running() const { return pid_ > 0 && Accepts(); }
    fs::path OutDir(const char* name) const { return root_ / name; }

    std::vector<std::string> contents;

private:
    bool Accepts() const {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }

    fs::path root_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// Blocks until the program ends. Death by a signal counts as failure, just like a non-zero exit
// code or a failed start.
bool RunToSuccess(std::vector<std::string> args) {
    pid_t pid = Spawn(std::move(args));
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Nginx& Server() {
    static Nginx server;
    return server;
}

void BM_GetAsync(benchmark::State& state) {
    auto& server = Server();
    if (!server.running()) return state.SkipWithError("nginx did not start");
    host::Log::SetConsoleEnabled(false);
    host::Engine engine;
    engine.uncapped = true;
    fs::path out = server.OutDir("ours");
    std::vector<DownloadObject> objects;
    for (int i = 0; i < kFiles; ++i)
        objects.push_back(
            Game::Downloads::test::ObjectFor(out / Nginx::Name(i), server.contents[static_cast<std::size_t>(i)]));
    // Kept across all iterations, so the counter reports the single worst frame of the run and not
    // an average.
    std::chrono::steady_clock::duration longestFrame{};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        std::vector<host::Task<std::string>> tasks;
        for (int i = 0; i < kFiles; ++i)
            tasks.push_back(ResumableDownload::GetAsync(server.Url(i), objects[static_cast<std::size_t>(i)], {},
                                                        nullptr, 3, false));
        auto pending = [&] {
            for (auto& t : tasks)
                if (!t.isCompleted()) return true;
            return false;
        };
        // The tasks advance while this loop runs frames. Only RunFrame counts towards the longest
        // frame; the wait for network activity falls outside it but still inside the benchmark's
        // wall time.
        while (pending()) {
            const auto frameStart = std::chrono::steady_clock::now();
            engine.RunFrame();
            longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - frameStart);
            host::net::HttpClient::Of(engine).Wait(1);
        }
        for (auto& t : tasks)
            if (t.status() != host::TaskStatus::Succeeded) state.SkipWithError("a download failed");
    }
    state.counters["frame_max_ms"] = std::chrono::duration<double, std::milli>(longestFrame).count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles *
                            static_cast<std::int64_t>(kFileSize));
}

void BM_CurlParallel(benchmark::State& state) {
    auto& server = Server();
    if (!server.running()) return state.SkipWithError("nginx did not start");
    fs::path out = server.OutDir("curl");
    {
        // Writes md5sum's check format: hash, two spaces, path. The enclosing block closes the
        // stream, so the list is on disk before md5sum reads it, and it lies outside the output
        // folder that each iteration deletes.
        std::ofstream list(server.OutDir("curl.md5"));
        for (int i = 0; i < kFiles; ++i)
            list << host::crypto::Md5Hex(server.contents[static_cast<std::size_t>(i)]) << "  "
                 << (out / Nginx::Name(i)).string() << "\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        std::vector<std::string> args = {"curl",       "--silent",       "--fail",
                                         "--parallel", "--parallel-max", std::to_string(kFiles)};
        for (int i = 0; i < kFiles; ++i) {
            args.push_back("-o");
            args.push_back((out / Nginx::Name(i)).string());
            args.push_back(server.Url(i));
        }
        state.ResumeTiming();
        // Both child processes run within the timed span, one after the other, so the peer's time
        // is fetch plus verification.
        if (!RunToSuccess(args)) state.SkipWithError("curl failed");
        std::vector<std::string> sums = {"md5sum", "--quiet", "-c", (server.OutDir("curl.md5")).string()};
        if (!RunToSuccess(sums)) state.SkipWithError("md5sum found a wrong file");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles *
                            static_cast<std::int64_t>(kFileSize));
}

// Wall time is needed because the peer's work happens in child processes, whose CPU time this
// process's own clock would not show.
BENCHMARK(BM_GetAsync)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlParallel)->UseRealTime()->Iterations(5);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRow(r, "content update 64x4MiB", "BM_GetAsync", "BM_CurlParallel");
        // The counter is missing when the benchmark returned early because the server was not
        // running, hence the check before at().
        if (const auto* ours = r.Find("BM_GetAsync"); ours && ours->counters.count("frame_max_ms"))
            std::printf("update frame time max ms: %.2f (ours %.2f ms / limit 20 ms)\n",
                        ours->counters.at("frame_max_ms"), ours->counters.at("frame_max_ms"));
    });
}
