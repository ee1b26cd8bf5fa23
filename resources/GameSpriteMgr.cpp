/*
 * Loads sprite atlases on request and delivers them to those who asked. Awake subscribes to the
 * atlas service, whose requests are answered from the dictionary or passed to LoadAtlas. Callers
 * arriving during a load queue their callbacks and share it. A loaded atlas is held through this
 * component's scene object until Unload withdraws the hold.
 */
#include "resources/GameSpriteMgr.h"

#include <algorithm>

#include "crates/AssetTypes.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/WaitUntil.h"
#include "registry/GameRegistry.h"
#include "resources/ResMgr.h"

namespace resident {

void GameSpriteMgr::Awake() {
    auto& service = host::SpriteAtlasService::Current();
    requested_ = service.OnAtlasRequested(
        [this](const std::string& name, AtlasAction deliver) { OnAtlasRequested(name, std::move(deliver)); });
    registered_ = service.OnAtlasRegistered([this](host::SpriteAtlas* atlas) { OnAtlasRegistered(atlas); });
}

void GameSpriteMgr::OnDestroy() {
    // At shutdown the engine may already be gone, and then there is no service to unsubscribe
    // from.
    if (auto* engine = host::Engine::TryCurrent()) {
        auto& service = engine->Service<host::SpriteAtlasService>();
        service.Unsubscribe(requested_);
        service.Unsubscribe(registered_);
    }
}

void GameSpriteMgr::OnAtlasRequested(const std::string& name, AtlasAction deliver) {
    host::Log::Info("[GameSpriteMgr] OnAtlasRequested : " + name);
    if (auto it = SpriteAtlasDictionary.find(name); it != SpriteAtlasDictionary.end()) {
        if (deliver) deliver(it->second);
        return;
    }
    LoadAtlas(name, std::move(deliver)).Forget();
}

void GameSpriteMgr::OnAtlasRegistered(host::SpriteAtlas* atlas) {
    host::Log::Info("[GameSpriteMgr] OnAtlasRegistered : " + (atlas ? atlas->name() : std::string()));
}

host::Task<void> GameSpriteMgr::LoadSpriteAtlas(std::string atlasName) {
    return LoadAtlas(std::move(atlasName), {});
}

host::Task<void> GameSpriteMgr::LoadAtlas(std::string name, AtlasAction action) {
    if (auto it = SpriteAtlasDictionary.find(name); it != SpriteAtlasDictionary.end()) {
        if (action) action(it->second);
        co_return;
    }
    auto& queued = LoadingActions[name];
    // Queued before the check for a running load, so that a second caller's callback is served by
    // the first caller's load.
    if (action) queued.push_back(std::move(action));
    if (std::find(Loading.begin(), Loading.end(), name) != Loading.end()) co_return;
    Loading.push_back(name);

    host::Ref<GameSpriteMgr> self(this);
    // The wait is tied to this component's destruction, so it does not go on for a manager that is
    // gone.
    host::WaitUntil ready([] { return GameRegistry::ResMgr && GameRegistry::ResMgr->Initialized; },
                          destroyCancellationToken());
    co_await ready;
    auto load = GameRegistry::ResMgr->LoadAssetAsync(name, crates::AssetTypes::SpriteAtlas());
    auto handle = co_await load;
    if (!self) {
        if (handle) handle->Release();
        co_return;
    }
    if (!handle) {
        // A later request may try again; the queued callbacks get nothing.
        host::Log::Error("LoadAtlas：加载不到" + name);
        std::erase(Loading, name);
        LoadingActions.erase(name);
        co_return;
    }
    // The component's hold is taken before the load's reference is given back, so the atlas keeps
    // a holder throughout.
    handle->Require(&sceneObject());
    handle->Release();
    auto* atlas = handle->GetAsset<host::SpriteAtlas>();
    SpriteAtlasAssetsDictionary[name] = handle;
    SpriteAtlasDictionary[name] = atlas;

    // The books are settled before any callback runs: one that asks for the same atlas again gets
    // it from the dictionary, and the moved-out list cannot change under the loop.
    std::erase(Loading, name);
    std::vector<AtlasAction> actions;
    if (auto it = LoadingActions.find(name); it != LoadingActions.end()) {
        actions = std::move(it->second);
        LoadingActions.erase(it);
    }
    for (auto& deliver : actions) {
        // A callback that throws is logged and does not keep the others from getting the atlas.
        try {
            deliver(atlas);
        } catch (const std::exception& e) {
            host::Log::Exception(std::string(e.what()), host::Log::CurrentStackTrace());
        }
    }

    // This atlas also supplies the resource manager's empty sprite and texture, when it contains
    // that sprite.
    if (name == "Common") {
        host::Log::Warning("加载图集：" + name);
        const std::string spriteName = "empty-通用";
        if (auto* sprite = atlas->GetSprite(spriteName)) {
            host::Log::Warning("加载图集：" + spriteName + " - 设置 Empty 图集");
            GameRegistry::ResMgr->Empty = sprite;
            GameRegistry::ResMgr->EmptyTexture = sprite->texture();
        }
    }
}

void GameSpriteMgr::Unload(const std::string& spriteAtlasName) {
    auto it = SpriteAtlasAssetsDictionary.find(spriteAtlasName);
    if (it == SpriteAtlasAssetsDictionary.end()) {
        host::Log::Warning("尚未加载图集 ： " + spriteAtlasName);
        return;
    }
    auto handle = it->second;
    host::SpriteAtlas* atlas = SpriteAtlasDictionary[spriteAtlasName];
    // Both entries go first, so a request from here on loads afresh; the hold is withdrawn last,
    // after the service has let go of the atlas.
    SpriteAtlasAssetsDictionary.erase(it);
    SpriteAtlasDictionary.erase(spriteAtlasName);
    host::SpriteAtlasService::Current().UnloadAtlas(atlas);
    handle->Unrequire(&sceneObject());
}

}  // namespace resident
