#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/scene/SceneObject.h"
#include "registry/GameSDKType.h"

namespace resident {

// Adapter types by name: registration hooks declare each adapter's component
// type here and register the name for its kind with GameMgr; the platform
// start creates the components from the names.
class SDKAdapterTypes {
public:
    using Factory = std::function<host::Component*(host::SceneObject&)>;

    template <class T>
    static void Declare(const std::string& name) {
        Table()[name] = [](host::SceneObject& target) -> host::Component* { return target.AddComponent<T>(); };
    }
    // Declare<T>(name) and GameRegistry::Register(kind, name).
    template <class T>
    static void Register(GameSDKType kind, const std::string& name) {
        Declare<T>(name);
        RegisterName(kind, name);
    }

    static bool IsDeclared(std::string_view name);
    // Adds a component of the named type to `target`; null when the name is unknown.
    static host::Component* Add(std::string_view name, host::SceneObject& target);

private:
    static void RegisterName(GameSDKType kind, const std::string& name);
    static std::map<std::string, Factory, std::less<>>& Table();
};

}  // namespace resident
