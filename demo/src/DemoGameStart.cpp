#include "DemoGameStart.h"

#include <string>

#include "core/INotificationCentre.h"
#include "host/log/Log.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"

namespace demo {

using resident::GameMgr;

void DemoGameStart::Start() {
    resident::host::Log::Info("[Demo] main logic started");
    // Everything resident is reached through the controller's registry.
    const bool centre = GameMgr::NC.get() != nullptr;
    const bool resources = GameMgr::ResMgr.get() != nullptr && GameMgr::ResMgr->CheckExist("HotfixGameStart");
    resident::host::Log::Info(std::string("[Demo] GameMgr::NC ") + (centre ? "reached" : "missing") +
                              ", GameMgr::ResMgr " + (resources ? "reached" : "missing"));
    if (centre) GameMgr::NC->Post(kStartedNotification);
}

}  // namespace demo
