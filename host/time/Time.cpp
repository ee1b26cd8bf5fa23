/*
 * Serves the engine's time values to static callers by looking up the current engine on each call,
 * so nothing is cached here. The getters read the TimeState that the engine owns, and the two
 * setters write to it. During a fixed step, time(), deltaTime() and the Game base switch to the
 * fixed-step values, so the same calling code works in both kinds of update. Without a running
 * engine the getters return fallbacks and the setters do nothing.
 */
#include "host/time/Time.h"

#include "host/scene/Engine.h"

namespace resident::host {
namespace {
// Null when no engine is running, so callers must check the result before using it.
TimeState* State() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->time() : nullptr;
}
}  // namespace

float Time::time() {
    auto* s = State();
    if (!s) return 0;
    return static_cast<float>(s->inFixedStep ? s->fixedTime : s->time);
}
float Time::deltaTime() {
    auto* s = State();
    if (!s) return 0;
    return static_cast<float>(s->inFixedStep ? s->fixedDeltaTime : s->deltaTime);
}
float Time::unscaledTime() {
    auto* s = State();
    return s ? static_cast<float>(s->unscaledTime) : 0;
}
float Time::unscaledDeltaTime() {
    auto* s = State();
    return s ? static_cast<float>(s->unscaledDeltaTime) : 0;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}
// Stays in double precision, because a float near 100000 seconds can only step by about 0.008.
double Time::realtimeSinceStartupAsDouble() {
    Engine* e = Engine::TryCurrent();
    if (!e) return 0;
    // Real time moves on inside a frame, unlike the frame-stamped bases.
    return e->clock().Now() - e->time().startClock;
}
// The fallback matches the TimeState default, so a caller that divides by the step never gets
// zero.
float Time::fixedDeltaTime() {
    auto* s = State();
    return s ? static_cast<float>(s->fixedDeltaTime) : 0.02f;
}
// Zero and negative steps are ignored and the previous step stays in force.
void Time::setFixedDeltaTime(float seconds) {
    if (auto* s = State(); s && seconds > 0) s->fixedDeltaTime = seconds;
}
float Time::fixedTime() {
    auto* s = State();
    return s ? static_cast<float>(s->fixedTime) : 0;
}
float Time::timeScale() {
    auto* s = State();
    return s ? static_cast<float>(s->timeScale) : 1;
}
// Negative scales become 0, so scaled time can stop but not be asked to run backwards: -2 is
// stored as 0.
void Time::setTimeScale(float scale) {
    if (auto* s = State()) s->timeScale = scale < 0 ? 0 : scale;
}
float Time::maximumDeltaTime() {
    auto* s = State();
    return s ? static_cast<float>(s->maximumDeltaTime) : 1.0f / 3.0f;
}
std::int32_t Time::frameCount() {
    auto* s = State();
    return s ? s->frameCount : 0;
}
bool Time::inFixedTimeStep() {
    auto* s = State();
    return s && s->inFixedStep;
}
// Returns doubles, unlike time() and unscaledTime(), which keeps Reached's tiny tolerance
// meaningful.
double Time::Now(TimeBase base) {
    auto* s = State();
    if (!s) return 0;
    switch (base) {
        case TimeBase::Game:
            return s->inFixedStep ? s->fixedTime : s->time;
        case TimeBase::Unscaled:
            return s->unscaledTime;
        case TimeBase::Realtime:
            return realtimeSinceStartupAsDouble();
    }
    return 0;
}

}  // namespace resident::host
