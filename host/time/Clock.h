#pragma once

#include <chrono>

namespace resident::host {

// Source of monotonic seconds for the frame loop. The player uses real time;
// tests use a manual clock so frames and waits are deterministic.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
    // Lets the frame pacing wait until `seconds`; a manual clock just jumps there.
    virtual void SleepUntil(double seconds) = 0;
    virtual bool isReal() const = 0;
};

class RealClock final : public Clock {
public:
    double Now() const override;
    void SleepUntil(double seconds) override;
    bool isReal() const override { return true; }

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

class ManualClock final : public Clock {
public:
    double Now() const override { return now_; }
    void SleepUntil(double seconds) override {
        if (seconds > now_) now_ = seconds;
    }
    bool isReal() const override { return false; }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double seconds) { now_ = seconds; }

private:
    double now_ = 0;
};

}  // namespace resident::host
