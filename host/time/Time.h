#pragma once

#include <cstdint>

namespace resident::host {

enum class TimeBase { Game, Unscaled, Realtime };

// The frame loop's time bases, read by everyone through Time::... while an
// engine runs. Values are single precision where the engine exposes them so.
class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float fixedTime();
    static float timeScale();
    static void setTimeScale(float scale);
    static float maximumDeltaTime();
    static std::int32_t frameCount();
    static bool inFixedTimeStep();
    static double Now(TimeBase base);
    // Whether `due` has come on `base`, allowing for the rounding frame times accumulate.
    static bool Reached(TimeBase base, double due) { return Now(base) >= due - kEpsilon; }

    // Frame times accumulate rounding; a moment due "now" must not slip a frame.
    static constexpr double kEpsilon = 1e-9;
};

// The state behind Time, owned by the engine.
struct TimeState {
    double time = 0;
    double deltaTime = 0;
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    double realtime = 0;
    double fixedTime = 0;
    double fixedDeltaTime = 0.02;
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0;
    std::int32_t frameCount = 0;
    bool inFixedStep = false;
    double startClock = 0;
    double lastFrameClock = 0;
};

}  // namespace resident::host
