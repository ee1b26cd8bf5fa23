/*
 * Checks that a frame hook can remove itself and add others while the engine is walking the hooks
 * of that phase.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/scene/Engine.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

using FrameHookTest = test::EngineFixture;

TEST_F(FrameHookTest, AHookMayRemoveItselfAndAddAnotherWhileItRuns) {
    std::vector<int> calls;
    // Captured by reference, because the id is known only once AddFrameHook has returned.
    Engine::HookId self = 0;
    self = engine().AddFrameHook(FramePhase::LateUpdate, [&] {
        calls.push_back(1);
        engine().RemoveFrameHook(self);
        // Enough additions to move the hook list while this hook runs.
        for (int i = 0; i < 32; ++i)
            engine().AddFrameHook(FramePhase::LateUpdate, [&calls, i] {
                if (i == 0) calls.push_back(2);
            });
        // Reached after the hook was removed and the list has grown, so the running callback must
        // stay valid until it returns.
        calls.push_back(3);
    });
    Step();
    EXPECT_EQ(calls, (std::vector<int>{1, 3})) << "hooks added during a walk start next frame";
    Step();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 2})) << "a removed hook does not run again";
}

}  // namespace
}  // namespace resident::host
