#pragma once

#include <cstdint>

namespace resident {

// Measures real time since start-up of the running engine, so that it follows
// the injected clock (real in the player, manual in tests).
class Stopwatch {
public:
    static Stopwatch StartNew();
    void Restart();
    double ElapsedSeconds() const;
    std::int64_t ElapsedMilliseconds() const;

private:
    double start_ = 0;
};

}  // namespace resident
