#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/object/Object.h"
#include "host/routines/Routine.h"
#include "host/routines/RoutineHandle.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

struct CoroutineIds final : host::EngineService {
    explicit CoroutineIds(host::Engine&) {}
    std::int32_t ID = 0;
};

// Runs routines for callers that have no component of their own. A routine
// started by Run is wrapped so that it stops before its next step once the
// object it was bound to has been destroyed; the wrapper's first step only
// registers the routine, so the wrapped routine's own first step comes one
// frame later than it would if started directly.
class CoroutineMgr final : public host::Component {
public:
    // Next routine identifier, shared by every manager of the engine.
    static inline host::ServiceSlot<CoroutineIds, &CoroutineIds::ID> ID;

    // Turns on the bookkeeping below and the log lines of every routine.
    bool Log = false;
    // Identifiers of the routines started by Run that have not ended (only while Log is on).
    std::vector<std::int32_t> RunningCoroutine;
    // Identifier of each routine started by Run that has not ended (only while Log is on).
    std::unordered_map<std::shared_ptr<host::detail::RunningRoutine>, std::int32_t> CoroutineDictionary;

    // `go` may be null: the routine then runs to its end whatever is destroyed.
    host::RoutineHandle Run(host::Object* go, host::Routine coroutine);
    // Polls `checkB` once per frame from the next frame on and calls
    // `doAction` once, when it first holds.
    void Wait(std::function<bool()> checkB, std::function<void()> doAction);
    void Stop(const host::RoutineHandle& coroutine);

private:
    struct Runner {
        host::Routine routine;
        host::Ref<host::Object> bound;
        bool unbound = false;
        std::int32_t id = 0;
        std::string name;
        // The dictionary's key, once recorded. Weak: the runner lives in the
        // routine's own record, which a strong key here would keep alive.
        std::weak_ptr<host::detail::RunningRoutine> recorded;
    };
    // Lives in the runner's frame: however the routine ends (its body, Stop,
    // its bound object, the manager going inactive, an exception), the frame
    // goes and takes the routine out of the bookkeeping.
    class Bookkeeping {
    public:
        Bookkeeping(CoroutineMgr& manager, const Runner& runner) : manager_(&manager), runner_(runner) {}
        ~Bookkeeping();
        Bookkeeping(const Bookkeeping&) = delete;
        Bookkeeping& operator=(const Bookkeeping&) = delete;

    private:
        host::Ref<CoroutineMgr> manager_;
        const Runner& runner_;
    };

    host::Routine RunInternal(std::shared_ptr<Runner> runner);
    static host::Routine WaitInternal(std::function<bool()> checkB, std::function<void()> doAction);
    void Finished(std::int32_t id);
};

}  // namespace resident
