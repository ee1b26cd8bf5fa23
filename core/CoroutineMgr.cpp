/*
 * Runs caller-supplied routines inside a wrapper coroutine that checks the bound object before
 * each step. Run puts the arguments in a shared Runner, and RunInternal numbers it, steps it and
 * creates the Bookkeeping whose destructor clears the records. Those records, RunningCoroutine and
 * CoroutineDictionary, are filled only while Log is on.
 */
#include "core/CoroutineMgr.h"

#include <algorithm>

#include "host/log/Log.h"
#include "host/routines/RoutineRunner.h"
#include "host/text/Format.h"

namespace resident {

host::RoutineHandle CoroutineMgr::Run(host::Object* go, host::Routine coroutine) {
    auto runner = std::make_shared<Runner>();
    runner->routine = std::move(coroutine);
    runner->bound = go;
    runner->unbound = go == nullptr;
    host::RoutineHandle handle = host::StartRoutine(*this, RunInternal(runner));
    if (Log && handle.running()) {
        // The id is assigned in RunInternal's first step, so this read relies on StartRoutine
        // having already run that step.
        CoroutineDictionary[handle.get()] = runner->id;
        runner->recorded = handle.get();
    }
    return handle;
}

host::Routine CoroutineMgr::RunInternal(std::shared_ptr<Runner> runner) {
    runner->id = ID.value()++;
    // Holds a reference into the runner, which stays valid because the coroutine's own shared_ptr
    // parameter outlives its locals.
    const Bookkeeping bookkeeping(*this, *runner);
    if (Log) RunningCoroutine.push_back(runner->id);
    host::Object* bound = runner->bound.raw();
    // The name is copied now because the warning below is logged once the object is gone.
    runner->name = bound ? bound->name() : "无绑定物体";
    if (Log) host::Log::Info(host::Format("CoroutineMgr : 协程({0})启动，绑定物体({1})", runner->id, runner->name));
    co_yield runner->routine.Current();

    while (true) {
        // Checked before MoveNext, so the routine's body never resumes after its object died;
        // unbound tells a null object from a destroyed one.
        if (!runner->unbound && !runner->bound.alive()) {
            if (Log)
                host::Log::Warning(
                    host::Format("CoroutineMgr : 协程({0})绑定物体({1})被删除，停止运行", runner->id, runner->name));
            break;
        }
        if (!runner->routine.MoveNext()) {
            if (Log) host::Log::Info(host::Format("CoroutineMgr : 协程{0}正常结束", runner->id));
            break;
        }
        co_yield runner->routine.Current();
    }
}

CoroutineMgr::Bookkeeping::~Bookkeeping() {
    // The manager may be gone already: its routines end after it.
    CoroutineMgr* manager = manager_.raw();
    if (!manager) return;
    if (auto key = runner_.recorded.lock()) manager->CoroutineDictionary.erase(key);
    manager->Finished(runner_.id);
}

void CoroutineMgr::Finished(std::int32_t id) {
    if (!Log) return;
    auto it = std::find(RunningCoroutine.begin(), RunningCoroutine.end(), id);
    if (it != RunningCoroutine.end()) RunningCoroutine.erase(it);
}

void CoroutineMgr::Wait(std::function<bool()> checkB, std::function<void()> doAction) {
    host::StartRoutine(*this, WaitInternal(std::move(checkB), std::move(doAction)));
}

host::Routine CoroutineMgr::WaitInternal(std::function<bool()> checkB, std::function<void()> doAction) {
    co_yield nullptr;
    while (!checkB()) co_yield nullptr;
    if (doAction) doAction();
}

void CoroutineMgr::Stop(const host::RoutineHandle& coroutine) {
    host::StopRoutine(*this, coroutine);
    if (!Log) return;
    auto it = CoroutineDictionary.find(coroutine.get());
    // When ending the routine has already run Bookkeeping's destructor, the entry is gone and this
    // lookup simply misses.
    if (it != CoroutineDictionary.end()) Finished(it->second);
}

}  // namespace resident
