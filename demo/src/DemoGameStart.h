#pragma once

#include "host/scene/Component.h"
#include "host/tasks/Task.h"

namespace demo {

// The main logic's entry component, on the content template
// "HotfixGameStart": the resident layer places it under the controller and
// from then on the game is ours. It puts the login screen away and opens the
// battle field.
class DemoGameStart final : public resident::host::Component {
public:
    static void RegisterType();
    static constexpr const char* kStartedNotification = "Demo.Started";
    static constexpr const char* kBattleTemplate = "BattleField";
    static constexpr const char* kAtlases[] = {"units", "field"};

protected:
    void Start() override;

private:
    resident::host::Task<void> OpenBattle();

    resident::host::Task<void> open_;
};

}  // namespace demo
