// Random sequences of task starts, frame waits, cancellations, owner
// destructions and condition changes, run on the engine's scheduler and on a
// plain model of its rules (one list per phase, walked in the order waits
// parked); both must resume the same tasks at the same steps in the same order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "host/Errors.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/Cancellation.h"
#include "host/tasks/FrameWaits.h"
#include "host/tasks/Task.h"
#include "host/tasks/WaitUntil.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

// Spawn is the odd one out: it starts another task and goes straight on instead of waiting.
// MakeScripts draws a kind as a number from 0 to 5, so adding one here means changing that range
// too.
enum class Kind { NextFrame, Yield, EndOfFrame, DelayFrame, Until, Spawn };

struct WaitStep {
    Kind kind;
    int token = -1;  // -1: none; 0..2: a source; 3..4: an owner component's destroy token
    int arg = 0;     // frames for DelayFrame, flag for Until
};

constexpr int kSources = 3;
constexpr int kOwners = 2;
constexpr int kFlags = 2;
// Also the number of scripts, since a task's id picks its script. Both Start methods do nothing
// once it is reached, which keeps tasks that spawn tasks from growing without end.
constexpr int kMaxTasks = 120;

// Where an await happens, which decides the frame it is due in.
enum class Phase { Between, ComponentUpdate, UpdateWalk, EndWalk };

// (frame, task, step finished; -1 when the task ended canceled)
using Event = std::tuple<int, int, int>;

// Builds one script of 1 to 6 steps for each possible task id. The model and the harness read the
// same scripts, and the same generator goes on to choose the operations, so a seed fixes the whole
// run.
std::vector<std::vector<WaitStep>> MakeScripts(std::mt19937& random) {
    std::vector<std::vector<WaitStep>> scripts(kMaxTasks);
    for (auto& script : scripts) {
        const int length = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i) {
            WaitStep step{static_cast<Kind>(random() % 6)};
            // About half of the waiting steps get a token, drawn from 0 to 4: three sources, then
            // two owners. Spawn steps keep -1.
            if (step.kind != Kind::Spawn && random() % 2 == 1)
                step.token = static_cast<int>(random() % (kSources + kOwners));
            // Draws 0 to 3 frames. Zero is included because such a delay must continue at once,
            // without parking.
            if (step.kind == Kind::DelayFrame) step.arg = static_cast<int>(random() % 4);
            if (step.kind == Kind::Until) step.arg = static_cast<int>(random() % kFlags);
            script.push_back(step);
        }
    }
    return scripts;
}

// The rules as a reader of FrameWaits.h would state them.
class Model {
public:
    // Starts from the engine's current frame number so that the frames in both event lists can be
    // compared directly. The scripts are held by reference and must outlive the model.
    Model(const std::vector<std::vector<WaitStep>>& scripts, int frame) : scripts_(scripts), frame_(frame) {}

    // Runs the new task at once up to its first parked wait, as the real coroutine does when
    // called. The phase says where the call happens, and Spawn passes on the phase of the spawning
    // task.
    void Start(Phase phase) {
        if (nextId_ >= kMaxTasks) return;
        // Ids are handed out in step with the pushes, so a task's id equals its index here.
        tasks_.push_back({nextId_++, 0, false});
        Run(tasks_.size() - 1, phase);
    }
    // Counted now and started at the beginning of the next frame, matching Starter, which starts
    // its pending tasks from Update.
    void StartInUpdate() { startsInUpdate_++; }
    // Takes effect at once, but a parked task notices it when its list is next walked.
    void Cancel(int source) { fired_[source] = true; }
    void DestroyOwner(int owner) { ownersDying_.push_back(owner); }
    void SetFlag(int flag, bool value) { flags_[flag] = value; }

    // Plays one frame in the engine's order: starts from component Updates, then the update walk,
    // then the end-of-frame walk, then the teardown of destroyed owners. Moving a part changes
    // which frame a wait resumes in.
    void RunFrame() {
        ++frame_;
        for (; startsInUpdate_ > 0; --startsInUpdate_) Start(Phase::ComponentUpdate);
        Walk(update_, Phase::UpdateWalk);
        Walk(end_, Phase::EndWalk);
        // Owner tokens fire after both walks, so a wait parked on one is canceled in the following
        // frame at the earliest.
        for (int owner : ownersDying_) fired_[kSources + owner] = true;
        ownersDying_.clear();
    }
    const std::vector<Event>& events() const { return events_; }

private:
    struct TaskState {
        int id;
        std::size_t pc;
        bool done;
    };
    struct Parked {
        std::size_t task;
        // The first frame in which the wait may resume; a condition can hold it back longer.
        int due;
        int token;
        int flag;  // -1: no condition
    };

    bool Fired(int token) const { return token >= 0 && fired_[token]; }
    // From a component's Update this frame's walk is still ahead, so the wait can resume in it.
    // From any other place that walk has passed: a Yield awaited between frames 7 and 8 is due in
    // 8.
    int NextUpdate(Phase phase) const { return phase == Phase::ComponentUpdate ? frame_ : frame_ + 1; }
    // The end walk is still ahead during both the component Updates and the update walk. A wait
    // awaited in the end walk itself takes the next frame.
    int NextEnd(Phase phase) const {
        return phase == Phase::ComponentUpdate || phase == Phase::UpdateWalk ? frame_ : frame_ + 1;
    }

    // Records the finished step before moving on, so the event carries the index of the step just
    // done. A canceled task records -1 and never runs again.
    void Finish(std::size_t t, bool canceled) {
        TaskState& task = tasks_[t];
        events_.emplace_back(frame_, task.id, canceled ? -1 : static_cast<int>(task.pc));
        if (canceled) {
            task.done = true;
            return;
        }
        ++task.pc;
    }

    // Runs a task from its current step until it parks or ends.
    void Run(std::size_t t, Phase phase) {
        // The task is looked up by index on every use because Start can grow tasks_ and so
        // invalidate a reference held across it.
        while (!tasks_[t].done && tasks_[t].pc < Script(t).size()) {
            const WaitStep step = Script(t)[tasks_[t].pc];
            if (step.kind == Kind::Spawn) {
                // The child runs up to its first parked wait before the spawner's own step is
                // recorded, so the child's events come first. The harness gives the same order.
                Start(phase);
                Finish(t, false);
                continue;
            }
            // The token is checked before the shortcuts below, so a zero-frame delay on a fired
            // token ends canceled instead of finishing.
            if (Fired(step.token)) {
                Finish(t, true);
                return;
            }
            if ((step.kind == Kind::DelayFrame && step.arg <= 0) || (step.kind == Kind::Until && flags_[step.arg])) {
                Finish(t, false);
                continue;
            }
            Park(t, step, phase);
            return;
        }
    }

    void Park(std::size_t t, const WaitStep& step, Phase phase) {
        switch (step.kind) {
            case Kind::NextFrame:
                // NextFrame ignores the phase: even from a component's Update it waits for the
                // following frame, unlike Yield below.
                update_.push_back({t, frame_ + 1, step.token, -1});
                break;
            case Kind::Yield:
                update_.push_back({t, NextUpdate(phase), step.token, -1});
                break;
            case Kind::EndOfFrame:
                end_.push_back({t, NextEnd(phase), step.token, -1});
                break;
            case Kind::DelayFrame:
                // Counts from the current frame whatever the phase: parked in frame 10 with 3
                // frames, it is due in 13.
                update_.push_back({t, frame_ + step.arg, step.token, -1});
                break;
            case Kind::Until:
                update_.push_back({t, NextUpdate(phase), step.token, step.arg});
                break;
            case Kind::Spawn:
                break;
        }
    }

    void Walk(std::vector<Parked>& list, Phase phase) {
        std::vector<Parked> walking;
        // Swapping empties the list first, so waits parked during the walk wait for a later one.
        // Waits not yet ready go back in the order met: if A is held, B resumes and parks again,
        // and C is held, the next walk sees A, B, C.
        walking.swap(list);
        for (const Parked& parked : walking) {
            // Checked before the due frame, so cancellation ends a long delay at the next walk
            // without waiting for its time.
            if (Fired(parked.token)) {
                Finish(parked.task, true);
                continue;
            }
            if (parked.due > frame_ || (parked.flag >= 0 && !flags_[parked.flag])) {
                list.push_back(parked);
                continue;
            }
            Finish(parked.task, false);
            Run(parked.task, phase);
        }
    }

    const std::vector<WaitStep>& Script(std::size_t t) const { return scripts_[tasks_[t].id]; }

    const std::vector<std::vector<WaitStep>>& scripts_;
    int frame_;
    int nextId_ = 0;
    int startsInUpdate_ = 0;
    std::vector<TaskState> tasks_;
    std::vector<Parked> update_;
    std::vector<Parked> end_;
    bool fired_[kSources + kOwners] = {};
    bool flags_[kFlags] = {};
    std::vector<int> ownersDying_;
    std::vector<Event> events_;
};

class Owner : public Component {};

// The same operations on real tasks.
class Harness {
public:
    Harness(const std::vector<std::vector<WaitStep>>& scripts, Engine& engine) : scripts_(scripts), engine_(engine) {
        for (int i = 0; i < kOwners; ++i) {
            owners_[i] = SceneObject::Create("owner");
            // The tokens are taken while the owners live, because scripts go on using them after
            // the owners are destroyed.
            ownerTokens_[i] = owners_[i]->AddComponent<Owner>()->destroyCancellationToken();
        }
    }

    void Start() {
        if (nextId_ >= kMaxTasks) return;
        // The id is taken before Run, since a Spawn step inside it calls Start again. Such nested
        // tasks are also pushed first, so tasks_ need not be in id order.
        const int id = nextId_++;
        tasks_.push_back(Run(id));
    }
    void Cancel(int source) { sources_[source].Cancel(); }
    void DestroyOwner(int owner) {
        if (owners_[owner]) Object::Destroy(owners_[owner]);
        // Cleared at once so that a second request does nothing and ownerAlive turns false before
        // the teardown happens.
        owners_[owner] = nullptr;
    }
    bool ownerAlive(int owner) const { return owners_[owner] != nullptr; }
    void SetFlag(int flag, bool value) { flags_[flag] = value; }
    const std::vector<Event>& events() const { return events_; }
    const std::vector<Task<void>>& tasks() const { return tasks_; }

private:
    // Maps a script's token number: -1 gives an empty token, 0 to 2 a source, and 3 to 4 an owner,
    // so 4 becomes owner 1.
    CancellationToken Token(int index) const {
        if (index < 0) return {};
        return index < kSources ? sources_[index].token() : ownerTokens_[index - kSources];
    }
    void Record(int id, int step) { events_.emplace_back(engine_.time().frameCount, id, step); }

    Task<void> Await(const WaitStep& step) {
        switch (step.kind) {
            case Kind::NextFrame:
                // Steps without a token take the overload without one, so both forms of NextFrame
                // are exercised.
                if (step.token < 0)
                    co_await NextFrame();
                else
                    co_await NextFrame(Token(step.token));
                break;
            case Kind::Yield:
                co_await Yield(Token(step.token));
                break;
            case Kind::EndOfFrame:
                co_await EndOfFrame(Token(step.token));
                break;
            case Kind::DelayFrame:
                co_await DelayFrame(step.arg, Token(step.token));
                break;
            case Kind::Until:
                // Captures a pointer to the flag so that each check sees its current value. The
                // harness must therefore stay in place while such a wait is parked.
                co_await WaitUntil([flag = &flags_[step.arg]] { return *flag; }, Token(step.token));
                break;
            case Kind::Spawn:
                Start();
                break;
        }
    }

    // Mirrors Model::Run: a finished step records its index, and a cancellation records -1 and
    // ends the task.
    Task<void> Run(int id) {
        const std::vector<WaitStep>& script = scripts_[id];
        for (std::size_t pc = 0; pc < script.size(); ++pc) {
            try {
                co_await Await(script[pc]);
            } catch (const OperationCanceledError&) {
                Record(id, -1);
                co_return;
            }
            Record(id, static_cast<int>(pc));
        }
    }

    const std::vector<std::vector<WaitStep>>& scripts_;
    Engine& engine_;
    int nextId_ = 0;
    std::vector<Task<void>> tasks_;
    CancellationSource sources_[kSources];
    SceneObject* owners_[kOwners] = {};
    CancellationToken ownerTokens_[kOwners];
    bool flags_[kFlags] = {};
    std::vector<Event> events_;
};

// Starts the harness's tasks from a component's Update, before the scheduler's walk.
class Starter : public Component {
public:
    // Must be set before pending is raised, because Update calls through it.
    Harness* harness = nullptr;
    int pending = 0;

protected:
    void Update() override {
        for (; pending > 0; --pending) harness->Start();
    }
};

class FrameWaitOrderTest : public test::EngineFixture {};

// Each of the 40 seeds applies 300 random operations to the model and the engine alike, then lets
// the tasks drain and compares the two event lists. About half of the operations run a frame; the
// rest start tasks, cancel, destroy owners or set flags between frames.
TEST_F(FrameWaitOrderTest, RandomWaitSequencesResumeInTheModelsOrder) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const auto scripts = MakeScripts(random);
        Model model(scripts, engine().time().frameCount);
        Harness harness(scripts, engine());
        auto* starter = SceneObject::Create("starter")->AddComponent<Starter>();
        starter->harness = &harness;
        for (int op = 0; op < 300; ++op) {
            const int choice = static_cast<int>(random() % 100);
            if (choice < 25) {
                model.Start(Phase::Between);
                harness.Start();
            } else if (choice < 35) {
                model.StartInUpdate();
                ++starter->pending;
            } else if (choice < 39) {
                const int source = static_cast<int>(random() % kSources);
                model.Cancel(source);
                harness.Cancel(source);
            } else if (choice < 41) {
                const int owner = static_cast<int>(random() % kOwners);
                // The owner has to be checked before the harness destroys it, as that call clears
                // the pointer being checked.
                if (harness.ownerAlive(owner)) model.DestroyOwner(owner);
                harness.DestroyOwner(owner);
            } else if (choice < 51) {
                const int flag = static_cast<int>(random() % kFlags);
                const bool value = random() % 2 == 1;
                model.SetFlag(flag, value);
                harness.SetFlag(flag, value);
            } else {
                model.RunFrame();
                Step();
            }
        }
        // With both flags true no WaitUntil can hold a task back. A script then needs at most 6
        // steps of 3 frames, 18 in all, and the 30 frames leave room for tasks spawned late.
        for (int flag = 0; flag < kFlags; ++flag) {
            model.SetFlag(flag, true);
            harness.SetFlag(flag, true);
        }
        for (int frame = 0; frame < 30; ++frame) {
            model.RunFrame();
            Step();
        }
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(harness.events().empty());
        ASSERT_EQ(harness.events(), model.events()) << "seed " << seed;
        for (const Task<void>& task : harness.tasks()) ASSERT_TRUE(task.isCompleted()) << "seed " << seed;
        // The starter points at this seed's harness, so it is destroyed, and a frame stepped,
        // before the harness goes out of scope.
        Object::Destroy(&starter->sceneObject());
        Step();
    }
}

}  // namespace
}  // namespace resident::host
