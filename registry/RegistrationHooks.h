#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/RuntimePlatform.h"

namespace resident {

// The hooks the program runs once at start, before the first scene loads
// (the player calls RunAll). Each adapter family adds its hook through a
// static Registrar in its own source file, for the builds (platforms) that
// carry it; the hooks run in no particular order among themselves.
class RegistrationHooks {
public:
    using Hook = void (*)();

    struct Registrar {
        // No platforms: the hook belongs to every build.
        Registrar(std::string_view name, Hook hook, std::initializer_list<host::RuntimePlatform> builds = {});
    };

    // Runs the hooks of the current platform's build; returns how many ran.
    static int RunAll();
    static int RunAll(host::RuntimePlatform build);
    // The names of the hooks the build carries, in registration order.
    static std::vector<std::string> Names(host::RuntimePlatform build);

private:
    struct Entry {
        std::string name;
        Hook hook;
        std::vector<host::RuntimePlatform> builds;
        bool CarriedBy(host::RuntimePlatform build) const;
    };
    static std::vector<Entry>& List();
};

}  // namespace resident
