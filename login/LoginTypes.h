#pragma once

namespace resident {

// The login layer's component types, by the names the login and consent
// scenes use. Registered when the library loads; calling it again does nothing.
class LoginTypes {
public:
    static void Register();
};

}  // namespace resident
