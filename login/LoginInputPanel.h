#pragma once

#include "host/scene/Component.h"

namespace resident {

// Marks the login screen's input panel for the main logic; no behaviour here.
class LoginInputPanel final : public host::Component {
public:
    static constexpr const char* kTypeName = "LoginInputPanel";
};

}  // namespace resident
