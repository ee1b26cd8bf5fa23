#pragma once

#include "host/scene/Engine.h"

namespace resident::player {

// Tells whoever measures the player's start the moment its first frame was
// drawn: the monotonic clock's nanoseconds as a decimal line, written once to
// a file descriptor it handed over (a pipe's end, say), which is then closed
// so that the reader sees the end. The frame counts once the GPU has carried
// it out, not when its commands were queued.
class FirstFrameReport {
public:
    // Nothing is reported for a negative `fd`. Hooks the end of the frame, so
    // it must come after whatever presents the frame there.
    FirstFrameReport(host::Engine& engine, int fd);
    ~FirstFrameReport();
    FirstFrameReport(const FirstFrameReport&) = delete;
    FirstFrameReport& operator=(const FirstFrameReport&) = delete;

private:
    void Report();
    void Close();

    host::Engine& engine_;
    int fd_;
    host::Engine::HookId hook_ = 0;
};

}  // namespace resident::player
