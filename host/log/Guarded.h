#pragma once

#include <exception>
#include <utility>

#include "host/log/Log.h"

namespace resident::host {

// Runs a hook for a walk over many (lifecycle calls, frame hooks, deferred
// destruction): an exception is logged with its stack trace and the walk goes
// on, as it does for Update.
template <class F>
void Guarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

}  // namespace resident::host
