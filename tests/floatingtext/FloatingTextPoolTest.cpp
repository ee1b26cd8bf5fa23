/*
 * Checks the quad pool's bookkeeping: capacity limits, growth, all-or-nothing allocation and the
 * sweep of finished quads. The tests keep the pointers an allocation hands out and compare them
 * with the slots of AllInstances, which shows where quads move. Live quads fill the front slots up
 * to ActiveCount, and recycling keeps them packed there.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "floatingtext/FloatingTextInstance.h"
#include "floatingtext/FloatingTextPool.h"

namespace resident::Game::FloatingText {
namespace {

void Activate(std::span<FloatingTextInstance*> quads, float life) {
    for (auto* q : quads)
        q->Activate({}, {}, 1, {1, 1, 1, 1}, {1, 1}, life, FloatingTextAnimationStyle::Standard, 0, 1, {}, {});
}

TEST(FloatingTextPoolTest, ConstructionClampsCapacities) {
    FloatingTextPool zero(0, 0);
    EXPECT_EQ(zero.Capacity(), 1);
    EXPECT_EQ(zero.MaxCapacity(), 1);
    FloatingTextPool big(9000, 100);
    EXPECT_EQ(big.Capacity(), 100);
    EXPECT_EQ(big.AllInstances()[99]->Id, 99);
}

TEST(FloatingTextPoolTest, GrowsInStepsOf512UpToTheMaximum) {
    FloatingTextPool pool(512, 4096);
    std::vector<FloatingTextInstance*> out(4096);
    ASSERT_TRUE(pool.TryAllocateAtomic(510, out, 0));
    FloatingTextInstance* first = pool.AllInstances()[0];
    // The last argument is the offset in the buffer. With 510 of 512 quads taken, 5 more need 515
    // and force one step to 1024.
    ASSERT_TRUE(pool.TryAllocateAtomic(5, out, 510));
    EXPECT_EQ(pool.Capacity(), 1024);
    EXPECT_EQ(pool.AllInstances()[0], first);  // existing quads keep their slots
    EXPECT_EQ(pool.AllInstances()[1023]->Id, 1023);

    // 3575 more quads make 4090 live ones, which takes the capacity to 4096. Ten more would need
    // 4100, so that request fails as a whole and the count stays.
    ASSERT_TRUE(pool.TryAllocateAtomic(4090 - 515, out, 0));
    EXPECT_EQ(pool.Capacity(), 4096);
    EXPECT_FALSE(pool.TryAllocateAtomic(10, out, 0));
    EXPECT_EQ(pool.ActiveCount(), 4090);

    FloatingTextPool odd(512, 700);
    // A full step would give 1024, so the maximum of 700 cuts it short.
    EXPECT_TRUE(odd.GrowTo(600));
    EXPECT_EQ(odd.Capacity(), 700);
}

TEST(FloatingTextPoolTest, RefusesRequestsThatDoNotFitTheBuffer) {
    FloatingTextPool pool(16);
    std::array<FloatingTextInstance*, 4> out{};
    // Offset 2 plus 3 quads needs 5 places in a buffer of 4.
    EXPECT_FALSE(pool.TryAllocateAtomic(3, out, 2));
    EXPECT_TRUE(pool.TryAllocateAtomic(0, {}, 0));
    EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST(FloatingTextPoolTest, SweepKeepsSurvivorsInOrderAndRecycledBehind) {
    FloatingTextPool pool(8);
    std::array<FloatingTextInstance*, 3> q{};
    ASSERT_TRUE(pool.TryAllocateAtomic(3, q, 0));
    Activate(std::span(q).first(1), 1);
    Activate(std::span(q).subspan(1, 1), 0.1f);
    Activate(std::span(q).last(1), 1);
    // Just q[1] has a life shorter than 0.2, so it moves behind both survivors.
    pool.UpdateAndRecycleFinished(0.2f);
    ASSERT_EQ(pool.ActiveCount(), 2);
    EXPECT_EQ(pool.AllInstances()[0], q[0]);
    EXPECT_EQ(pool.AllInstances()[1], q[2]);
    EXPECT_EQ(pool.AllInstances()[2], q[1]);
    EXPECT_EQ(q[1]->State, FloatingTextState::Inactive);

    pool.RecycleAt(0);  // swaps with the last live quad
    EXPECT_EQ(pool.ActiveCount(), 1);
    EXPECT_EQ(pool.AllInstances()[0], q[2]);
    // Slot 5 lies beyond the one live quad, so nothing changes.
    pool.RecycleAt(5);
    EXPECT_EQ(pool.ActiveCount(), 1);
    pool.ClearAll();
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_EQ(q[2]->State, FloatingTextState::Inactive);
}

}  // namespace
}  // namespace resident::Game::FloatingText
