#include "player/FirstFrameReport.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "host/graphics/GraphicsDevice.h"
#include "host/log/Log.h"

namespace resident::player {

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A pipe whose reader went away must cost the player a warning, not its life:
// SIGPIPE is held back for the write and a pending one taken before it goes on.
bool WriteWithoutSigpipe(int fd, const std::string& text) {
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const bool written = WriteAll(fd, text);
    const int error = errno;
    if (!written && error == EPIPE) {
        const timespec none{};
        while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return written;
}

}  // namespace

FirstFrameReport::FirstFrameReport(host::Engine& engine, int fd) : engine_(engine), fd_(fd) {
    if (fd_ < 0) return;
    hook_ = engine_.AddFrameHook(host::FramePhase::EndOfFrame, [this] { Report(); });
}

FirstFrameReport::~FirstFrameReport() {
    if (hook_) engine_.RemoveFrameHook(hook_);
    Close();
}

void FirstFrameReport::Report() {
    engine_.RemoveFrameHook(hook_);
    hook_ = 0;
    host::GraphicsDevice::Finish();
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    if (!WriteWithoutSigpipe(fd_, std::to_string(nanoseconds) + "\n"))
        host::Log::Warning("[Player] cannot report the first frame to file descriptor " + std::to_string(fd_) + ": " +
                           std::strerror(errno));
    Close();
}

void FirstFrameReport::Close() {
    // The standard streams stay: the player still writes to them.
    if (fd_ > STDERR_FILENO) ::close(fd_);
    fd_ = -1;
}

}  // namespace resident::player
