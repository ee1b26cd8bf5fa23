#include "host/routines/Routine.h"

#include <utility>

#include "host/Errors.h"

namespace resident::host {
namespace {
const WaitInstruction kNothing;
}  // namespace

bool Routine::MoveNext() {
    if (!frame_ || !frame_->handle) return false;
    if (frame_->stepping) throw InvalidOperationError("A routine cannot step itself.");
    // The body may drop every other copy of this routine, this one included.
    auto frame = frame_;
    frame->stepping = true;
    frame->handle.resume();
    frame->stepping = false;
    if (frame->error) {
        frame->Release();
        frame->current.emplace<std::monostate>();
        std::rethrow_exception(std::exchange(frame->error, nullptr));
    }
    if (!frame->handle.done()) return true;
    // Free the body's locals now rather than when the last copy goes.
    frame->Release();
    frame->current.emplace<std::monostate>();
    return false;
}

const WaitInstruction& Routine::Current() const {
    return frame_ ? frame_->current : kNothing;
}

bool Routine::done() const {
    return !frame_ || !frame_->handle;
}

}  // namespace resident::host
