/*
 * Keeps pools of scene objects by name and lends out their instances. A spawn by name goes through
 * TryLoadFormResources, which loads the template, builds the pool and leaves the asset handle with
 * it, and then SpawnFrom takes an instance and gives it the pool's name. Returning an object
 * without a pool name relies on that: UnSpawn looks the pool up by the object's current name. The
 * map and the list share ownership of the pools and must change together. Update runs Maintain at
 * intervals, which retires idle pools through RemovePool, where their handles are released.
 */
#include "resources/PoolManager.h"

#include <algorithm>

#include "crates/AssetTypes.h"
#include "crates/Crates.h"
#include "host/Errors.h"
#include "host/log/Log.h"
#include "host/object/TypeRegistry.h"
#include "host/routines/RoutineRunner.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/text/Format.h"
#include "host/time/Time.h"
#include "registry/GameRegistry.h"
#include "resources/ResMgr.h"

namespace resident {

namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";

// Erases the suffix wherever it occurs and searches again from the start, so "Orb(Clone)(Clone)"
// becomes "Orb". Each pass shortens the text, so the loop ends.
std::string WithoutCloneSuffix(std::string name) {
    for (auto at = name.find(kCloneSuffix); at != std::string::npos; at = name.find(kCloneSuffix))
        name.erase(at, kCloneSuffix.size());
    return name;
}

void InfoLine(const std::string& text) {
    if (GameRegistry::CheckLogLevel(GameLogLevel::Info)) host::Log::Info(text);
}

std::string Describe(const std::exception& e) {
    return e.what();
}

}  // namespace

void PoolManager::RegisterType() {
    host::TypeRegistry::Register<PoolManager>("PoolManager");
}

// Makes the parent that SpawnUiFx hangs its effects under, at the manager's own origin and with
// unit scale.
void PoolManager::Awake() {
    auto* fx = host::SceneObject::Create("FxRoot", &transform());
    fx->transform().setLocalPosition({});
    fx->transform().setLocalScale({1, 1, 1});
    FxRoot = &fx->transform();
}

// An existing pool of that name is returned as it stands, and the given object does not replace
// its template. A new pool gets no handle and no preloaded instances.
PoolItem* PoolManager::CreatePool(host::SceneObject* item, std::string poolName) {
    if (!item) throw host::ArgumentError("创建池失败,对象为空");
    if (poolName.empty()) poolName = WithoutCloneSuffix(item->name());
    if (PoolItem* existing = GetPool(poolName)) return existing;
    auto pool = std::make_shared<PoolItem>(poolName, PoolTemplate(item));
    _runtimePools.emplace(poolName, pool);
    PoolItems.push_back(pool);
    return pool.get();
}

// A missing template is logged and gives null here, where CreatePool throws. A pool that already
// exists keeps its template but still receives the handle and the preload.
PoolItem* PoolManager::CreatePoolInternal(const PoolTemplate& item, std::string poolName, int preloadCount,
                                          host::SceneObject* preloadParent, AssetHandle asset) {
    if (!item.exists()) {
        host::Log::Error("创建了空的对象池");
        return nullptr;
    }
    if (poolName.empty()) poolName = WithoutCloneSuffix(item.name());
    InfoLine("[PoolManager] 创建了新池子 : " + poolName);
    PoolItem* pool = GetPool(poolName);
    if (!pool) {
        auto created = std::make_shared<PoolItem>(poolName, item);
        _runtimePools.emplace(poolName, created);
        PoolItems.push_back(created);
        pool = created.get();
    }
    // Held before the preload, so the first instance already ties the template to itself.
    if (asset) pool->Hold(std::move(asset));
    pool->Preload(preloadCount, preloadParent);
    return pool;
}

// Unknown and empty names are ignored. The map entry goes first, so GetPool no longer finds the
// pool while it is being disposed.
void PoolManager::RemovePool(std::string_view poolName) {
    if (poolName.empty()) return;
    auto it = _runtimePools.find(poolName);
    if (it == _runtimePools.end()) return;
    _runtimePools.erase(it);
    // Walks backwards so that an erase does not shift entries still to be visited. The test comes
    // before the decrement takes effect, so an empty list never enters the loop.
    for (auto i = PoolItems.size(); i-- > 0;) {
        if (PoolItems[i]->MyPoolName != poolName) continue;
        // This copy keeps the pool alive after both containers have dropped it, for Dispose and
        // the handle release.
        std::shared_ptr<PoolItem> pool = PoolItems[i];
        PoolItems.erase(PoolItems.begin() + static_cast<std::ptrdiff_t>(i));
        pool->Dispose();
        // Nothing can reach a removed pool again, so its handle goes with it.
        if (pool->Ass) ReleaseNow(std::exchange(pool->Ass, nullptr));
    }
}

// The pointer is not owning and holds good while the pool stays registered. Look it up again after
// a wait rather than keeping it.
PoolItem* PoolManager::GetPool(std::string_view poolName) const {
    auto it = _runtimePools.find(poolName);
    return it == _runtimePools.end() ? nullptr : it->second.get();
}

bool PoolManager::ContainsPool(std::string_view poolName) const {
    return _runtimePools.find(poolName) != _runtimePools.end();
}

// False without a resource manager. TryLoadFormResources then gives up without marking the name as
// failed, so it can be tried again later.
bool PoolManager::ResourceExists(const std::string& resName) {
    return GameRegistry::ResMgr && GameRegistry::ResMgr->CheckExist(resName);
}

host::Task<PoolManager::AssetHandle> PoolManager::LoadPoolAssetAsync(std::string resName) {
    if (!GameRegistry::ResMgr) co_return nullptr;
    auto load = GameRegistry::ResMgr->LoadAssetAsync(std::move(resName), crates::AssetTypes::Template());
    co_return co_await load;
}

// The handle must not be null. It is released before the sweep so that the sweep no longer finds
// it held.
void PoolManager::ReleaseNow(const AssetHandle& handle) {
    handle->Release();
    crates::Crates::UnloadUnusedAssets();
}

// The name set here is how UnSpawn(ob) later finds the pool; an object renamed after spawning is
// destroyed there unless its new name also has a pool. Null from the pool is passed on.
host::SceneObject* PoolManager::SpawnFrom(PoolItem& pool, std::string_view name) {
    host::SceneObject* ob = pool.Spawn({}, {}, pool.AllowInstantiateMore);
    if (ob) ob->setName(std::string(name));
    return ob;
}

// Pools under the object's exact name, clone suffix included, because the name is passed
// explicitly. Exceptions are logged and become null.
host::SceneObject* PoolManager::Spawn(host::SceneObject* temp) {
    try {
        if (!temp) throw host::ArgumentError("创建池失败,对象为空");
        PoolItem* pool = GetPool(temp->name());
        if (!pool) {
            pool = CreatePool(temp, temp->name());
            // Such a pool has no asset handle, and Maintain passes over pools that have neither a
            // handle nor this flag.
            pool->ForceAutoUnload = true;
        }
        return SpawnFrom(*pool, temp->name());
    } catch (const std::exception& e) {
        host::Log::Error(host::Format("[PoolManager][Spawn] Error : {0}", Describe(e)));
        return nullptr;
    }
}

host::Task<host::SceneObject*> PoolManager::Spawn(std::string objName) {
    host::Ref<PoolManager> self(this);
    try {
        if (!GetPool(objName)) {
            auto load = TryLoadFormResources(objName);
            const bool loaded = co_await load;
            // The manager may have been destroyed during the load, so self is tested before a
            // member is touched.
            if (!loaded || !self) co_return nullptr;
        }
        PoolItem* pool = GetPool(objName);
        co_return pool ? SpawnFrom(*pool, objName) : nullptr;
    } catch (const std::exception& e) {
        host::Log::Error(host::Format("[PoolManager][SpawnAsync] Error : {0}", Describe(e)));
        co_return nullptr;
    }
}

// The callback also runs after a failed spawn, with null.
host::Task<void> PoolManager::SpawnAsync(std::string objName, std::function<void(host::SceneObject*)> callback) {
    auto spawn = Spawn(std::move(objName));
    host::SceneObject* ob = co_await spawn;
    if (callback) callback(ob);
}

// Does not load anything: a name without a pool gives null.
host::SceneObject* PoolManager::SpawnSync(std::string_view objName) {
    try {
        PoolItem* pool = GetPool(objName);
        return pool ? SpawnFrom(*pool, objName) : nullptr;
    } catch (const std::exception& e) {
        host::Log::Error(host::Format("[PoolManager][SpawnAsync] Error : {0}", Describe(e)));
        return nullptr;
    }
}

// Loads like Spawn by name, but an exception from the load or the spawn reaches the awaiting
// caller instead of being logged here.
host::Task<host::SceneObject*> PoolManager::SpawnUiFx(std::string name, host::Vec3 position) {
    host::Ref<PoolManager> self(this);
    if (!GetPool(name)) {
        auto load = TryLoadFormResources(name);
        const bool loaded = co_await load;
        if (!loaded || !self) co_return nullptr;
    }
    PoolItem* pool = GetPool(name);
    host::SceneObject* ob = pool ? SpawnFrom(*pool, name) : nullptr;
    if (!ob) co_return nullptr;
    ob->transform().setPosition(position);
    if (FxRoot) ob->transform().SetParent(FxRoot, true);
    co_return ob;
}

// True means that a pool of this name exists on return. Waiting comes before the pool and failure
// checks, so a waiter sees the outcome of the load it waited for.
host::Task<bool> PoolManager::TryLoadFormResources(std::string resName) {
    host::Ref<PoolManager> self(this);
    // Another spawn of the same new name is loading it: wait for that one and use its pool.
    while (_loading.count(resName) > 0) {
        auto frame = host::NextFrame();
        co_await frame;
        if (!self) co_return false;
    }
    if (ContainsPool(resName)) co_return true;
    if (_loadFails->count(resName) > 0) co_return false;
    if (!ResourceExists(resName)) co_return false;

    // No wait lies between the loop above and this insert, so two spawns of one name cannot both
    // start loading.
    _loading.insert(resName);
    AssetHandle handle;
    // The exception is kept for later because the name must leave _loading first; otherwise other
    // spawns of it would wait for good.
    std::exception_ptr failure;
    try {
        auto load = LoadPoolAssetAsync(resName);
        handle = co_await load;
    } catch (...) {
        failure = std::current_exception();
    }
    // With the manager gone its members are out of reach, but the loaded handle still has to be
    // given back.
    if (!self) {
        if (handle) ReleaseNow(handle);
        if (failure) std::rethrow_exception(failure);
        co_return false;
    }
    _loading.erase(resName);
    if (failure) std::rethrow_exception(failure);

    auto* objectTemplate = handle ? handle->GetAsset<host::ObjectTemplate>() : nullptr;
    // A load that ends without a template is remembered as failed. One that threw has left above
    // and may be tried again.
    if (!objectTemplate) {
        _loadFails->insert(resName);
        host::Log::Error("[PoolManager]没有资源 : " + resName);
        if (handle) ReleaseNow(handle);
        co_return false;
    }
    // CreatePool may have made a pool of this name during the load. That pool stays and the new
    // handle is released.
    if (ContainsPool(resName)) {
        ReleaseNow(handle);
        co_return true;
    }
    try {
        CreatePoolInternal(PoolTemplate(objectTemplate), resName, 1, &sceneObject(), handle);
    } catch (...) {
        // The pool may hold the handle by now; removing it gives the handle back either way.
        if (ContainsPool(resName))
            RemovePool(resName);
        else
            ReleaseNow(handle);
        throw;
    }
    co_return true;
}

void PoolManager::UnSpawn(host::SceneObject* ob) {
    if (!ob || ob->isDestroyed()) return;
    if (ForceDisablePool) {
        host::Object::Destroy(ob);
        return;
    }
    if (PoolItem* pool = GetPool(ob->name())) {
        pool->UnSpawn(ob);
        return;
    }
    InfoLine("[PoolManager] UnSpawn失败，直接删除物体 : " + ob->name());
    host::Object::Destroy(ob);
}

void PoolManager::UnSpawn(host::SceneObject* ob, std::string_view poolName) {
    if (!ob || ob->isDestroyed()) return;
    if (ForceDisablePool) {
        host::Object::Destroy(ob);
        return;
    }
    if (PoolItem* pool = GetPool(poolName)) {
        pool->UnSpawn(ob);
        return;
    }
    if (GameRegistry::CheckLogLevel(GameLogLevel::Warning))
        host::Log::Warning("[PoolManager] 获取对象池" + std::string(poolName) + "失败");
    host::Object::Destroy(ob);
}

// The version is taken now so that the routine can recognise this spawn later. An object that its
// pool does not know, or that is already idle (version 0), is not scheduled. Without a pool the
// object is destroyed after the wait.
void PoolManager::UnSpawn(host::SceneObject* ob, float time) {
    if (!ob || ob->isDestroyed()) return;
    std::shared_ptr<PoolItem> pool;
    if (auto it = _runtimePools.find(ob->name()); it != _runtimePools.end()) pool = it->second;
    std::uint64_t version = 0;
    if (pool && (!pool->TryGetSpawnVersion(ob, version) || version == 0)) return;
    host::RoutineRunner::Current().Start(*this, DelayedUnSpawn(this, ob, pool, version, time));
}

host::Routine PoolManager::DelayedUnSpawn(PoolManager* manager, host::Ref<host::SceneObject> target,
                                          std::shared_ptr<PoolItem> pool, std::uint64_t version, float time) {
    // Only the pool's identity is kept across the wait, not the pool itself.
    std::weak_ptr<PoolItem> from = pool;
    // Noted before the reset, as an expired weak pointer could not tell "no pool" from "pool
    // gone".
    const bool pooled = pool != nullptr;
    const std::string name = pooled ? pool->MyPoolName : std::string();
    // The parameter is a share of its own and would keep a removed pool alive for the whole wait.
    pool.reset();
    co_yield host::WaitForSeconds{time};
    host::SceneObject* live = target.get();
    if (!live) co_return;
    if (!pooled) {
        host::Object::Destroy(live);
        co_return;
    }
    // The instance may have been returned and handed out again meanwhile, or its pool replaced.
    auto current = manager->_runtimePools.find(name);
    auto owner = from.lock();
    // Comparing the objects and not just the names rejects a new pool made under the old name.
    if (!owner || current == manager->_runtimePools.end() || current->second != owner) co_return;
    // If the return was scheduled for version 5 and the instance now carries version 8, it belongs
    // to a later spawn and is left alone.
    if (!owner->UnSpawnIfCurrent(live, version)) co_return;
    if (ForceDisablePool)
        host::Object::Destroy(live);
    else
        owner->UnSpawn(live);
}

void PoolManager::Update() {
    const float now = host::Time::unscaledTime();
    if (now < _nextUpdate) return;
    // Counted from the current time, so passes missed during a long frame are not made up.
    _nextUpdate = now + MaintenanceInterval;
    Maintain();
}

// An idle pool moves from Holding to WaitUnload and is removed by a later pass. Found idle at 100,
// it gets UnloadTime 160 and goes in the first pass after 160, unless a pass finds an active
// instance and sets it back to Holding.
void PoolManager::Maintain() {
    const float now = host::Time::unscaledTime();
    for (auto i = PoolItems.size(); i-- > 0;) {
        // Guards against the list having shrunk by more than one entry during the previous step.
        if (i >= PoolItems.size()) continue;
        std::shared_ptr<PoolItem> pool = PoolItems[i];
        // Comes before the count because GetActiveCount subtracts list sizes, where a destroyed
        // instance would still pass for an active one.
        pool->ClearNullItem();
        if (!pool->Ass && !pool->ForceAutoUnload) continue;
        if (pool->GetActiveCount() > 0) {
            pool->CurrentState = PoolItem::State::Holding;
        } else if (pool->CurrentState == PoolItem::State::Holding) {
            pool->CurrentState = PoolItem::State::WaitUnload;
            pool->UnloadTime = now + UnloadDelay;
        } else if (pool->CurrentState == PoolItem::State::WaitUnload && now > pool->UnloadTime) {
            InfoLine("[PoolManager] 长时间无使用，自动卸载 : " + pool->MyPoolName);
            // The argument refers to the pool's own string, which the local shared pointer keeps
            // alive while RemovePool drops the pool.
            RemovePool(pool->MyPoolName);
        }
    }
}

}  // namespace resident
