/*
 * Keeps a table from adapter names to component factories, and forwards name registrations to
 * GameRegistry.
 */
#include "sdk/SDKAdapterTypes.h"

#include "registry/GameRegistry.h"

namespace resident {

std::map<std::string, SDKAdapterTypes::Factory, std::less<>>& SDKAdapterTypes::Table() {
    // Built on first use, so declarations made during static initialisation find it ready.
    // std::less<> allows lookup by string_view without building a string.
    static std::map<std::string, Factory, std::less<>> table;
    return table;
}

bool SDKAdapterTypes::IsDeclared(std::string_view name) {
    return Table().find(name) != Table().end();
}

host::Component* SDKAdapterTypes::Add(std::string_view name, host::SceneObject& target) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second(target);
}

void SDKAdapterTypes::RegisterName(GameSDKType kind, const std::string& name) {
    GameRegistry::Register(kind, name);
}

}  // namespace resident
