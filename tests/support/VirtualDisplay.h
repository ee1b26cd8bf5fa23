/*
 * Launches an Xvfb child process for a test and ends it again. FindServer supplies the program
 * path for Start, which tries display numbers until a server's socket shows up. Stop, which the
 * destructor also runs, terminates and reaps that child, and name gives the chosen display as
 * ":N".
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace resident::host::test {

// A private X server for a test, on a display number no one else uses.
class VirtualDisplay {
public:
    // The Xvfb program, or "" where it is not installed.
    static std::string FindServer() {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
            std::filesystem::path p = std::filesystem::path(dir) / "Xvfb";
            if (std::filesystem::exists(p)) return p.string();
        }
        return {};
    }

    bool Start(const std::string& server, const std::string& screen = "800x600x24") {
        // The process id spreads test processes over different starting numbers: pid 1234 starts
        // at 70 + 34 = 104, then tries 111, 118 and so on below 400.
        for (int display = 70 + getpid() % 100; display < 400; display += 7) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            if (std::filesystem::exists(socket) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
                continue;
            name_ = ":" + std::to_string(display);
            pid_ = fork();
            if (pid_ == 0) {
                execl(server.c_str(), "Xvfb", name_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            // Looks for the socket up to 100 times, 50 ms apart, so about five seconds pass before
            // this number is given up for the next.
            for (int i = 0; i < 100; ++i) {
                if (std::filesystem::exists(socket)) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            Stop();
        }
        return false;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    ~VirtualDisplay() { Stop(); }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace resident::host::test
