#pragma once

#include <string>
#include <string_view>

#include "host/scene/Component.h"

namespace resident {

// The privacy consent screen of the first scene: once accepted it is never
// shown again, and the next scene (the login screen) loads at once.
class LoginPermissionView final : public host::Component {
public:
    static constexpr const char* kTypeName = "LoginPermissionView";
    static constexpr std::string_view kAgreedKey = "PermissionAgree";
    // The scene loaded once the player agreed.
    static constexpr int kNextScene = 1;
    static void RegisterType();

    void Quit();
    void Agree();
    void OpenUrl(const std::string& url);

protected:
    void Awake() override;
};

}  // namespace resident
