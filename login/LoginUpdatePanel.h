#pragma once

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"

namespace resident {

// The login screen's progress panel: a bar and the line under it. Its scene
// object also hosts the update flow's routines.
class LoginUpdatePanel final : public host::Component {
public:
    static constexpr const char* kTypeName = "LoginUpdatePanel";
    static void RegisterType();

    host::Ref<host::Slider> SliderProgress;
    host::Ref<host::Text> DesProgress;
};

}  // namespace resident
