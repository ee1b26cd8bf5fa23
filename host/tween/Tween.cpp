/*
 * Builds entries for delayed calls and float tweens and hands them to the current engine's
 * TweenRunner, which stamps their start and advances them. An entry with a setter is a tween; one
 * without is a delayed call whose work sits in onComplete. Creating or reserving goes through
 * TweenRunner::Current(), while KillAll, activeCount and runtimeObject first check that an engine
 * is running.
 */
#include "host/tween/Tween.h"

#include <memory>

#include "host/Errors.h"
#include "host/scene/Engine.h"
#include "host/tween/TweenRunner.h"

namespace resident::host {

void Tween::Init(int capacity) {
    TweenRunner::Current().Reserve(capacity);
}

int Tween::capacity() {
    return TweenRunner::Current().capacity();
}

// A zero or negative delay is already due at the first update that considers the entry.
TweenHandle Tween::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    if (!callback) throw ArgumentError("A delayed call needs a callback.");
    auto entry = std::make_shared<detail::TweenEntry>();
    entry->onComplete = std::move(callback);
    entry->duration = delay;
    // Unscaled time is the default, so the call still comes while the time scale is 0.
    entry->base = ignoreTimeScale ? TimeBase::Unscaled : TimeBase::Game;
    return TweenRunner::Current().Add(std::move(entry));
}

// A null link leaves the call unlinked, so it then behaves like the overload without one.
TweenHandle Tween::DelayedCall(SceneObject* link, float delay, std::function<void()> callback, bool ignoreTimeScale) {
    return DelayedCall(delay, std::move(callback), ignoreTimeScale).SetLink(link);
}

// The getter may be empty: the tween then starts at endValue and the setter receives that value on
// each update.
TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                      float duration) {
    if (!setter) throw ArgumentError("A tween needs a setter.");
    auto entry = std::make_shared<detail::TweenEntry>();
    entry->getter = std::move(getter);
    entry->setter = std::move(setter);
    entry->to = endValue;
    entry->duration = duration;
    return TweenRunner::Current().Add(std::move(entry));
}

void Tween::KillAll() {
    if (Engine::TryCurrent()) TweenRunner::Current().KillAll();
}

std::size_t Tween::activeCount() {
    return Engine::TryCurrent() ? TweenRunner::Current().activeCount() : 0;
}

SceneObject* Tween::runtimeObject() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->Service<TweenRunner>().runtimeObject() : nullptr;
}

}  // namespace resident::host
