#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/object/Object.h"
#include "host/scene/Engine.h"
#include "host/time/Time.h"
#include "host/tween/Ease.h"
#include "host/tween/TweenHandle.h"

namespace resident::host {

class SceneObject;

namespace detail {

// One delayed call or float tween. A delayed call has no setter; its callback
// is `onComplete`.
struct TweenEntry {
    std::function<float()> getter;
    std::function<void(float)> setter;
    std::function<void()> onComplete;
    float from = 0;
    float to = 0;
    double duration = 0;  // the delay, for a delayed call
    double startTime = 0;
    TimeBase base = TimeBase::Game;
    std::int32_t createdFrame = 0;
    Ease ease = Ease::Linear;
    Ref<SceneObject> link;
    bool linked = false;
    bool started = false;
    bool active = true;
};

}  // namespace detail

// The tweens of one engine. They advance in the update of a component on the
// root object "[TweenRuntime]", which survives scene loads and is created with
// the first tween (again, if something destroyed it).
class TweenRunner final : public EngineService {
public:
    explicit TweenRunner(Engine& engine);
    ~TweenRunner() override;
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    static TweenRunner& Current();

    void Reserve(int capacity);
    int capacity() const { return capacity_; }
    TweenHandle Add(std::shared_ptr<detail::TweenEntry> entry);
    void KillAll();
    std::size_t activeCount() const;
    SceneObject* runtimeObject() const { return runtime_.get(); }

    // Advances every tween; called by the runtime object's component.
    void Tick();

private:
    void EnsureRuntimeObject();
    static void Advance(detail::TweenEntry& entry);

    Engine& engine_;
    int capacity_ = 0;
    std::vector<std::shared_ptr<detail::TweenEntry>> entries_;
    Ref<SceneObject> runtime_;
    bool ticking_ = false;
};

}  // namespace resident::host
