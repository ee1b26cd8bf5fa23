/*
 * Checks the prefetch of a view's template together with the sprites it depends on. PrefetchView
 * starts it and keeps it in _viewPrefetch; a later load of the same view takes it over and ties
 * the sprites to the instance, while a load of another view leaves it in place. A cancel, a newer
 * prefetch or the end of the login context disposes it. The tests that load something finish with
 * NothingHeld, since a prefetch owns its handles until it passes them on or gives them back.
 */
#include "host/Errors.h"
#include "resources/ContentFixture.h"

namespace resident {

namespace {

using Kestrel::Utility::Tools::StartupLoadQueue;
using resources_test::ContentFixture;

class ViewPrefetch : public ContentFixture {
protected:
    // Starts the prefetch of MainView with `sprites` as its dependencies and
    // runs it to its end.
    std::shared_ptr<ViewAssetPrefetch> Prefetch(std::vector<std::string> sprites, bool run = true) {
        resMgr_->PrefetchView(
            "MainView", queue_, [this] { return loginCurrent_; },
            [sprites](const host::ObjectTemplate&) { return sprites; });
        // This copy lets a test inspect the prefetch after the manager has dropped or replaced its
        // own pointer. With run set to false it is returned while still loading.
        auto prefetch = resMgr_->_viewPrefetch;
        if (prefetch && run) RunUntil([&] { return prefetch->Finished; });
        return prefetch;
    }

    StartupLoadQueue queue_{2};
    // The currency predicate reads this member through the fixture, so a test can end the login
    // context in the middle of a prefetch.
    bool loginCurrent_ = true;
};

TEST_F(ViewPrefetch, SameViewAdoptsItAndTiesTheSpritesToTheInstance) {
    auto prefetch = Prefetch({"a", "b"});
    ASSERT_TRUE(prefetch);
    EXPECT_TRUE(prefetch->IsReady());
    EXPECT_EQ(prefetch->FullPath, "Assets/zPak/UI/Views/MainView.prefab");
    host::SceneObject* view = nullptr;
    ASSERT_TRUE(Finish(resMgr_->LoadViewAsync("MainView", [&](host::SceneObject* o) { view = o; })));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(prefetch->Disposed);
    EXPECT_EQ(resMgr_->_viewPrefetch, nullptr);
    EXPECT_EQ(store().loadedBundleCount(), 3u) << "template and both sprite bundles stay with the view";
    host::Object::Destroy(view);
    EXPECT_TRUE(NothingHeld());
}

TEST_F(ViewPrefetch, OtherViewLeavesItInPlace) {
    auto prefetch = Prefetch({"b"});
    host::SceneObject* view = nullptr;
    ASSERT_TRUE(Finish(resMgr_->LoadViewAsync("OtherView", [&](host::SceneObject* o) { view = o; })));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(resMgr_->_viewPrefetch, prefetch);
    EXPECT_TRUE(prefetch->IsReady());
    host::Object::Destroy(view);
    resMgr_->CancelViewPrefetch();
    EXPECT_TRUE(prefetch->Disposed);
    EXPECT_TRUE(NothingHeld());
}

TEST_F(ViewPrefetch, MissingDependencyLeavesItIncompleteButKeepsTheRest) {
    // The missing name stands between two good ones, so "a" shows that loading goes on past a
    // failure: three names give two dependencies.
    auto prefetch = Prefetch({"b", "no-such-sprite", "a"});
    EXPECT_TRUE(prefetch->IsCurrent());
    EXPECT_FALSE(prefetch->IsReady());
    EXPECT_TRUE(prefetch->asset());
    EXPECT_EQ(prefetch->dependencies().size(), 2u);
    resMgr_->CancelViewPrefetch();
    EXPECT_TRUE(NothingHeld());
}

TEST_F(ViewPrefetch, EndOfTheLoginContextReleasesWhatItLoaded) {
    auto prefetch = Prefetch({"b", "a"}, false);
    // Waits for the template alone, so the context ends while sprites may still be outstanding.
    RunUntil([&] { return prefetch->asset() != nullptr; });
    loginCurrent_ = false;
    RunUntil([&] { return prefetch->Finished; });
    EXPECT_TRUE(prefetch->Disposed);
    EXPECT_FALSE(prefetch->IsReady());
    // The local pointer still keeps the prefetch alive, so the final check cannot rely on its
    // destructor to release the handles.
    resMgr_->_viewPrefetch.reset();
    Step(30);
    EXPECT_TRUE(NothingHeld());
}

TEST_F(ViewPrefetch, SecondPrefetchDisposesTheFirst) {
    auto first = Prefetch({"b"}, false);
    auto second = Prefetch({"b"});
    EXPECT_TRUE(first->Disposed);
    // The helper waited for the second prefetch only; the replaced one reaches its end separately.
    RunUntil([&] { return first->Finished; });
    EXPECT_FALSE(first->asset()) << "what the first loaded after it was replaced went back at once";
    EXPECT_TRUE(second->IsReady());
    resMgr_->CancelViewPrefetch();
    Step(30);
    EXPECT_TRUE(NothingHeld());
}

TEST(ViewAssetPrefetchArguments, CurrencyPredicateIsRequired) {
    try {
        ViewAssetPrefetch prefetch("MainView", "", {});
        FAIL() << "no error";
    } catch (const host::ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("isCurrent"), std::string::npos);
    }
}

class ViewPrefetchBeforeInitial : public ContentFixture {
protected:
    bool InitialiseResMgr() const override { return false; }
};

TEST_F(ViewPrefetchBeforeInitial, OnlyCancels) {
    const auto generation = resMgr_->_viewLoadGeneration;
    resMgr_->PrefetchView("MainView", StartupLoadQueue(1), [] { return true; });
    // Nothing is stored without an asset list, yet the generation goes up by exactly one: the call
    // is not a plain no-op.
    EXPECT_EQ(resMgr_->_viewPrefetch, nullptr);
    EXPECT_EQ(resMgr_->_viewLoadGeneration, generation + 1);
}

}  // namespace

}  // namespace resident
