#include <gtest/gtest.h>

#include "host/scene/SceneObject.h"
#include "startup/ArenaUploadMgr.h"
#include "startup/HandOverFixture.h"

namespace resident {

namespace {

class ArenaUploadMgrTest : public startup_test::HandOverFixture {};

// The side entry brings the content up by itself and places its data tool,
// which keeps its template loaded while it lives.
TEST_F(ArenaUploadMgrTest, PlacesTheDataToolFromTheContent) {
    startup_test::WriteFile(temp_.path() / "source/Assets/zPak/Tools/ArenaUploadData.prefab",
                            R"({"name": "ArenaUploadData", "components": [{"type": "GameEntry"}]})");
    Serve(MainLogic());
    // An earlier start filled the cache; this entry has no update flow of its own.
    Boot("main");
    ASSERT_TRUE(RunUntil([&] { return EntryStarted(); }));

    auto* entry = host::SceneObject::Create("ArenaUpload");
    auto* arena = entry->AddComponent<ArenaUploadMgr>();
    EXPECT_EQ(ArenaUploadMgr::Instance.get(), arena);
    EXPECT_EQ(arena->StarUserId, 1);
    EXPECT_EQ(arena->MaxUserId, 100);
    ASSERT_TRUE(RunUntil([&] { return host::SceneObject::Find("ArenaUploadData") != nullptr; }));
    EXPECT_TRUE(log().Contains(host::LogLevel::Info, "[GameMgr] CratesInitialized = true"));
}

}  // namespace

}  // namespace resident
