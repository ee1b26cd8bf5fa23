/*
 * Steps routines by calling MoveNext by hand, with no runner to honour the waits, so a yielded
 * instruction is only inspected through Current. A body starts at the first MoveNext and runs to
 * its next yield on each call; after its end MoveNext keeps returning false. Before the first step
 * and after the end, Current reads as a next-frame wait.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/routines/Routine.h"

namespace resident {

// The enumerator on its own, stepped by hand without any engine.
namespace host {
namespace {

std::vector<std::string> trace;

Routine Sequence() {
    trace.push_back("start");
    co_yield nullptr;
    co_yield WaitForSeconds{1.5};
    co_yield WaitForEndOfFrame{};
    trace.push_back("end");
}

Routine Failing() {
    co_yield nullptr;
    throw std::runtime_error("step failed");
}

class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() { trace.clear(); }
};

TEST_F(RoutineTest, MoveNextRunsTheBodyOneYieldAtATime) {
    Routine routine = Sequence();
    EXPECT_TRUE(trace.empty()) << "nothing runs before the first MoveNext";
    EXPECT_TRUE(routine.Current().isNextFrame());

    ASSERT_TRUE(routine.MoveNext());
    EXPECT_EQ(trace, std::vector<std::string>{"start"});
    EXPECT_TRUE(routine.Current().isNextFrame());
    ASSERT_TRUE(routine.MoveNext());
    // Asserted, not just expected, because std::get throws when the variant holds another type.
    ASSERT_TRUE(std::holds_alternative<WaitForSeconds>(routine.Current()));
    EXPECT_FLOAT_EQ(std::get<WaitForSeconds>(routine.Current()).seconds, 1.5f);
    ASSERT_TRUE(routine.MoveNext());
    EXPECT_TRUE(std::holds_alternative<WaitForEndOfFrame>(routine.Current()));

    EXPECT_FALSE(routine.MoveNext());
    EXPECT_EQ(trace.back(), "end");
    EXPECT_TRUE(routine.done());
    EXPECT_TRUE(routine.Current().isNextFrame());
    EXPECT_FALSE(routine.MoveNext()) << "stays at its end";
}

TEST_F(RoutineTest, CopiesShareOneSequence) {
    Routine routine = Sequence();
    Routine copy = routine;
    EXPECT_TRUE(copy == routine);
    // Two calls in total, one through each copy, reach the second yield, which is the 1.5 s wait.
    routine.MoveNext();
    copy.MoveNext();
    EXPECT_TRUE(std::holds_alternative<WaitForSeconds>(routine.Current()));
}

// The throw leaves the routine done, so the next MoveNext returns false and does not resume a
// finished coroutine.
TEST_F(RoutineTest, BodyExceptionsLeaveThroughMoveNextAndEndTheRoutine) {
    Routine routine = Failing();
    ASSERT_TRUE(routine.MoveNext());
    EXPECT_THROW(routine.MoveNext(), std::runtime_error);
    EXPECT_TRUE(routine.done());
    EXPECT_FALSE(routine.MoveNext());
}

TEST_F(RoutineTest, EmptyRoutineEndsAtOnce) {
    Routine empty;
    EXPECT_TRUE(empty.done());
    EXPECT_FALSE(empty.MoveNext());
    EXPECT_TRUE(empty.Current().isNextFrame());
}

Routine StepsItself(Routine& self) {
    self.MoveNext();
    co_return;
}

TEST_F(RoutineTest, SteppingItselfIsRejected) {
    Routine routine;
    // The body does not run during this call, so by the first MoveNext the reference names the
    // assigned routine, the one being stepped. The inner call then throws, and the exception
    // leaves through the outer one.
    routine = StepsItself(routine);
    EXPECT_THROW(routine.MoveNext(), InvalidOperationError);
}

Routine YieldsEveryKind(Routine nested, RoutineHandle handle, std::shared_ptr<AsyncOperation> operation) {
    co_yield WaitForSecondsRealtime{2};
    co_yield WaitUntil{[] { return true; }};
    co_yield WaitWhile{[] { return false; }};
    co_yield nested;
    co_yield handle;
    co_yield operation;
}

// Each call moves the routine on by one yield, so the calls must come in the order of the yields
// in the body.
template <class T>
bool Yields(Routine& routine) {
    return routine.MoveNext() && std::holds_alternative<T>(routine.Current());
}

TEST_F(RoutineTest, EveryInstructionKindCanBeYielded) {
    auto operation = std::make_shared<AsyncOperation>();
    Routine nested = Sequence();
    // An empty handle will do, since nothing here waits on it.
    Routine routine = YieldsEveryKind(nested, RoutineHandle(), operation);
    EXPECT_TRUE(Yields<WaitForSecondsRealtime>(routine));
    EXPECT_TRUE(Yields<WaitUntil>(routine));
    EXPECT_TRUE(Yields<WaitWhile>(routine));
    ASSERT_TRUE(Yields<Routine>(routine));
    EXPECT_TRUE(std::get<Routine>(routine.Current()) == nested) << "a yielded routine keeps its identity";
    EXPECT_TRUE(Yields<RoutineHandle>(routine));
    ASSERT_TRUE(Yields<std::shared_ptr<AsyncOperation>>(routine));
    EXPECT_EQ(std::get<std::shared_ptr<AsyncOperation>>(routine.Current()), operation);
    EXPECT_FALSE(routine.MoveNext());
}

}  // namespace
}  // namespace host

}  // namespace resident
