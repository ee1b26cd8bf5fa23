/*
 * Checks how queued loads are started, limited, finished and failed, and how a progress count is
 * mapped onto a target range. The load tests hand the batch or queue jobs that either end at once
 * or stay open until the test ends them through a helper that logs every start. Most expectations
 * follow a completion directly, with no engine step between, so they also pin down that the next
 * load starts inside the completing call. The progress cases run from a table and need no engine
 * fixture.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "downloads/ProgressHelper.h"
#include "downloads/StartupLoadBatch.h"
#include "downloads/StartupLoadQueue.h"
#include "host/Errors.h"
#include "support/EngineFixture.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

// Loads whose completion the test controls, recording when each started.
class ControlledLoads {
public:
    explicit ControlledLoads(int count) : sources_(static_cast<std::size_t>(count)) {}
    StartupLoadBatch::Load load() {
        // The returned function keeps a pointer to this object, so the object has to outlive any
        // batch that may still call it. The index is not range-checked.
        return [this](std::int32_t i) {
            started.push_back(i);
            return sources_[static_cast<std::size_t>(i)].task();
        };
    }
    void Succeed(int i) { sources_[static_cast<std::size_t>(i)].TrySetResult(); }
    void Fail(int i, const std::string& message) {
        sources_[static_cast<std::size_t>(i)].TrySetException(std::make_exception_ptr(std::runtime_error(message)));
    }
    std::vector<int> started;

private:
    std::vector<host::TaskCompletionSource<void>> sources_;
};

// Turns a failed task into its message; an empty string stands for a task whose result() did not
// throw.
std::string ErrorOf(const host::Task<void>& task) {
    try {
        task.result();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

class StartupLoadTest : public host::test::EngineFixture {};

TEST_F(StartupLoadTest, StartsAtMostConcurrencyLoadsInArrivalOrder) {
    ControlledLoads loads(5);
    auto batch = StartupLoadBatch::Run(5, 3, loads.load());
    EXPECT_EQ(loads.started, (std::vector<int>{0, 1, 2}));
    loads.Succeed(1);
    EXPECT_EQ(loads.started, (std::vector<int>{0, 1, 2, 3}));
    loads.Succeed(0);
    EXPECT_EQ(loads.started, (std::vector<int>{0, 1, 2, 3, 4}));
    loads.Succeed(2);
    loads.Succeed(3);
    EXPECT_FALSE(batch.isCompleted());
    loads.Succeed(4);
    EXPECT_EQ(batch.status(), host::TaskStatus::Succeeded);
}

TEST_F(StartupLoadTest, BatchRaisesTheFirstErrorInTimeOnlyAfterEveryLoadEnded) {
    ControlledLoads loads(5);
    auto batch = StartupLoadBatch::Run(5, 3, loads.load());
    // These two successes free places for loads 3 and 4, so 1, 3 and 4 are now open. Load 3 then
    // fails before load 1, which separates first in time from lowest index, and load 4 alone holds
    // the batch open.
    loads.Succeed(0);
    loads.Succeed(2);
    loads.Fail(3, "load 3");
    loads.Fail(1, "load 1");
    EXPECT_FALSE(batch.isCompleted());
    loads.Succeed(4);
    ASSERT_TRUE(batch.isCompleted());
    EXPECT_EQ(ErrorOf(batch), "load 3");
}

TEST_F(StartupLoadTest, EmptyBatchCompletesAtOnce) {
    // The load throws if it is ever called, so success also shows that a count of zero calls
    // nothing.
    auto batch = StartupLoadBatch::Run(0, 3, [](std::int32_t) -> host::Task<void> { throw std::logic_error("no"); });
    EXPECT_EQ(batch.status(), host::TaskStatus::Succeeded);
}

TEST_F(StartupLoadTest, AJobThatThrowsBeforeReturningFailsOnlyItsOwnTask) {
    // With a limit of one, the second job can run only if the throwing job gave its place back.
    StartupLoadQueue queue(1);
    auto bad = queue.Enqueue([]() -> host::Task<void> { throw std::runtime_error("before"); });
    int ran = 0;
    auto good = queue.Enqueue([&] {
        ++ran;
        return host::Task<void>::Completed();
    });
    EXPECT_EQ(ErrorOf(bad), "before");
    EXPECT_EQ(good.status(), host::TaskStatus::Succeeded);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(queue.running(), 0);
}

TEST_F(StartupLoadTest, SynchronousJobsFreeTheirPlaceAtOnceWithoutNesting) {
    StartupLoadQueue queue(1);
    std::vector<host::Task<void>> tasks;
    int depth = 0, maxDepth = 0, ran = 0;
    for (int i = 0; i < 200; ++i) {
        tasks.push_back(queue.Enqueue([&] {
            // The depth would reach 2 if one job's body were entered while another's was still on
            // the stack.
            maxDepth = std::max(maxDepth, ++depth);
            ++ran;
            --depth;
            return host::Task<void>::Completed();
        }));
    }
    EXPECT_EQ(ran, 200);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(queue.running(), 0);
    for (auto& t : tasks) EXPECT_TRUE(t.isCompleted());
}

TEST_F(StartupLoadTest, BatchesOnASharedQueueShareItsLimit) {
    StartupLoadQueue queue(2);
    ControlledLoads a(2), b(2);
    auto first = StartupLoadBatch::Run(2, &queue, a.load());
    // The first batch already holds both places, so both loads of this one wait until a load of
    // the first ends.
    auto second = StartupLoadBatch::Run(2, &queue, b.load());
    EXPECT_EQ(a.started.size() + b.started.size(), 2u);
    EXPECT_EQ(queue.waiting(), 2u);
    auto idle = queue.WaitForIdle();
    a.Succeed(0);
    a.Succeed(1);
    EXPECT_EQ(first.status(), host::TaskStatus::Succeeded);
    EXPECT_EQ(b.started.size(), 2u);
    b.Succeed(0);
    b.Succeed(1);
    // The idle task lags behind the last load: it is still open here and completes only with the
    // next step.
    EXPECT_FALSE(idle.isCompleted());
    Step();
    EXPECT_TRUE(idle.isCompleted());
    EXPECT_TRUE(second.isCompleted());
}

TEST_F(StartupLoadTest, RejectsBadArguments) {
    EXPECT_THROW(StartupLoadQueue(0), host::ArgumentError);
    StartupLoadQueue queue(1);
    EXPECT_THROW(queue.Enqueue(nullptr), host::ArgumentError);
    auto load = [](std::int32_t) { return host::Task<void>::Completed(); };
    EXPECT_THROW(StartupLoadBatch::Run(-1, 1, load), host::ArgumentError);
    // A null pointer does not convert to an integer limit, so this call selects the overload
    // taking a queue.
    EXPECT_THROW(StartupLoadBatch::Run(1, nullptr, load), host::ArgumentError);
    EXPECT_THROW(StartupLoadBatch::Run(1, &queue, nullptr), host::ArgumentError);
}

TEST(ProgressHelperTest, RemapMapsAndClampsOntoTheTargetRange) {
    struct Case {
        std::int32_t current, total, min, max, expected;
    };
    // For example, 1 of 3 onto 0 to 100 gives 33, 15 of 10 stops at the maximum 40, and a total of
    // zero yields the minimum, 10, instead of dividing.
    const Case cases[] = {
        {5, 10, 0, 100, 50}, {0, 10, 20, 40, 20}, {10, 10, 20, 40, 40}, {15, 10, 20, 40, 40},
        {1, 3, 0, 100, 33},  {-5, 10, 0, 100, 0}, {3, 0, 10, 90, 10},   {0, 0, 10, 90, 10},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a callback that never ran would fail the checks below.
        std::int32_t got = -1, total = -1;
        float step = -1;
        Game::ProgressHelper::Remap(0.25f, c.current, c.total, c.min, c.max, 7,
                                    [&](std::int32_t v, float p, std::int32_t t) {
                                        got = v;
                                        step = p;
                                        total = t;
                                    });
        EXPECT_EQ(got, c.expected) << c.current << "/" << c.total;
        EXPECT_EQ(step, 0.25f);
        EXPECT_EQ(total, 7);
    }
    // A null callback has to be accepted; returning without a crash is the whole check.
    Game::ProgressHelper::Remap(0, 1, 2, 0, 10, 1, nullptr);
}

}  // namespace
}  // namespace resident::Kestrel::Utility::Tools
