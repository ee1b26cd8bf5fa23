/*
 * Reuses instances of one template instead of creating and destroying them. AllItem lists the
 * instances made, Available the idle ones, and the version map gives each instance 0 while idle or
 * a fresh number for its current spawn. Spawn takes an idle instance or creates one, and UnSpawn
 * puts it back. After Dispose, Spawn refuses until Hold or Init sets the pool to Holding again.
 */
#include "resources/PoolItem.h"

#include <algorithm>
#include <limits>

#include "core/GameExtension.h"
#include "core/INotificationCentre.h"
#include "host/log/Log.h"
#include "host/object/Clone.h"
#include "host/object/TemplateInstantiator.h"
#include "registry/GameRegistry.h"

namespace resident {

std::string PoolTemplate::name() const {
    if (auto* t = asset.get()) return t->name();
    if (auto* o = object.get()) return o->name();
    return {};
}

host::SceneObject* PoolTemplate::Instantiate(host::Vec3 position, host::Quaternion rotation) const {
    if (auto* t = asset.get()) return host::Instantiate(*t, position, rotation);
    auto* o = object.get();
    if (!o) return nullptr;
    host::SceneObject* copy = host::Clone(*o);
    copy->transform().setPosition(position);
    copy->transform().setRotation(rotation);
    return copy;
}

void PoolItem::Hold(crates::AssetHandlePtr asset) {
    Ass = std::move(asset);
    CurrentState = State::Holding;
}

void PoolItem::Init() {
    Available.clear();
    AllItem.clear();
    Versions().clear();
    CurrentState = State::Holding;
}

PoolItem& PoolItem::SetParent(host::SceneObject* pare) {
    Parent = pare;
    return *this;
}

std::uint64_t PoolItem::NextSpawnVersion() {
    // 0 marks an idle instance, so the counter skips it when it wraps.
    _nextSpawnVersion = _nextSpawnVersion == std::numeric_limits<std::uint64_t>::max() ? 1 : _nextSpawnVersion + 1;
    return _nextSpawnVersion;
}

// Builds the map from the two lists on first use; later calls return the same map.
PoolItem::VersionMap& PoolItem::Versions() {
    if (_spawnVersions) return *_spawnVersions;
    _spawnVersions.emplace();
    for (const auto& item : AllItem)
        if (item.alive()) (*_spawnVersions)[item.life()] = NextSpawnVersion();
    // Runs second so that idle instances overwrite their number. With A and B in AllItem, B idle
    // and the counter at 0, A gets 1, B gets 2 and then 0, and the next spawn gets 3.
    for (const auto& item : Available)
        if (item.alive()) (*_spawnVersions)[item.life()] = 0;
    return *_spawnVersions;
}

host::SceneObject* PoolItem::Spawn(host::Vec3 position, host::Quaternion rotation) {
    return Spawn(position, rotation, AllowInstantiateMore);
}

host::SceneObject* PoolItem::Spawn(host::Vec3 position, host::Quaternion rotation, bool allowCreate) {
    if (CurrentState == State::Unloaded) return nullptr;
    host::SceneObject* instance = nullptr;
    // Takes the most recently returned instance first. Instances destroyed while idle are dropped
    // from all the books on the way.
    while (!Available.empty() && !instance) {
        host::Ref<host::SceneObject> last = Available.back();
        Available.pop_back();
        if (last.alive()) {
            instance = last.get();
            continue;
        }
        std::erase(AllItem, last);
        Versions().erase(last.life());
    }
    if (!instance && allowCreate) instance = CreateInstance(position, rotation);
    if (!instance) {
        if (GameRegistry::CheckLogLevel(GameLogLevel::Warning)) host::Log::Warning("无法创建更多" + MyPoolName);
        return nullptr;
    }
    // Renewed use puts the pool back to Holding and clears any unload time.
    CurrentState = State::Holding;
    UnloadTime = 0;
    Versions()[instance->lifeState()] = NextSpawnVersion();
    host::Transform& transform = instance->transform();
    if (auto* parent = Parent.get(); parent && transform.parent() != &parent->transform())
        transform.SetParent(&parent->transform(), true);
    transform.setPosition(position);
    transform.setRotation(rotation);
    // Activated last, so that code run on activation already sees the final parent, pose and
    // version.
    instance->SetActive(true);
    return instance;
}

host::SceneObject* PoolItem::CreateInstance(host::Vec3 position, host::Quaternion rotation) {
    if (!SpawnOb.exists()) {
        const std::string text = "[PoolItem] [" + MyPoolName + "] SpawnObj == null";
        host::Log::Error(text);
        if (GameRegistry::NC)
            GameRegistry::NC->Post("ThinkingSDK",
                                   NotifyTable::Make({{"key", std::string("game_error")}, {"game_error_msg", text}}));
        return nullptr;
    }
    host::SceneObject* copy = SpawnOb.Instantiate(position, rotation);
    if (!copy) return nullptr;
    copy->setFlags(host::ObjectFlags::DontSave | host::ObjectFlags::DontUnloadUnused);
    // Each copy holds the asset, which therefore stays loaded while copies exist.
    if (Ass) Ass->Require(copy);
    copy->setName(SpawnOb.name());
    AllItem.emplace_back(copy);
    return copy;
}

void PoolItem::UnSpawn(host::SceneObject* go) {
    if (!go || go->isDestroyed()) return;
    auto& versions = Versions();
    auto it = versions.find(go->lifeState());
    // Unknown or already idle: returning twice changes nothing.
    if (it == versions.end() || it->second == 0) return;
    // Marked idle before deactivation, so that a nested return of the same object stops at the
    // check above.
    it->second = 0;
    GameExtension::SetActiveWhenNeeded(go, false);
    if (CurrentState == State::Unloaded) return;
    if (auto* parent = Parent.get(); parent && go->transform().parent() != &parent->transform())
        go->transform().SetParent(&parent->transform(), true);
    Available.emplace_back(go);
}

std::vector<host::SceneObject*> PoolItem::Preload(int count, host::SceneObject* parent) {
    if (parent) SetParent(parent);
    std::vector<host::SceneObject*> made;
    // A count of 0 or less still makes one instance.
    for (int i = 0; i < std::max(count, 1); ++i) {
        host::SceneObject* instance = Spawn({}, {}, true);
        if (!instance) continue;
        if (parent) {
            instance->transform().SetParent(&parent->transform(), false);
            instance->transform().setLocalPosition({});
            instance->transform().setLocalScale({1, 1, 1});
        }
        made.push_back(instance);
    }
    // Returned only after all are spawned; returning each one inside the loop would let the next
    // Spawn hand out the same instance again.
    for (auto* instance : made) UnSpawn(instance);
    return made;
}

void PoolItem::UnSpawnAll() {
    // Works on a copy, since deactivating objects can run code that changes AllItem.
    const auto all = AllItem;
    for (const auto& item : all) UnSpawn(item.get());
    ClearNullItem();
}

void PoolItem::Clear() {
    UnSpawnAll();
    Available.clear();
    AllItem.clear();
    Versions().clear();
}

void PoolItem::ClearNullItem() {
    auto& versions = Versions();
    std::erase_if(AllItem, [&](const host::Ref<host::SceneObject>& item) {
        if (item.alive()) return false;
        versions.erase(item.life());
        return true;
    });
    std::erase_if(Available, [](const host::Ref<host::SceneObject>& item) { return !item.alive(); });
}

bool PoolItem::TryGetSpawnVersion(const host::SceneObject* go, std::uint64_t& version) {
    if (!go) return false;
    auto& versions = Versions();
    auto it = versions.find(go->lifeState());
    if (it == versions.end()) return false;
    version = it->second;
    return true;
}

host::SceneObject* PoolItem::UnSpawnIfCurrent(host::SceneObject* go, std::uint64_t version) {
    std::uint64_t current = 0;
    // Only checks, and leaves the return to the caller. If go was spawned as 5, returned and
    // spawned again as 6, a caller still holding 5 gets null and cannot take it from its new user.
    return TryGetSpawnVersion(go, current) && current != 0 && current == version ? go : nullptr;
}

void PoolItem::Dispose() {
    // Set before the instances are destroyed, so that code run by their teardown can neither spawn
    // from the pool nor put anything back into Available.
    CurrentState = State::Unloaded;
    for (const auto& item : AllItem)
        if (auto* live = item.get()) host::Object::Destroy(live);
    Available.clear();
    AllItem.clear();
    Versions().clear();
}

}  // namespace resident
