/*
 * Runs the side entry as one coroutine, begun by Start: content system first, then ResMgr, then
 * the tool's template, which is instantiated. Each stage is awaited before the next, and a missing
 * ResMgr or load handle ends the run quietly.
 */
#include "startup/ArenaUploadMgr.h"

#include "crates/AssetTypes.h"
#include "crates/Crates.h"
#include "crates/CratesSettings.h"
#include "host/log/Log.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/SceneObject.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"

namespace resident {

void ArenaUploadMgr::Awake() {
    Instance = this;
}

void ArenaUploadMgr::Start() {
    Run().Forget();
}

host::Task<void> ArenaUploadMgr::Run() {
    // Set ahead of InitializeAsync so that both settings are in force when it begins.
    crates::CratesSettings::verifyMode = crates::VerifyMode::Size;
    crates::CratesSettings::autoUpdate = true;
    auto versions = crates::Crates::InitializeAsync();
    auto initialized = versions->Task();
    co_await initialized;
    host::Log::Info("[GameMgr] CratesInitialized = true");
    host::Ref<resident::ResMgr> resMgr = GameMgr::ResMgr.value();
    if (!resMgr) co_return;
    auto list = resMgr->Initial();
    co_await list;
    // The manager may have been destroyed during the wait, so the reference is tested again.
    if (!resMgr) co_return;
    auto load = resMgr->LoadAssetAsync(DataTemplate, crates::AssetTypes::Template());
    auto handle = co_await load;
    if (!handle) co_return;
    if (auto* data = handle->GetAsset<host::ObjectTemplate>()) {
        // The object keeps its template loaded for as long as it lives.
        host::SceneObject* tool = host::Instantiate(*data);
        handle->Require(tool);
    }
    // Gives up this coroutine's own hold, also when the asset is not an object template. It must
    // follow Require, which ties the asset to the tool first.
    handle->Release();
}

}  // namespace resident
