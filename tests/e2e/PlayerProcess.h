#pragma once

// The real player binary started as a separate process, as a person (or a
// CI job) starts it: its own environment, its output in a file, ended by a
// time limit if it hangs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace resident::e2e {

namespace fs = std::filesystem;

struct PlayerRun {
    int exitCode = -1;  // -1: killed (by the time limit or on purpose)
    std::string output;

    bool Has(std::string_view text) const { return output.find(text) != std::string::npos; }
    std::size_t Count(std::string_view text) const {
        std::size_t n = 0;
        for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
        return n;
    }
};

class PlayerProcess {
public:
    // `env` entries ("NAME=value") are added to this process's environment
    // without the display and the test runner's log silencing, so the player
    // runs headless and says everything.
    PlayerProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, fs::path output)
        : output_(std::move(output)) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "RESIDENT_LOG_QUIET" ||
                name == "SDL_AUDIODRIVER" || name == "SDL_DISKAUDIOFILE")
                continue;
            environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<std::string> argv{RESIDENT_PLAYER_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ != 0) return;
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        for (auto& s : environment) e.push_back(s.data());
        a.push_back(nullptr);
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    ~PlayerProcess() {
        if (pid_ > 0 && !reaped_) Kill();
    }
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Waits for the end; past the limit the player is killed and the run reads as killed.
    PlayerRun Wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) return Kill();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        reaped_ = true;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output()};
    }

    // SIGKILL: no handler, no flush, no clean-up; what is on disk is what a crash leaves.
    PlayerRun Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return {-1, output()};
    }

    std::string output() const {
        std::ifstream in(output_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    fs::path output_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace resident::e2e
