// Object pools over packed content: templates loaded once per name, instances
// reused last in, first out, delayed returns guarded by spawn versions, and
// idle pools unloaded after a minute of unscaled time.
#include <gtest/gtest.h>

#include <limits>

#include "host/object/TemplateWriter.h"
#include "host/time/Time.h"
#include "resources/PackedContent.h"
#include "resources/PoolManager.h"

namespace resident::resources_test {

namespace {

// Counts the template loads it is asked for.
class CountingPoolManager final : public PoolManager {
public:
    int loads = 0;
    // Counts before delegating, so attempts that fail are included. The tests use the count to
    // tell a reused template from a second load.
    host::Task<AssetHandle> LoadPoolAssetAsync(std::string resName) override {
        ++loads;
        return PoolManager::LoadPoolAssetAsync(std::move(resName));
    }
};

class PoolManagerTest : public PackedContent {
protected:
    // The writer runs while the base is being constructed, before packing. NotATemplate.txt gets
    // into the asset index like the prefabs but cannot serve as a template, which gives the
    // failure test a name that is found and still fails.
    PoolManagerTest()
        : PackedContent([](const std::filesystem::path& source) {
              Write(source / "Assets/zPak/Fx/Spark.prefab", R"({"name": "Spark", "children": [{"name": "Glow"}]})");
              Write(source / "Assets/zPak/Fx/Smoke.prefab", R"({"name": "Smoke"})");
              Write(source / "Assets/zPak/Fx/NotATemplate.txt", "plain text");
          }) {}

    // The manager sits below holder_, so writing holder_ out as a template also visits the manager
    // and its pooled instances.
    void SetUp() override {
        PackedContent::SetUp();
        auto* object = host::SceneObject::Create("PoolManager", &holder_->transform());
        pools_ = object->AddComponent<CountingPoolManager>();
    }

    // Returns null both when the spawn gave no object and when it did not finish within Run's
    // frame limit.
    host::SceneObject* SpawnNow(const std::string& name) {
        auto spawned = Run(pools_->Spawn(name));
        return spawned ? *spawned : nullptr;
    }

    CountingPoolManager* pools_ = nullptr;
};

}  // namespace

TEST_F(PoolManagerTest, SpawnsInstancesNamedLikeTheTemplateThatHoldIt) {
    host::SceneObject* spark = SpawnNow("Spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->name(), "Spark");
    EXPECT_TRUE(spark->activeInHierarchy());
    EXPECT_TRUE(spark->HasFlag(host::ObjectFlags::DontSave));
    EXPECT_TRUE(spark->HasFlag(host::ObjectFlags::DontUnloadUnused));
    EXPECT_EQ(spark->transform().parent(), &pools_->transform()) << "preloaded under the manager";
    PoolItem* pool = pools_->GetPool("Spark");
    ASSERT_NE(pool, nullptr);
    ASSERT_TRUE(pool->Ass);
    EXPECT_EQ(pool->Ass->refCount(), 2) << "the pool's own reference and the instance's require";
    EXPECT_EQ(pool->GetAllCount(), 1) << "the preloaded instance was handed out";
    // A pooled copy is not written out with its parent.
    EXPECT_EQ(host::ToTemplateJson(*holder_).dump().find("Spark"), std::string::npos);

    host::SceneObject* second = SpawnNow("Spark");
    EXPECT_NE(second, spark);
    EXPECT_EQ(pool->GetActiveCount(), 2);
    // One reference for the pool and one for each of the two instances.
    EXPECT_EQ(pool->Ass->refCount(), 3);
    EXPECT_EQ(pools_->loads, 1);
}

TEST_F(PoolManagerTest, ReturningTwiceStoresOnceAndReuseIsLastInFirstOut) {
    host::SceneObject* a = SpawnNow("Spark");
    host::SceneObject* b = SpawnNow("Spark");
    PoolItem* pool = pools_->GetPool("Spark");
    // The idle instances form a stack: a goes in, then b, and the second return of b is ignored.
    // The stack holds 2 entries and not 3, and spawning takes b first, then a.
    pools_->UnSpawn(a);
    pools_->UnSpawn(b);
    pools_->UnSpawn(b);
    EXPECT_EQ(pool->Available.size(), 2u);
    EXPECT_FALSE(b->activeSelf());
    // Starts at a value that is not expected, so the 0 checked below must have been written by the
    // call.
    std::uint64_t version = 99;
    ASSERT_TRUE(pool->TryGetSpawnVersion(b, version));
    EXPECT_EQ(version, 0u) << "idle";
    EXPECT_EQ(pools_->SpawnSync("Spark"), b);
    EXPECT_EQ(pools_->SpawnSync("Spark"), a);
    EXPECT_EQ(pools_->SpawnSync("Unknown"), nullptr) << "SpawnSync never loads";
}

TEST_F(PoolManagerTest, ADelayedReturnThatLostItsInstanceToANewerSpawnDoesNothing) {
    host::SceneObject* spark = SpawnNow("Spark");
    PoolItem* pool = pools_->GetPool("Spark");
    // The delayed return remembers the spawn version current at this moment. The immediate return
    // and the new spawn below give the same object another version, so when the 2 seconds are over
    // the versions no longer match and nothing happens.
    pools_->UnSpawn(spark, 2.0f);
    pools_->UnSpawn(spark);
    host::SceneObject* again = pools_->SpawnSync("Spark");
    ASSERT_EQ(again, spark) << "the same instance, handed out anew";
    std::uint64_t version = 0;
    pool->TryGetSpawnVersion(again, version);
    // Runs past the 2 second delay, so the outdated return has had its chance to act.
    StepFor(2.5);
    EXPECT_TRUE(again->activeSelf()) << "it stays with its new owner";
    std::uint64_t after = 0;
    pool->TryGetSpawnVersion(again, after);
    EXPECT_EQ(after, version);

    // Still the same spawn: the delayed return takes it back.
    pools_->UnSpawn(again, 1.0f);
    // Checks on both sides of the 1 second delay: after 0.5 s the instance is still out, after 1.5
    // s it is back.
    StepFor(0.5);
    EXPECT_TRUE(again->activeSelf());
    StepFor(1.0);
    EXPECT_FALSE(again->activeSelf());
    EXPECT_EQ(pool->GetActiveCount(), 0);
}

TEST_F(PoolManagerTest, TwoSpawnsOfANewNameLoadOnceAndBothGetInstances) {
    auto first = pools_->Spawn("Smoke");
    // Asked for before any frame has run, so the second spawn finds the first load unfinished and
    // has to wait for it instead of starting its own.
    auto second = pools_->Spawn("Smoke");
    EXPECT_FALSE(first.isCompleted());
    auto a = Run(std::move(first));
    auto b = Run(std::move(second));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(*a && *b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(pools_->loads, 1);
    EXPECT_EQ(pools_->PoolItems.size(), 1u);
    // The entry for the shared load must be gone once both are served, or later spawns would find
    // a load that has already ended.
    EXPECT_TRUE(pools_->_loading.empty());
}

TEST_F(PoolManagerTest, AFailedNameNeverLoadsAgain) {
    EXPECT_EQ(SpawnNow("NotATemplate"), nullptr);
    EXPECT_TRUE(log().Contains("[PoolManager]没有资源 : NotATemplate"));
    EXPECT_EQ(pools_->loads, 1);
    EXPECT_EQ(SpawnNow("NotATemplate"), nullptr);
    EXPECT_EQ(pools_->loads, 1) << "remembered as failed";
    // The set of failed names is static, so it belongs to the class and not to this manager.
    EXPECT_EQ(PoolManager::_loadFails->count("NotATemplate"), 1u);
    // A name the index does not hold is not a failure to remember.
    EXPECT_EQ(SpawnNow("Missing"), nullptr);
    EXPECT_EQ(PoolManager::_loadFails->count("Missing"), 0u);
    // The count has not moved: a name that is not in the index is turned away before the loader is
    // called.
    EXPECT_EQ(pools_->loads, 1);
}

TEST_F(PoolManagerTest, ASceneObjectPoolNeverUnloads) {
    auto* original = host::SceneObject::Create("Marker");
    // With an empty name the pool takes the object's own name, which is why asking again for
    // Marker returns the same pool.
    PoolItem* pool = pools_->CreatePool(original, "");
    EXPECT_EQ(pools_->CreatePool(original, "Marker"), pool) << "one pool per name";
    host::SceneObject* marker = pool->Spawn({1, 2, 3}, {});
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->name(), "Marker");
    EXPECT_EQ(marker->transform().position().y, 2);
    pools_->UnSpawn(marker);
    // 280 frames of 0.25 s take the idle pool well past the minute after which a loaded pool would
    // go. It stays in Holding, so its idle countdown has not even begun.
    StepFor(70, 0.25);
    EXPECT_EQ(pools_->GetPool("Marker"), pool);
    EXPECT_EQ(pool->CurrentState, PoolItem::State::Holding);

    // Spawned from a template object by the manager, auto-unload is forced.
    host::SceneObject* forced = pools_->Spawn(host::SceneObject::Create("Forced"));
    ASSERT_NE(forced, nullptr);
    EXPECT_TRUE(pools_->GetPool("Forced")->ForceAutoUnload);
    EXPECT_THROW(pools_->CreatePool(nullptr, "x"), host::ArgumentError);
}

TEST_F(PoolManagerTest, ALoadedPoolUnloadsAfterAMinuteOfUnscaledIdleTime) {
    host::SceneObject* spark = SpawnNow("Spark");
    // The raw pointer must not be used once the pool has gone. The Ref turns false when its object
    // is destroyed, so it can still be asked.
    host::Ref<host::SceneObject> instance(spark);
    // Keeps the handle reachable after the pool is gone. This copy does not count as a reference,
    // which is why refCount can reach 0 further down.
    crates::AssetHandlePtr handle = pools_->GetPool("Spark")->Ass;
    StepFor(30);
    EXPECT_TRUE(pools_->ContainsPool("Spark")) << "in use";
    pools_->UnSpawn(spark);
    // Unscaled: a paused game does not keep an idle pool alive.
    host::Time::setTimeScale(0);
    const double returned = engine().time().unscaledTime;
    PoolItem* pool = pools_->GetPool("Spark");
    while (pool->CurrentState == PoolItem::State::Holding) Step();
    // Leaving Holding starts the minute, so the deadline is measured from here and not from the
    // moment of the return.
    const double idleSince = engine().time().unscaledTime;
    // Passes run on frames, a second apart as the float clock reads it: at most a frame late.
    EXPECT_LE(idleSince - returned, 1.0 + 1.0 / 60 + 1e-6) << "the next maintenance pass sees it idle";
    // Half a second short of the minute, when the pool must still exist.
    StepFor(59.5);
    EXPECT_TRUE(pools_->ContainsPool("Spark"));
    while (pools_->ContainsPool("Spark") && engine().time().unscaledTime - returned < 65) Step();
    // The loop above gives up 65 s after the return. A pool that never unloads then has an idle
    // time of almost 64 s and fails the upper bound below.
    const double idle = engine().time().unscaledTime - idleSince;
    // The pool keeps time as the game reads it, in single precision: the minute has passed when the
    // float clock is past the float deadline, which in double can read as exactly 60 s.
    const auto asRead = [](double t) { return static_cast<float>(t); };
    EXPECT_GT(asRead(engine().time().unscaledTime), asRead(idleSince) + 60.0f);
    EXPECT_GE(idle, 60.0 - 1e-3);
    // The upper bound is the 60 s deadline, plus up to 1 s until the next maintenance pass, plus
    // one frame.
    EXPECT_LE(idle, 61.0 + 1.0 / 60 + 1e-3);
    // Destruction is deferred, so one more frame is needed before the instances and the handle are
    // really gone.
    Step();
    EXPECT_FALSE(instance) << "its instances are destroyed";
    EXPECT_EQ(handle->refCount(), 0);
    EXPECT_FALSE(handle->isValid());
}

TEST_F(PoolManagerTest, SpawnVersionsSkipZeroWhenTheyWrap) {
    host::SceneObject* spark = SpawnNow("Spark");
    PoolItem* pool = pools_->GetPool("Spark");
    pools_->UnSpawn(spark);
    // Counting on from the largest value gives 0, which marks an idle instance. That value is
    // skipped and the spawn gets version 1.
    pool->_nextSpawnVersion = std::numeric_limits<std::uint64_t>::max();
    host::SceneObject* again = pool->Spawn({}, {});
    std::uint64_t version = 0;
    ASSERT_TRUE(pool->TryGetSpawnVersion(again, version));
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(pool->UnSpawnIfCurrent(again, 1), again);
    // Nothing is returned for version 2: it was never handed out, and the instance has been idle
    // since the line before.
    EXPECT_EQ(pool->UnSpawnIfCurrent(again, 2), nullptr);
}

TEST_F(PoolManagerTest, ReturnsWithoutAPoolOrWithPoolingOffDestroy) {
    auto* stray = host::SceneObject::Create("Stray");
    pools_->UnSpawn(stray);
    EXPECT_TRUE(stray->isDestroyed());
    auto* other = host::SceneObject::Create("Other");
    // This overload names the pool instead of deriving it from the object. The name is unknown, so
    // the failure is logged and the object destroyed.
    pools_->UnSpawn(other, std::string_view("NoSuchPool"));
    EXPECT_TRUE(other->isDestroyed());
    EXPECT_TRUE(log().Contains("[PoolManager] 获取对象池NoSuchPool失败"));

    host::SceneObject* spark = SpawnNow("Spark");
    // Switched off only after the spawn, so the instance does belong to a pool and would otherwise
    // be stored for reuse.
    PoolManager::ForceDisablePool = true;
    pools_->UnSpawn(spark);
    EXPECT_TRUE(spark->isDestroyed());
}

TEST_F(PoolManagerTest, UiEffectsGoUnderFxRootAtTheirWorldPosition) {
    ASSERT_NE(pools_->FxRoot, nullptr);
    EXPECT_EQ(pools_->FxRoot->sceneObject().name(), "FxRoot");
    // Moving the manager makes local and world positions differ for objects below it. There, an x
    // of 3 applied as a local position would read as 13 in world space.
    pools_->transform().setPosition({10, 0, 0});
    auto fx = Run(pools_->SpawnUiFx("Spark", {3, 4, 0}));
    ASSERT_TRUE(fx && *fx);
    EXPECT_EQ((*fx)->transform().parent(), pools_->FxRoot);
    EXPECT_FLOAT_EQ((*fx)->transform().position().x, 3);
}

TEST_F(PoolManagerTest, APoolWhoseTemplateIsGoneReportsIt) {
    int reports = 0;
    // Subscribed before the failing spawn. The report carries its key and message as named values,
    // and the count checked at the end proves that this handler, with its own expectations, ran
    // exactly once.
    nc_->Add(host::Owner::Plain(this), "ThinkingSDK", [&](Notify& n) {
        ++reports;
        EXPECT_EQ(n.data->Get<std::string>("key"), "game_error");
        EXPECT_EQ(n.data->Get<std::string>("game_error_msg"), "[PoolItem] [Ghost] SpawnObj == null");
    });
    auto* original = host::SceneObject::Create("Ghost");
    PoolItem* pool = pools_->CreatePool(original, "Ghost");
    // The template is destroyed at once and behind the pool's back. The pool itself remains, so
    // the next spawn has to notice that the object is gone and return null.
    host::Object::DestroyImmediate(original);
    EXPECT_EQ(pool->Spawn({}, {}), nullptr);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(log().Contains("无法创建更多Ghost"));
}

}  // namespace resident::resources_test
