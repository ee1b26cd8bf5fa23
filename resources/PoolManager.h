#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "crates/AssetHandle.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector.h"
#include "host/routines/Routine.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/tasks/Task.h"
#include "resources/PoolItem.h"

namespace resident {

// What the pools keep for the whole run, beyond any one manager.
struct PoolManagerState final : host::EngineService {
    explicit PoolManagerState(host::Engine&) {}
    bool ForceDisablePool = false;
    std::set<std::string, std::less<>> _loadFails;
};

// Named pools of scene objects. A pool is made the first time a name is
// spawned, from the object template the resource manager loads under that
// name; it then owns the template's handle. Pools that own a handle, or were
// made from a template object with auto-unload forced, are unloaded after a
// minute of unscaled time without an active instance.
class PoolManager : public host::Component {
public:
    using AssetHandle = crates::AssetHandlePtr;

    // Registers the component type "PoolManager".
    static void RegisterType();

    // Returned objects are destroyed instead of pooled.
    static inline host::ServiceSlot<PoolManagerState, &PoolManagerState::ForceDisablePool> ForceDisablePool;
    // Names whose template failed to load; never tried again during the run.
    static inline host::ServiceSlot<PoolManagerState, &PoolManagerState::_loadFails> _loadFails;

    static constexpr float MaintenanceInterval = 1.0f;
    static constexpr float UnloadDelay = 60.0f;

    std::map<std::string, std::shared_ptr<PoolItem>, std::less<>> _runtimePools;
    std::vector<std::shared_ptr<PoolItem>> PoolItems;
    std::set<std::string, std::less<>> _loading;
    host::Transform* FxRoot = nullptr;
    float _nextUpdate = 0;

    // Throws host::ArgumentError ("创建池失败,对象为空") without an object.
    PoolItem* CreatePool(host::SceneObject* item, std::string poolName = {});
    void RemovePool(std::string_view poolName);
    host::SceneObject* Spawn(host::SceneObject* temp);
    host::Task<host::SceneObject*> Spawn(std::string objName);
    host::Task<void> SpawnAsync(std::string objName, std::function<void(host::SceneObject*)> callback);
    host::SceneObject* SpawnSync(std::string_view objName);
    host::Task<host::SceneObject*> SpawnUiFx(std::string name, host::Vec3 position);
    void UnSpawn(host::SceneObject* ob);
    void UnSpawn(host::SceneObject* ob, std::string_view poolName);
    void UnSpawn(host::SceneObject* ob, float time);
    PoolItem* GetPool(std::string_view poolName) const;
    bool ContainsPool(std::string_view poolName) const;

    virtual bool ResourceExists(const std::string& resName);
    virtual host::Task<AssetHandle> LoadPoolAssetAsync(std::string resName);

protected:
    void Awake() override;
    void Update() override;

private:
    PoolItem* CreatePoolInternal(const PoolTemplate& item, std::string poolName, int preloadCount,
                                 host::SceneObject* preloadParent, AssetHandle asset);
    host::Task<bool> TryLoadFormResources(std::string resName);
    host::SceneObject* SpawnFrom(PoolItem& pool, std::string_view name);
    // The routine of UnSpawn(ob, time); it ends with the manager.
    static host::Routine DelayedUnSpawn(PoolManager* manager, host::Ref<host::SceneObject> target,
                                        std::shared_ptr<PoolItem> pool, std::uint64_t version, float time);
    void Maintain();
    static void ReleaseNow(const AssetHandle& handle);
};

}  // namespace resident
