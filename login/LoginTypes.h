#pragma once

namespace resident {

// The login layer's component types, by the names the login and consent
// scenes use. The program registers them before the first scene loads;
// registering again is harmless.
class LoginTypes {
public:
    static void Register();
};

}  // namespace resident
