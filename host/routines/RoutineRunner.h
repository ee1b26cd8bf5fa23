#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/object/Object.h"
#include "host/routines/Routine.h"
#include "host/routines/RoutineHandle.h"
#include "host/scene/Engine.h"
#include "host/scene/FrameHookMark.h"

namespace resident::host {

class Component;

namespace detail {

enum class RoutineWait : std::uint8_t { NextFrame, Seconds, Realtime, Until, While, EndOfFrame, Handle, Operation };

// A routine started on a component: the stack of nested routines it is in
// (outermost first) and what its innermost step waits for.
struct RunningRoutine {
    Ref<Component> owner;
    std::uint32_t ownerDeactivations = 0;  // the owner's count when started
    std::vector<Routine> stack;
    RoutineWait wait = RoutineWait::NextFrame;
    double due = 0;
    std::int32_t earliestFrame = 0;
    bool finished = false;
    bool stepping = false;
};

}  // namespace detail

// Runs the routines started on components. Steps resume in the Update phase
// (after the component updates) or, for end-of-frame waits, in the EndOfFrame
// phase. A routine ends with its body, when stopped, when its component is
// destroyed or its scene object becomes inactive (disabling the component
// alone does not stop it), or when a step throws (the exception is logged).
class RoutineRunner final : public EngineService {
public:
    explicit RoutineRunner(Engine& engine);
    ~RoutineRunner() override;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    static RoutineRunner& Current();

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(const Component& owner, const RoutineHandle& handle);
    void StopAll(const Component& owner);
    std::size_t runningCount() const;

private:
    void RunPhase(bool endOfFrame);
    // Runs steps (entering and leaving nested routines) until one yields a wait.
    void Advance(detail::RunningRoutine& routine);
    void Arm(detail::RunningRoutine& routine, const WaitInstruction& instruction);
    bool IsDue(const detail::RunningRoutine& routine, std::int32_t frame, bool endOfFrame) const;
    void Finish(detail::RunningRoutine& routine);

    Engine& engine_;
    Engine::HookId updateHook_ = 0;
    Engine::HookId endOfFrameHook_ = 0;
    FrameHookMark endOfFrameRun_;
    std::vector<std::shared_ptr<detail::RunningRoutine>> routines_;
};

// Runs the routine's first step at once and the rest from the frame loop.
// On a component whose scene object is inactive nothing starts (a warning is
// logged) and the handle is empty.
RoutineHandle StartRoutine(Component& owner, Routine routine);
// Stops a routine started on `owner`; safe from inside that routine's own step.
void StopRoutine(Component& owner, const RoutineHandle& handle);
void StopAllRoutines(Component& owner);

}  // namespace resident::host
