#pragma once

#include <sys/single_threaded.h>

#include <cstdio>
#include <string>

#include "bench/support/RatioReporter.h"

namespace resident::bench {

// A time per iteration in the unit that keeps three or four digits.
inline std::string FormatTime(double nanoseconds) {
    char text[32];
    if (nanoseconds < 1e3)
        std::snprintf(text, sizeof text, "%.2f ns", nanoseconds);
    else if (nanoseconds < 1e6)
        std::snprintf(text, sizeof text, "%.2f us", nanoseconds / 1e3);
    else if (nanoseconds < 1e9)
        std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
    else
        std::snprintf(text, sizeof text, "%.3f s", nanoseconds / 1e9);
    return text;
}

// Prints one row on a line of its own, the form the bench runner collects:
//   <name>: <ratio> (ours <time> / peer <time>)
// Both benchmarks must report in nanoseconds (the library's default unit).
inline bool PrintRow(const RatioReporter& r, const std::string& name, const std::string& ours,
                     const std::string& peer) {
    const RatioReporter::Figures* a = r.Find(ours);
    const RatioReporter::Figures* b = r.Find(peer);
    if (!a || !b || b->time <= 0) return false;
    std::printf("%s: %.2f (ours %s / peer %s)\n", name.c_str(), a->time / b->time, FormatTime(a->time).c_str(),
                FormatTime(b->time).c_str());
    return true;
}

// Whether the C library still runs this process as single-threaded: once a
// second thread has existed, every shared-pointer copy is an atomic operation.
inline bool SingleThreaded() {
    return __libc_single_threaded != 0;
}

}  // namespace resident::bench
