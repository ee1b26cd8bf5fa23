/*
 * Gives time as seconds on the steady clock counted from origin_, so changes to the system time do
 * not shift it, and sleeps until a point on that same scale.
 */
#include "host/time/Clock.h"

#include <thread>

namespace resident::host {

double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

// A moment already past returns without waiting.
void RealClock::SleepUntil(double seconds) {
    auto target = origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(seconds));
    std::this_thread::sleep_until(target);
}

}  // namespace resident::host
