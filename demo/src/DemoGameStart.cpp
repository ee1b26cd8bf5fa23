#include "DemoGameStart.h"

#include <string>

#include "DemoVersion.h"
#include "core/INotificationCentre.h"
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
    host::SceneObject* battle = co_await GameMgr::ResMgr->LoadSceneObjectAsync(kBattleTemplate);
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
