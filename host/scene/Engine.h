#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "host/input/Input.h"
#include "host/object/Object.h"
#include "host/scene/PhaseList.h"
#include "host/scene/SceneManager.h"
#include "host/time/Clock.h"
#include "host/time/Time.h"

namespace resident::host {

class Component;
class Object;

// Points in the frame where other host modules run their own work.
enum class FramePhase {
    EarlyUpdate,  // after time and input, before fixed steps (network pumping)
    Update,       // after component updates: tasks and routines resume here
    LateUpdate,   // after component late updates
    Render,       // cameras and render passes
    EndOfFrame,   // after rendering: end-of-frame waits
    Input,        // before input is published: a window pumps its events here
};

// A module-owned object that lives as long as the engine (task scheduler,
// routine runner, HTTP client, the state behind the static facades...).
// Created on first use by Engine::Service<T>(); destroyed after the scenes
// are torn down, in the reverse order of creation.
class EngineService {
public:
    virtual ~EngineService() = default;
};

// The frame loop and everything it owns: clock, time, input, scenes, the live
// component lists and deferred destruction. One engine runs at a time; the
// static facades (Time, Input, SceneManager::Current...) read the current one.
class Engine {
public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<RealClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Inline: awaits and posts ask for the current engine on hot paths.
    static Engine& Current() {
        if (!current_) ThrowNoEngine();
        return *current_;
    }
    static Engine* TryCurrent() { return current_; }

    Clock& clock() { return *clock_; }
    TimeState& time() { return time_; }
    InputState& input() { return input_; }
    SceneManager& scenes() { return *scenes_; }

    // Runs one frame: time, pending scene load, input hooks, input, early hooks, starts,
    // fixed steps, updates, update hooks, late updates, late hooks, render,
    // end-of-frame hooks, deferred destruction.
    void RunFrame();
    // Runs frames until quit is requested or `maxFrames` ran (negative: no limit).
    // Paces to the target frame rate on a real clock unless uncapped.
    int Run(int maxFrames = -1);
    void RequestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    bool uncapped = false;
    // False while an editor shows the scenes without playing them: components
    // that act differently at edit time read it through Application::isPlaying().
    bool playing = true;
    static constexpr int kDefaultTargetFrameRate = 60;
    // Frames per second the pacing aims at; 0 or less runs as fast as possible.
    int targetFrameRate = kDefaultTargetFrameRate;
    // The thread that created the engine: the main thread.
    std::thread::id mainThread() const { return mainThread_; }
    bool insideFrame() const { return insideFrame_; }

    using HookId = std::uint64_t;
    HookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(HookId id);

    // A service of type T, created on first use. Each service type has a
    // fixed slot, so the lookup is one index on every call.
    template <class T>
    T& Service() {
        const std::size_t slot = ServiceSlot<T>();
        if (slot < services_.size() && services_[slot]) [[likely]]
            return static_cast<T&>(*services_[slot]);
        return CreateService<T>(slot);
    }
    // The service of type T when it was created, otherwise null.
    template <class T>
    T* FindService() const {
        const std::size_t slot = ServiceSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot].get()) : nullptr;
    }

    // Component bookkeeping, called by Component and SceneObject.
    void OnComponentLive(Component& c);
    void OnComponentDead(Component& c);
    void QueueStart(Component& c);
    // A live component marked destroyed: no per-frame hook of it runs from now on.
    void OnComponentDestroyed(Component& c);
    void QueueDestroy(Object& o, double atGameTime);
    void CancelQueuedDestroy(const Object& o);
    std::size_t liveComponentCount() const { return liveCount_; }

private:
    void UpdateTime();
    void RunStarts();
    void RunFixedSteps();
    template <void (*Call)(Component&)>
    void ForEachLive(PhaseList& list);
    void SetCallable(Component& c, bool callable);
    void Compact();
    void EraseRemovedHooks();
    void RunHooks(FramePhase phase);
    void ProcessDestroys(bool all);

    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;
    };
    struct PendingDestroy {
        std::shared_ptr<LifeState> life;
        Object* object;
        double at;
    };

    std::unique_ptr<Clock> clock_;
    TimeState time_;
    InputState input_;
    std::unique_ptr<SceneManager> scenes_;
    // The live components that override each per-frame hook (fixed, update,
    // late), in the order they went live; compacted at the end of the frame.
    PhaseList phaseLive_[3];
    std::size_t liveCount_ = 0;
    bool liveHoles_ = false;
    std::vector<Component*> startQueue_;
    std::vector<PendingDestroy> destroyQueue_;
    // Boxed so a running hook stays put when another one is added; removed
    // hooks are erased between frames.
    std::vector<std::unique_ptr<Hook>> hooks_;
    bool hooksRemoved_ = false;
    HookId nextHook_ = 1;
    template <class T>
    static std::size_t ServiceSlot() {
        static const std::size_t slot = NextServiceSlot();
        return slot;
    }
    static std::size_t NextServiceSlot();
    // Out of line, so the lookup inlined into hot paths stays a few instructions.
    template <class T>
    [[gnu::noinline]] T& CreateService(std::size_t slot) {
        auto created = std::make_unique<T>(*this);
        T& raw = *created;
        AdoptService(slot, std::move(created));
        return raw;
    }
    void AdoptService(std::size_t slot, std::unique_ptr<EngineService> service);

    // Indexed by service slot; destroyed in the reverse order of creation.
    std::vector<std::unique_ptr<EngineService>> services_;
    std::vector<std::size_t> serviceOrder_;
    [[noreturn]] static void ThrowNoEngine();
    static Engine* current_;
    Engine* previous_ = nullptr;
    std::thread::id mainThread_ = std::this_thread::get_id();
    bool quit_ = false;
    bool insideFrame_ = false;
    bool shuttingDown_ = false;
};

}  // namespace resident::host
