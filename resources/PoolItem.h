#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "crates/AssetHandle.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector.h"
#include "host/object/Object.h"
#include "host/object/ObjectTemplate.h"
#include "host/scene/SceneObject.h"

namespace resident {

// What a pool copies its instances from: an object template asset (kept
// loaded by the pool's handle) or a live scene object.
struct PoolTemplate {
    host::Ref<host::ObjectTemplate> asset;
    host::Ref<host::SceneObject> object;

    PoolTemplate() = default;
    PoolTemplate(host::ObjectTemplate* t) : asset(t) {}
    PoolTemplate(host::SceneObject* o) : object(o) {}

    bool exists() const { return asset.alive() || object.alive(); }
    std::string name() const;
    // A new copy at the world pose, a scene root; null when the template is gone.
    host::SceneObject* Instantiate(host::Vec3 position, host::Quaternion rotation) const;
};

// One named pool of scene objects: idle instances are kept deactivated and
// handed out again last in, first out. Each instance carries a spawn version
// (0 while idle) so a delayed return can tell whether the instance it was
// given is still the same spawn.
class PoolItem {
public:
    enum class State { None = 0, Holding = 1, WaitUnload = 2, Unloaded = 3 };

    PoolItem(std::string poolName, PoolTemplate spawnOb)
        : MyPoolName(std::move(poolName)), SpawnOb(std::move(spawnOb)) {}

    State CurrentState = State::Holding;
    crates::AssetHandlePtr Ass;
    float UnloadTime = 0;
    std::string MyPoolName;
    PoolTemplate SpawnOb;
    host::Ref<host::SceneObject> Parent;
    bool AllowInstantiateMore = true;
    std::vector<host::Ref<host::SceneObject>> Available;
    std::vector<host::Ref<host::SceneObject>> AllItem;
    // Keyed by the instance's life state, which stays put as long as the entry does.
    using VersionMap = std::unordered_map<std::shared_ptr<host::LifeState>, std::uint64_t>;
    // Missing only for a pool restored from saved data; rebuilt on first use.
    std::optional<VersionMap> _spawnVersions = VersionMap{};
    std::uint64_t _nextSpawnVersion = 0;
    bool ForceAutoUnload = false;

    // Takes ownership of the template's handle.
    void Hold(crates::AssetHandlePtr asset);
    void Init();
    PoolItem& SetParent(host::SceneObject* pare);
    std::vector<host::SceneObject*> Preload(int count, host::SceneObject* parent = nullptr);
    host::SceneObject* Spawn(host::Vec3 position, host::Quaternion rotation);
    host::SceneObject* Spawn(host::Vec3 position, host::Quaternion rotation, bool allowCreate);
    void UnSpawn(host::SceneObject* go);
    void UnSpawnAll();
    int GetActiveCount() const { return static_cast<int>(AllItem.size()) - static_cast<int>(Available.size()); }
    int GetAllCount() const { return static_cast<int>(AllItem.size()); }
    void Clear();
    void ClearNullItem();
    bool TryGetSpawnVersion(const host::SceneObject* go, std::uint64_t& version);
    // `go` when its spawn version is still `version` (and not idle), otherwise null.
    host::SceneObject* UnSpawnIfCurrent(host::SceneObject* go, std::uint64_t version);
    void Dispose();

private:
    host::SceneObject* CreateInstance(host::Vec3 position, host::Quaternion rotation);
    std::uint64_t NextSpawnVersion();
    VersionMap& Versions();
};

}  // namespace resident
