/*
 * Collects named hooks as Registrar objects are constructed, then runs or lists those meant for
 * one build. RunAll and Names walk the same list in order of registration and share the CarriedBy
 * filter, so for a given build they cover the same entries.
 */
#include "registry/RegistrationHooks.h"

#include <algorithm>

#include "host/app/Application.h"

namespace resident {

std::vector<RegistrationHooks::Entry>& RegistrationHooks::List() {
    // A function-local list: registrars of other units run during static initialisation.
    static std::vector<Entry> list;
    return list;
}

RegistrationHooks::Registrar::Registrar(std::string_view name, Hook hook,
                                        std::initializer_list<host::RuntimePlatform> builds) {
    List().push_back({std::string(name), hook, std::vector<host::RuntimePlatform>(builds)});
}

bool RegistrationHooks::Entry::CarriedBy(host::RuntimePlatform build) const {
    // An empty build list means the entry belongs to every build.
    return builds.empty() || std::find(builds.begin(), builds.end(), build) != builds.end();
}

int RegistrationHooks::RunAll() {
    return RunAll(host::Application::platform());
}

int RegistrationHooks::RunAll(host::RuntimePlatform build) {
    int ran = 0;
    for (const auto& entry : List()) {
        if (!entry.CarriedBy(build)) continue;
        // Nothing marks an entry as done, so another RunAll calls its hook again.
        entry.hook();
        ++ran;
    }
    return ran;
}

std::vector<std::string> RegistrationHooks::Names(host::RuntimePlatform build) {
    std::vector<std::string> names;
    for (const auto& entry : List())
        if (entry.CarriedBy(build)) names.push_back(entry.name);
    return names;
}

}  // namespace resident
