#pragma once

#include <string>

#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/tasks/Task.h"
#include "registry/StartMode.h"

namespace resident {

struct ReturnLoginState final : host::EngineService {
    explicit ReturnLoginState(host::Engine&) {}
    std::string ForceScene;
};

// Placed by the main logic when it needs a fresh login: tears down every
// resident object but a few process-wide ones, unloads the content and loads
// the entry scene again, whose new controller starts over in this process.
class ReturnLoginSceneLogic final : public host::Component {
public:
    // When not empty, the scene to load instead of the one the mode gives.
    static inline host::ServiceSlot<ReturnLoginState, &ReturnLoginState::ForceScene> ForceScene;
    // Not used by the resident layer.
    bool _stop = false;

    // The scene a return from `mode` loads, before ForceScene.
    static std::string SceneFor(StartMode mode);

protected:
    void Start() override;

private:
    host::Task<void> Run();
    void DestroyRoots();
};

}  // namespace resident
