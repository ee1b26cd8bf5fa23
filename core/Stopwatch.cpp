#include "core/Stopwatch.h"

#include <cmath>

#include "host/time/Time.h"

namespace resident {

Stopwatch Stopwatch::StartNew() {
    Stopwatch watch;
    watch.Restart();
    return watch;
}

void Stopwatch::Restart() {
    start_ = host::Time::realtimeSinceStartupAsDouble();
}

double Stopwatch::ElapsedSeconds() const {
    return host::Time::realtimeSinceStartupAsDouble() - start_;
}

// Whole milliseconds, cut off rather than rounded, as a stopwatch counts them.
std::int64_t Stopwatch::ElapsedMilliseconds() const {
    return static_cast<std::int64_t>(std::floor(ElapsedSeconds() * 1000.0 + 1e-9));
}

}  // namespace resident
