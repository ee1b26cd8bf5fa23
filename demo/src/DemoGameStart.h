#pragma once

#include "host/scene/Component.h"

namespace demo {

// The main logic's entry component, on the content template
// "HotfixGameStart": the resident layer places it under the controller and
// from then on the game is ours.
class DemoGameStart final : public resident::host::Component {
public:
    static constexpr const char* kStartedNotification = "Demo.Started";

protected:
    void Start() override;
};

}  // namespace demo
