#include "DemoGameStart.h"

#include <string>
#include <vector>

#include "DemoVersion.h"
#include "core/INotificationCentre.h"
#include "crates/AssetHandle.h"
#include "crates/AssetType.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/log/Log.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"
#include "registry/ILoginView.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"

namespace demo {

using namespace resident;
using resident::GameMgr;

void DemoGameStart::RegisterType() {
    host::TypeRegistry::Register<DemoGameStart>("DemoGameStart");
}

void DemoGameStart::Start() {
    host::Log::Info("[Demo] main logic started (version " + std::to_string(kMainLogicVersion) + ")");
    // Everything resident is reached through the controller's registry.
    const bool centre = GameMgr::NC.get() != nullptr;
    const bool resources = GameMgr::ResMgr.get() != nullptr;
    host::Log::Info(std::string("[Demo] GameMgr::NC ") + (centre ? "reached" : "missing") + ", GameMgr::ResMgr " +
                    (resources ? "reached" : "missing"));
    if (centre) GameMgr::NC->Post(kStartedNotification);
    if (!resources) return;
    if (!GameMgr::ResMgr->CheckExist(kBattleTemplate)) {
        host::Log::Warning(std::string("[Demo] the content has no ") + kBattleTemplate + "; nothing to play");
        return;
    }
    open_ = OpenBattle();
    open_.Forget();
}

host::Task<void> DemoGameStart::OpenBattle() {
    const auto token = destroyCancellationToken();
    // The field's sprites live in their atlases' bundles. Started without the
    // login screen's download, those bundles arrive only when something loads
    // from them, so the atlases load first and stay loaded with the battle.
    std::vector<crates::AssetHandlePtr> atlases;
    for (const char* atlas : kAtlases) {
        auto handle =
            co_await GameMgr::ResMgr->LoadAssetAsync(atlas, crates::AssetType::Of<host::SpriteAtlas>("spriteatlas"));
        if (token.isCancellationRequested()) {
            if (handle) handle->Release();
            for (auto& held : atlases) held->Release();
            co_return;
        }
        if (handle) atlases.push_back(std::move(handle));
    }
    host::SceneObject* battle = co_await GameMgr::ResMgr->LoadSceneObjectAsync(kBattleTemplate);
    for (auto& held : atlases) {
        if (battle && !token.isCancellationRequested()) held->Require(battle);
        held->Release();
    }
    if (token.isCancellationRequested()) co_return;
    if (!battle) {
        host::Log::Error(std::string("[Demo] ") + kBattleTemplate + " could not be made");
        co_return;
    }
    // The login screen has done its work; the battle's own interface takes over.
    if (auto* view = dynamic_cast<host::Component*>(GameMgr::LoginViewInstance.get()))
        view->sceneObject().SetActive(false);
}

}  // namespace demo
