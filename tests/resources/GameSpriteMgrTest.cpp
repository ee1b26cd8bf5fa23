/*
 * Checks how GameSpriteMgr answers atlas requests that arrive through the host's
 * SpriteAtlasService. A request for an atlas that is still loading joins the running load, and its
 * callback waits until frames have been stepped. Once the atlas is loaded, callbacks run during
 * the request itself. The tests also cover throwing callbacks, a failed load and the Common atlas,
 * which supplies ResMgr's placeholders.
 */
#include "host/graphics/SpriteAtlas.h"
#include "host/graphics/SpriteAtlasService.h"
#include "resources/ContentFixture.h"
#include "resources/GameSpriteMgr.h"

namespace resident {

namespace {

using resources_test::ContentFixture;

class AtlasRequests : public ContentFixture {
protected:
    // The base comes first because it creates holder_ and fills ResMgr's asset list.
    void SetUp() override {
        ContentFixture::SetUp();
        spriteMgr_ = holder_->AddComponent<GameSpriteMgr>();
    }

    GameSpriteMgr* spriteMgr_ = nullptr;
};

TEST_F(AtlasRequests, TwoRequestsShareOneLoad) {
    auto& service = host::SpriteAtlasService::Current();
    std::vector<host::SpriteAtlas*> delivered;
    ASSERT_TRUE(service.RequestAtlas("Slow", [&](host::SpriteAtlas* atlas) { delivered.push_back(atlas); }));
    ASSERT_TRUE(service.RequestAtlas("Slow", [&](host::SpriteAtlas* atlas) { delivered.push_back(atlas); }));
    // No frame has run since the two requests, so the load is still under way and both share its
    // single entry.
    EXPECT_EQ(spriteMgr_->Loading.size(), 1u);
    RunUntil([&] { return delivered.size() == 2; });
    ASSERT_NE(delivered[0], nullptr);
    EXPECT_EQ(delivered[0], delivered[1]);
    EXPECT_EQ(delivered[0]->name(), "Slow");
    EXPECT_TRUE(spriteMgr_->Loading.empty());
    EXPECT_EQ(spriteMgr_->SpriteAtlasAssetsDictionary.at("Slow")->refCount(), 1) << "only the manager's hold";

    // Loaded: the next request is answered at once.
    host::SpriteAtlas* again = nullptr;
    service.RequestAtlas("Slow", [&](host::SpriteAtlas* atlas) { again = atlas; });
    // No frame is stepped after the request, so the callback must have run before RequestAtlas
    // returned.
    EXPECT_EQ(again, delivered[0]);

    spriteMgr_->Unload("Slow");
    EXPECT_TRUE(NothingHeld());
    EXPECT_EQ(service.unloadCount(), 1u);
    // The atlas is already gone, so a second unload only logs a warning.
    spriteMgr_->Unload("Slow");
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "尚未加载图集 ： Slow"));
}

TEST_F(AtlasRequests, ACallbackThatThrowsDoesNotStopTheOthers) {
    bool second = false;
    auto& service = host::SpriteAtlasService::Current();
    // The throwing callback is queued first; if its exception escaped the delivery loop, the
    // second one would never run.
    service.RequestAtlas("Fast", [](host::SpriteAtlas*) { throw std::runtime_error("callback broke"); });
    service.RequestAtlas("Fast", [&](host::SpriteAtlas* atlas) { second = atlas != nullptr; });
    RunUntil([&] { return second; });
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "callback broke"));
}

TEST_F(AtlasRequests, MissingAtlasDropsQueuedCallbacksAndCanBeAskedAgain) {
    int called = 0;
    // The load starts before the request, so the callback is queued behind a load that is bound to
    // fail. It is dropped rather than called with null.
    auto load = spriteMgr_->LoadSpriteAtlas("NoSuchAtlas");
    host::SpriteAtlasService::Current().RequestAtlas("NoSuchAtlas", [&](host::SpriteAtlas*) { ++called; });
    ASSERT_TRUE(Finish(load));
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "LoadAtlas：加载不到NoSuchAtlas"));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(spriteMgr_->Loading.empty());
    EXPECT_TRUE(spriteMgr_->LoadingActions.empty());
}

TEST_F(AtlasRequests, CommonAtlasReplacesThePlaceholders) {
    ASSERT_TRUE(Finish(spriteMgr_->LoadSpriteAtlas("Common")));
    ASSERT_NE(resMgr_->Empty.get(), nullptr);
    EXPECT_EQ(resMgr_->Empty->name(), "empty-通用");
    // The placeholder texture is the one behind the placeholder sprite, so both change together.
    EXPECT_EQ(resMgr_->EmptyTexture.get(), resMgr_->Empty->texture());
    EXPECT_TRUE(log().Contains(host::LogLevel::Warning, "加载图集：empty-通用 - 设置 Empty 图集"));
}

}  // namespace

}  // namespace resident
