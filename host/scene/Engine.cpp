#include "host/scene/Engine.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "host/log/Guarded.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
Engine* Engine::current_ = nullptr;

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)), scenes_(std::make_unique<SceneManager>()) {
    previous_ = current_;
    current_ = this;
    time_.startClock = clock_->Now();
    time_.lastFrameClock = time_.startClock;
}

Engine::~Engine() {
    shuttingDown_ = true;
    scenes_->UnloadAll();
    destroyQueue_.clear();
    // A service going away can reach another one (a coroutine frame the task
    // scheduler drops runs destructors that look one up); one created then is
    // taken down in turn, so the list is consumed from its end.
    while (!serviceOrder_.empty()) {
        const std::size_t slot = serviceOrder_.back();
        serviceOrder_.pop_back();
        // Out of the table first: a lookup meanwhile finds it gone.
        std::unique_ptr<EngineService> service = std::move(services_[slot]);
        service.reset();
    }
    hooks_.clear();
    scenes_.reset();
    current_ = previous_;
}

void Engine::ThrowNoEngine() {
    throw InvalidOperationError("no engine is running");
}

std::size_t Engine::NextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Engine::AdoptService(std::size_t slot, std::unique_ptr<EngineService> service) {
    if (slot >= services_.size()) services_.resize(slot + 1);
    services_[slot] = std::move(service);
    serviceOrder_.push_back(slot);
}

Engine::HookId Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    HookId id = nextHook_++;
    hooks_.push_back(std::make_unique<Hook>(Hook{id, phase, std::move(hook)}));
    return id;
}

void Engine::RemoveFrameHook(HookId id) {
    for (auto& h : hooks_)
        if (h->id == id) {
            h->removed = true;
            hooksRemoved_ = true;
        }
}

void Engine::RunHooks(FramePhase phase) {
    // Hooks added while running start with the next frame.
    std::size_t count = hooks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Hook& hook = *hooks_[i];
        if (hook.phase != phase || hook.removed) continue;
        Guarded(hook.fn);
    }
}

namespace {
// The phase lists keep a flag in the low bit of each component's address.
static_assert(alignof(Component) > 1);
// Components are separate allocations, so each call starts with a cache miss
// on the object; asking for it this many entries early hides most of it.
constexpr std::size_t kWalkAhead = 8;
constexpr std::uint8_t kPhaseBits[3] = {Component::kFixedUpdate, Component::kUpdate, Component::kLateUpdate};
}  // namespace

void Engine::OnComponentLive(Component& c) {
    const bool callable = c.started_ && !c.dead_;
    for (std::size_t p = 0; p < 3; ++p) {
        if (!(c.phases_ & kPhaseBits[p])) continue;
        c.phaseSlots_[p] = static_cast<int>(phaseLive_[p].Append(&c, callable));
    }
    if (!c.counted_) ++liveCount_;
    c.counted_ = true;
}

void Engine::OnComponentDead(Component& c) {
    for (std::size_t p = 0; p < 3; ++p) {
        const int slot = c.phaseSlots_[p];
        c.phaseSlots_[p] = -1;
        if (slot < 0 || !phaseLive_[p].Holds(static_cast<std::size_t>(slot), &c)) continue;
        phaseLive_[p].Clear(static_cast<std::size_t>(slot));
        liveHoles_ = true;
    }
    if (c.counted_) --liveCount_;
    c.counted_ = false;
    if (c.startQueued_) {
        std::replace(startQueue_.begin(), startQueue_.end(), &c, static_cast<Component*>(nullptr));
        c.startQueued_ = false;
    }
}

void Engine::OnComponentDestroyed(Component& c) {
    SetCallable(c, false);
}

void Engine::SetCallable(Component& c, bool callable) {
    for (std::size_t p = 0; p < 3; ++p) {
        const int slot = c.phaseSlots_[p];
        if (slot < 0 || !phaseLive_[p].Holds(static_cast<std::size_t>(slot), &c)) continue;
        phaseLive_[p].SetCallable(static_cast<std::size_t>(slot), callable);
    }
}

void Engine::QueueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Engine::QueueDestroy(Object& o, double atGameTime) {
    destroyQueue_.push_back({o.lifeState(), &o, atGameTime});
}

void Engine::CancelQueuedDestroy(const Object& o) {
    std::erase_if(destroyQueue_, [&](const PendingDestroy& d) { return d.life == o.lifeState(); });
}

void Engine::UpdateTime() {
    double now = clock_->Now();
    double unscaled = std::max(0.0, now - time_.lastFrameClock);
    time_.lastFrameClock = now;
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    time_.deltaTime = std::min(unscaled, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtime = now - time_.startClock;
    ++time_.frameCount;
}

void Engine::RunStarts() {
    // Components enabled by a Start call start in the same pass. The queue is
    // walked in place so that a component disabled or freed by an earlier
    // Start is cleared from it (OnComponentDead) before it is reached.
    std::size_t begin = 0;
    for (int round = 0; round < 64 && begin < startQueue_.size(); ++round) {
        std::size_t end = startQueue_.size();
        for (std::size_t i = begin; i < end; ++i) {
            Component* c = startQueue_[i];
            if (!c) continue;
            startQueue_[i] = nullptr;
            c->startQueued_ = false;
            if (!c->live_ || c->started_ || c->isDestroyed()) continue;
            c->started_ = true;
            SetCallable(*c, true);
            Guarded([c] { ComponentAccess::Start(*c); });
        }
        begin = end;
    }
    startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(begin));
}

template <void (*Call)(Component&)>
void Engine::ForEachLive(PhaseList& list) {
    // Components that go live during the walk are first called next frame.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kWalkAhead < count) __builtin_prefetch(list.At(i + kWalkAhead));
        Component* c = list.Callable(i);
        if (!c) continue;
        Guarded([c] { Call(*c); });
    }
}

void Engine::RunFixedSteps() {
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + Time::kEpsilon) {
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        ForEachLive<&ComponentAccess::FixedUpdate>(phaseLive_[0]);
        time_.inFixedStep = false;
    }
}

void Engine::Compact() {
    if (!liveHoles_) return;
    for (std::size_t p = 0; p < 3; ++p)
        phaseLive_[p].Compact([p](Component& c, std::size_t slot) { c.phaseSlots_[p] = static_cast<int>(slot); });
    liveHoles_ = false;
}

void Engine::EraseRemovedHooks() {
    if (!hooksRemoved_) return;
    std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
    hooksRemoved_ = false;
}

void Engine::ProcessDestroys(bool all) {
    if (destroyQueue_.empty()) return;
    std::vector<PendingDestroy> due;
    std::erase_if(destroyQueue_, [&](PendingDestroy& d) {
        if (!all && d.at > time_.time + Time::kEpsilon) return false;
        due.push_back(std::move(d));
        return true;
    });
    for (auto& d : due) {
        if (d.life->freed) continue;
        Object* o = d.object;
        Guarded([o] { Object::DestroyImmediate(o); });
    }
}

void Engine::RunFrame() {
    insideFrame_ = true;
    UpdateTime();
    Guarded([this] { scenes_->ProcessPendingLoads(); });
    RunHooks(FramePhase::Input);
    input_.BeginFrame();
    RunHooks(FramePhase::EarlyUpdate);
    RunStarts();
    RunFixedSteps();
    RunStarts();
    ForEachLive<&ComponentAccess::Update>(phaseLive_[1]);
    RunHooks(FramePhase::Update);
    ForEachLive<&ComponentAccess::LateUpdate>(phaseLive_[2]);
    RunHooks(FramePhase::LateUpdate);
    RunHooks(FramePhase::Render);
    RunHooks(FramePhase::EndOfFrame);
    ProcessDestroys(false);
    Compact();
    EraseRemovedHooks();
    insideFrame_ = false;
}

int Engine::Run(int maxFrames) {
    int frames = 0;
    while (!quit_ && (maxFrames < 0 || frames < maxFrames)) {
        double frameStart = clock_->Now();
        RunFrame();
        ++frames;
        if (!uncapped && targetFrameRate > 0) clock_->SleepUntil(frameStart + 1.0 / targetFrameRate);
    }
    return frames;
}

}  // namespace resident::host
