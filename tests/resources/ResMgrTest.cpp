/*
 * Checks the resource manager's loads from request to release: assets, scene objects and views,
 * together with the holds behind them. A load yields a shared handle; the caller gives its share
 * back with Release or, for an instance, by destroying the object, and NothingHeld then confirms
 * that no handle or bundle remains. Other tests cover the accepted keys, loads begun before
 * Initial, and view loads that go stale. Run and Finish take an operation to its end, while a bare
 * Step leaves a load in flight on purpose.
 */
#include <functional>

#include "core/NotificationCentre.h"
#include "host/Errors.h"
#include "resources/ContentFixture.h"

namespace resident {

namespace {

using resources_test::ContentFixture;

class ResMgrLoads : public ContentFixture {};

// Each way of obtaining a handle, run to its end; afterwards the caller's
// share is given back (the release or the instance's destruction is part of
// the path), so the package holds nothing.
TEST_F(ResMgrLoads, EveryPathGivesItsHandleBack) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"sync load",
         [this] {
             auto handle = resMgr_->LoadAsset("Config", crates::AssetTypes::Text());
             // A failed ASSERT returns from this lambda alone, so the loop still makes its
             // NothingHeld check and goes on to the next case.
             ASSERT_TRUE(handle);
             handle->Release();
         }},
        {"sync load of another type",
         [this] { EXPECT_FALSE(resMgr_->LoadAsset("Config", crates::AssetTypes::Sprite())); }},
        {"async load from a bundle fetched on load",
         [this] {
             auto handle = Run(resMgr_->LoadAssetAsync("a", crates::AssetTypes::Sprite()));
             // There are two layers to check: the outer says that the load ended with a result,
             // the inner that the result is a handle. A load of the wrong type ends normally with
             // a null handle, as the next case shows.
             ASSERT_TRUE(handle && *handle);
             EXPECT_EQ((*handle)->GetAsset<host::Sprite>()->name(), "a");
             (*handle)->Release();
         }},
        {"async load of another type",
         [this] {
             auto handle = Run(resMgr_->LoadAssetAsync("Slow", crates::AssetTypes::Template()));
             ASSERT_TRUE(handle);
             EXPECT_FALSE(*handle);
         }},
        {"main view through the identity check",
         [this] {
             auto handle = Run(resMgr_->LoadAssetAsync("MainView", crates::AssetTypes::Template()));
             ASSERT_TRUE(handle && *handle);
             (*handle)->Release();
         }},
        {"scene object",
         [this] {
             auto instance = Run(resMgr_->LoadSceneObjectAsync("OtherView"));
             ASSERT_TRUE(instance && *instance);
             EXPECT_EQ(store().loadedBundleCount(), 1u) << "the instance holds its template";
             // The caller has no handle to release here; destroying the instance gives back the
             // hold on the template.
             host::Object::Destroy(*instance);
         }},
        {"scene object with a callback",
         [this] {
             host::SceneObject* instance = nullptr;
             ASSERT_TRUE(
                 Finish(resMgr_->LoadSceneObjectAsync("OtherView", [&](host::SceneObject* o) { instance = o; })));
             ASSERT_NE(instance, nullptr);
             host::Object::Destroy(instance);
         }},
        {"fire-and-forget scene object",
         [this] {
             host::SceneObject* instance = nullptr;
             resMgr_->LoadSceneObject("OtherView", [&](host::SceneObject* o) { instance = o; });
             // With no operation at hand to wait on, the test polls the variable that the callback
             // fills.
             RunUntil([&] { return instance != nullptr; });
             host::Object::Destroy(instance);
         }},
        {"view",
         [this] {
             host::SceneObject* instance = nullptr;
             ASSERT_TRUE(Finish(resMgr_->LoadViewAsync("MainView", [&](host::SceneObject* o) { instance = o; })));
             ASSERT_NE(instance, nullptr);
             host::Object::Destroy(instance);
         }},
    };
    // The cases share one manager and run in order, so something leaked by one would also fail the
    // checks of those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_TRUE(NothingHeld()) << store().liveHandleCount() << " handles, " << store().loadedBundleCount()
                                   << " bundles still held";
    }
}

TEST_F(ResMgrLoads, ConcurrentLoadsShareOneHandleAndWaitTogether) {
    auto first = resMgr_->LoadAssetAsync("a", crates::AssetTypes::Sprite());
    // The second load starts before the first has been run and uses the short path of the same
    // asset. Both keys must resolve to one handle, with a count of 2: one share for each caller.
    auto second = resMgr_->LoadAssetAsync("UI/Slow/Slow/a", crates::AssetTypes::Sprite());
    auto one = Run(first);
    auto two = Run(second);
    ASSERT_TRUE(one && *one && two && *two);
    EXPECT_EQ(*one, *two);
    EXPECT_EQ((*one)->refCount(), 2);
    (*one)->Release();
    // One of the two shares is back, so the other still has to keep the bundle loaded.
    EXPECT_EQ(store().loadedBundleCount(), 1u);
    (*two)->Release();
    EXPECT_TRUE(NothingHeld());
}

TEST_F(ResMgrLoads, RequireHoldsUntilTheObjectIsDestroyed) {
    auto handle = Run(resMgr_->LoadAssetAsync("b", crates::AssetTypes::Sprite()));
    ASSERT_TRUE(handle && *handle);
    // After the two Require calls there are three holds: the load's own share and one for each
    // object. Release and the first Unrequire take away two, which leaves the hold tied to
    // "first".
    auto* first = host::SceneObject::Create("first");
    auto* second = host::SceneObject::Create("second");
    (*handle)->Require(first);
    (*handle)->Require(second);
    (*handle)->Release();
    EXPECT_TRUE((*handle)->Unrequire(second));
    EXPECT_FALSE((*handle)->Unrequire(second)) << "only one hold was made";
    EXPECT_EQ(store().loadedBundleCount(), 1u);
    EXPECT_NE((*handle)->GetAsset<host::Sprite>(), nullptr);
    host::Object::Destroy(first);
    // The last hold goes with the object itself; no step is needed before the bundle is free.
    EXPECT_TRUE(NothingHeld());
    // The test's pointer keeps the handle object alive beyond its asset, so the handle must report
    // itself invalid and return null.
    EXPECT_FALSE((*handle)->isValid());
    EXPECT_EQ((*handle)->assetObject(), nullptr);
}

TEST_F(ResMgrLoads, ReleasingWhileLoadingEndsTheLoad) {
    auto handle = crates::Crates::LoadAssetAsync("Assets/zPak/UI/Slow/Slow/a.sprite");
    // Taken before the release, because the check is about a waiter that was already there when
    // the load was dropped.
    auto completion = handle->Completion();
    handle->Release();
    EXPECT_TRUE(completion.isCompleted()) << "nothing is left waiting for a load nobody wants";
    EXPECT_EQ(handle->status(), crates::HandleStatus::Failed);
    // Gives a fetch that may still be under way time to arrive, so that a late result which is
    // kept would show up.
    Step(30);
    EXPECT_TRUE(NothingHeld());
}

TEST_F(ResMgrLoads, KeysAreBareNameFullPathAndShortPathCaseSensitive) {
    for (const char* key : {"Config", "Assets/zPak/Main/Config.txt", "Main/Config"}) {
        EXPECT_TRUE(resMgr_->CheckExist(key)) << key;
        EXPECT_EQ(resMgr_->GetAssetFullPath(key), "Assets/zPak/Main/Config.txt") << key;
    }
    // Each key misses a valid one by a single point: the case of the bare name, an extension on
    // the short path, no extension on the full path.
    for (const char* key : {"config", "Main/Config.txt", "Assets/zPak/Main/Config"})
        EXPECT_FALSE(resMgr_->CheckExist(key)) << key;
    EXPECT_TRUE(resMgr_->AssetNameToBundleUIAtlas->count("b"));
    EXPECT_FALSE(resMgr_->AssetNameToBundleUIAtlas->count("a"));
    auto missing = Run(resMgr_->LoadAssetAsync("config", crates::AssetTypes::Text()));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    EXPECT_TRUE(log().Contains("没有找到资源 : config , 需要区分大小写"));
}

TEST_F(ResMgrLoads, GlyphAtlasLoadsWithItsTexture) {
    using Game::FloatingText::DamageTextGlyphAtlas;
    auto handle = Run(resMgr_->LoadAssetAsync("English", crates::AssetType::Of<DamageTextGlyphAtlas>("glyphatlas")));
    ASSERT_TRUE(handle && *handle);
    auto* atlas = (*handle)->GetAsset<DamageTextGlyphAtlas>();
    EXPECT_EQ(atlas->LanguageName(), "English");
    ASSERT_NE(atlas->LanguageAtlasTexture(), nullptr);
    EXPECT_EQ(atlas->LanguageAtlasTexture()->name(), "EnglishAtlas");
    (*handle)->Release();
    EXPECT_TRUE(NothingHeld()) << "the texture goes with the atlas";
}

// Leaves out the fixture's initialisation, so a test can use the manager before its asset list is
// loaded.
class ResMgrBeforeInitial : public ContentFixture {
protected:
    bool InitialiseResMgr() const override { return false; }
};

TEST_F(ResMgrBeforeInitial, LoadsWaitForTheAssetList) {
    // A synchronous load cannot wait for the list, so it returns null and logs the reason. The
    // asynchronous one below stays pending instead, and the same operation completes once Initial
    // has run.
    EXPECT_FALSE(resMgr_->LoadAsset("Config", crates::AssetTypes::Text()));
    EXPECT_TRUE(log().Contains("ResMgr 没有初始化"));
    auto early = resMgr_->LoadAssetAsync("Config", crates::AssetTypes::Text());
    Step(5);
    EXPECT_FALSE(early.isCompleted());
    auto initial = Run(resMgr_->Initial());
    ASSERT_TRUE(initial && *initial);
    auto handle = Run(early);
    ASSERT_TRUE(handle && *handle);
    EXPECT_EQ((*handle)->GetAsset<crates::TextAsset>()->text(), "config");
    (*handle)->Release();
}

// A view load that becomes stale while its template is still being fetched
// ends in a cancellation, instantiates nothing and gives its handle back.
TEST_F(ResMgrLoads, StaleViewLoadsEndInCancellation) {
    struct Case {
        const char* name;
        std::function<void()> makeStale;
    };
    const Case cases[] = {
        {"prefetch",
         [this] {
             // The prefetch is for a different view, yet it still makes the running load of
             // MainView stale.
             resMgr_->PrefetchView("OtherView", Kestrel::Utility::Tools::StartupLoadQueue(1), [] { return true; });
         }},
        {"cancelled prefetch", [this] { resMgr_->CancelViewPrefetch(); }},
        {"new asset list", [this] { resMgr_->Initial().Forget(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool delivered = false;
        auto load = resMgr_->LoadViewAsync("MainView", [&](host::SceneObject*) { delivered = true; });
        // One step gets the load going. The assertion after it keeps the case meaningful: a load
        // that had already finished could no longer become stale.
        Step();
        ASSERT_FALSE(load.isCompleted()) << "the template is still being fetched";
        c.makeStale();
        // Finish is also true for an operation that ends cancelled, so isCanceled has to be asked
        // separately.
        ASSERT_TRUE(Finish(load));
        EXPECT_TRUE(load.isCanceled());
        EXPECT_FALSE(delivered);
        EXPECT_EQ(host::SceneObject::Find("MainView"), nullptr);
        // The first case leaves a prefetch with holds of its own. It is cancelled, and the view
        // loads are left to run out, before the count is taken.
        resMgr_->CancelViewPrefetch();
        EXPECT_TRUE(Finish(resMgr_->WaitForViewLoadsIdle()));
        EXPECT_TRUE(NothingHeld());
        // The next case must fetch again.
        crates::Crates::UnloadAllAssetBundles(true);
        // Unloading alone is not enough: a bundle or partial download left on disk could let the
        // next load finish within its single step and trip the assertion above.
        std::filesystem::remove_all(temp_.path() / "cache" / ".download-resume");
        for (const auto& entry : std::filesystem::directory_iterator(temp_.path() / "cache"))
            if (entry.path().filename().string().starts_with("zpak_ui_views_")) std::filesystem::remove(entry.path());
    }
}

TEST_F(ResMgrLoads, StaleViewProgressIsNotPosted) {
    int posted = 0;
    auto* nc = holder_->AddComponent<NotificationCentre>();
    GameMgr::NC = nc;
    nc->AddForView(holder_, "NC_Loading", [&](Notify&) { ++posted; });
    auto load = resMgr_->LoadViewAsync("MainView", {});
    Step();
    // Progress posted while the load was current is allowed. The count so far is the baseline, and
    // it must not grow after the cancel, whatever its value.
    const int before = posted;
    resMgr_->CancelViewPrefetch();
    ASSERT_TRUE(Finish(load));
    EXPECT_TRUE(load.isCanceled());
    EXPECT_EQ(posted, before) << "nothing after the load went stale";
}

}  // namespace

}  // namespace resident
