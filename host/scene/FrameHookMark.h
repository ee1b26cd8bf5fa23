#pragma once

#include <cstdint>

#include "host/scene/Engine.h"

namespace resident::host {

// Tells which frame's run of one frame hook is still ahead, for a service
// that resumes waits from that hook. The hook marks each run; a wait armed
// earlier in the same frame is due in that frame's run, one armed after it
// (or outside a frame) in the next frame's.
class FrameHookMark {
public:
    void Ran(std::int32_t frame) { ranFrame_ = frame; }

    std::int32_t NextRunFrame(Engine& engine) const {
        const std::int32_t frame = engine.time().frameCount;
        const bool runStillAhead = engine.insideFrame() && ranFrame_ != frame;
        return runStillAhead ? frame : frame + 1;
    }

private:
    std::int32_t ranFrame_ = -1;
};

}  // namespace resident::host
