/*
 * Start steps a new routine at once up to its first wait, and two frame hooks resume it from then
 * on. In each walk RunPhase asks IsDue whether a wait is over and calls Advance, which steps the
 * innermost routine on the stack and has Arm record the next wait. Finish only marks a routine
 * ended and drops its frames; the entry stays in routines_ until RunPhase erases it after its
 * walk, so indexes stay valid while routines start and stop each other.
 */
#include "host/routines/RoutineRunner.h"

#include <string>
#include <utility>

#include "host/log/Log.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace resident::host {
namespace {

using detail::RoutineWait;
using detail::RunningRoutine;

bool OwnerUsable(const RunningRoutine& routine) {
    const Component* owner = routine.owner.get();
    // A deactivation ends the routine even if the object is active again by now.
    return owner && owner->sceneObject().activeInHierarchy() &&
           owner->sceneObject().deactivationCount() == routine.ownerDeactivations;
}

}  // namespace

// Both hooks capture this, so the destructor removes them before it drops the routines.
RoutineRunner::RoutineRunner(Engine& engine) : engine_(engine) {
    updateHook_ = engine_.AddFrameHook(FramePhase::Update, [this] { RunPhase(false); });
    endOfFrameHook_ = engine_.AddFrameHook(FramePhase::EndOfFrame, [this] { RunPhase(true); });
}

RoutineRunner::~RoutineRunner() {
    engine_.RemoveFrameHook(updateHook_);
    engine_.RemoveFrameHook(endOfFrameHook_);
    // Handles may outlive the engine; the routine frames must not.
    auto routines = std::move(routines_);
    for (auto& routine : routines) {
        // Set before the frames go, so a handle queried from a frame's destructor already reports
        // not running.
        routine->finished = true;
        routine->stack.clear();
    }
}

RoutineRunner& RoutineRunner::Current() {
    return Engine::Current().Service<RoutineRunner>();
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine) {
    // A destroyed owner gives an empty handle without the warning below.
    if (owner.isDestroyed()) return {};
    if (!owner.sceneObject().activeInHierarchy()) {
        Log::Warning("Routine couldn't be started because the the scene object '" + owner.sceneObject().name() +
                     "' is inactive!");
        return {};
    }
    auto running = std::make_shared<RunningRoutine>();
    running->owner = &owner;
    running->ownerDeactivations = owner.sceneObject().deactivationCount();
    running->stack.push_back(std::move(routine));
    // Listed before the first step, so a StopAll made from inside that step finds it. If the step
    // runs to the end, the caller gets a non-empty handle that is not running.
    routines_.push_back(running);
    Advance(*running);
    return RoutineHandle(std::move(running));
}

void RoutineRunner::Stop(const Component& owner, const RoutineHandle& handle) {
    RunningRoutine* routine = handle.get().get();
    // An empty handle, an ended routine or one started on another component is ignored.
    if (!routine || routine->finished || !routine->owner.Is(&owner)) return;
    Finish(*routine);
}

void RoutineRunner::StopAll(const Component& owner) {
    // Index loop: finishing a routine destroys its frames, whose locals may start others.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        // This refers to the shared record, not the vector slot, so it survives growth of
        // routines_.
        RunningRoutine& routine = *routines_[i];
        if (!routine.finished && routine.owner.Is(&owner)) Finish(routine);
    }
}

std::size_t RoutineRunner::runningCount() const {
    std::size_t count = 0;
    for (auto& routine : routines_)
        if (!routine->finished) ++count;
    return count;
}

void RoutineRunner::RunPhase(bool endOfFrame) {
    std::int32_t frame = engine_.time().frameCount;
    // Told before the walk, because Arm consults this mark for waits armed while routines step.
    if (endOfFrame) endOfFrameRun_.Ran(frame);
    // Routines started during the walk take their next step in a later phase.
    std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RunningRoutine& routine = *routines_[i];
        if (routine.finished) continue;
        // Checked before IsDue, so no predicate is called for an owner that is gone or inactive.
        if (!OwnerUsable(routine)) {
            Finish(routine);
            continue;
        }
        bool due = false;
        // Predicates are caller code and may throw; that ends this routine and the walk goes on.
        try {
            due = IsDue(routine, frame, endOfFrame);
        } catch (...) {
            Log::Exception(std::current_exception());
            Finish(routine);
            continue;
        }
        if (due) Advance(routine);
    }
    std::erase_if(routines_, [](const std::shared_ptr<RunningRoutine>& r) { return r->finished; });
}

void RoutineRunner::Advance(RunningRoutine& routine) {
    routine.stepping = true;
    try {
        // Nested routines cost no frame. If A yields B, the stack goes from [A] to [A, B] and B
        // steps in the same call; when B ends it is popped and A continues at once.
        while (!routine.stack.empty() && !routine.finished) {
            bool more = routine.stack.back().MoveNext();
            // The step itself may have stopped this routine or deactivated or destroyed its owner,
            // so its result is not looked at until this is ruled out.
            if (routine.finished || !OwnerUsable(routine)) break;
            if (!more) {
                routine.stack.pop_back();
                continue;
            }
            const WaitInstruction& instruction = routine.stack.back().Current();
            if (const auto* nested = std::get_if<Routine>(&instruction)) {
                // Copied first, because push_back may reallocate the stack that the instruction
                // was read from.
                Routine child = *nested;
                routine.stack.push_back(std::move(child));
                continue;
            }
            Arm(routine, instruction);
            break;
        }
    } catch (...) {
        Log::Exception(std::current_exception());
        // Set directly because stepping is still on; the Finish call below then clears the stack.
        routine.finished = true;
    }
    routine.stepping = false;
    if (routine.finished || routine.stack.empty() || !OwnerUsable(routine)) Finish(routine);
}

void RoutineRunner::Arm(RunningRoutine& routine, const WaitInstruction& instruction) {
    // A wait armed in frame 10 is first tested in frame 11, so even a wait of zero seconds skips
    // to the next frame.
    routine.earliestFrame = engine_.time().frameCount + 1;
    struct Visitor {
        RoutineRunner& runner;
        RunningRoutine& r;
        void operator()(std::monostate) const { r.wait = RoutineWait::NextFrame; }
        void operator()(const WaitForSeconds& w) const {
            r.wait = RoutineWait::Seconds;
            // At game time 4.0 a wait of 1.5 seconds is due at 5.5.
            r.due = Time::Now(TimeBase::Game) + w.seconds;
        }
        void operator()(const WaitForSecondsRealtime& w) const {
            r.wait = RoutineWait::Realtime;
            r.due = Time::Now(TimeBase::Realtime) + w.seconds;
        }
        void operator()(const WaitUntil&) const { r.wait = RoutineWait::Until; }
        void operator()(const WaitWhile&) const { r.wait = RoutineWait::While; }
        void operator()(const WaitForEndOfFrame&) const {
            r.wait = RoutineWait::EndOfFrame;
            // Replaces the next-frame default set above with the frame the end-of-frame mark
            // reports.
            r.earliestFrame = runner.endOfFrameRun_.NextRunFrame(runner.engine_);
        }
        void operator()(const Routine&) const {}  // entered by Advance, never armed
        void operator()(const RoutineHandle&) const { r.wait = RoutineWait::Handle; }
        void operator()(const std::shared_ptr<AsyncOperation>&) const { r.wait = RoutineWait::Operation; }
    };
    std::visit(Visitor{*this, routine}, instruction.base());
}

bool RoutineRunner::IsDue(const RunningRoutine& routine, std::int32_t frame, bool endOfFrame) const {
    // End-of-frame waits are tested only in the EndOfFrame phase, and the other kinds only in
    // Update.
    if ((routine.wait == RoutineWait::EndOfFrame) != endOfFrame) return false;
    if (frame < routine.earliestFrame) return false;
    // The instruction is read again from the innermost routine, which has not stepped since Arm,
    // so its type still matches the wait.
    const WaitInstruction& instruction = routine.stack.back().Current();
    switch (routine.wait) {
        case RoutineWait::NextFrame:
        case RoutineWait::EndOfFrame:
            return true;
        case RoutineWait::Seconds:
            return Time::Reached(TimeBase::Game, routine.due);
        case RoutineWait::Realtime:
            return Time::Reached(TimeBase::Realtime, routine.due);
        case RoutineWait::Until: {
            const auto& predicate = std::get<WaitUntil>(instruction).predicate;
            // A missing predicate counts as met, here and for WaitWhile, so the routine goes on.
            return !predicate || predicate();
        }
        case RoutineWait::While: {
            const auto& predicate = std::get<WaitWhile>(instruction).predicate;
            return !predicate || !predicate();
        }
        case RoutineWait::Handle:
            // List order matters: a waiter listed after the routine it waits for can resume in the
            // same walk, one listed before it resumes a frame later.
            return !std::get<RoutineHandle>(instruction).running();
        case RoutineWait::Operation: {
            const auto& operation = std::get<std::shared_ptr<AsyncOperation>>(instruction);
            return !operation || operation->isDone();
        }
    }
    return true;
}

void RoutineRunner::Finish(RunningRoutine& routine) {
    // Set before the clear, so a frame destructor that stops this routine again changes nothing.
    routine.finished = true;
    // A stepping routine is still inside its body; Advance clears it afterwards.
    if (!routine.stepping) routine.stack.clear();
}

RoutineHandle StartRoutine(Component& owner, Routine routine) {
    return RoutineRunner::Current().Start(owner, std::move(routine));
}

void StopRoutine(Component& owner, const RoutineHandle& handle) {
    RoutineRunner::Current().Stop(owner, handle);
}

void StopAllRoutines(Component& owner) {
    RoutineRunner::Current().StopAll(owner);
}

}  // namespace resident::host
