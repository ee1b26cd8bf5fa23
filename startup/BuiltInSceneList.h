#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/scene/SceneManager.h"

namespace resident {

// The built-in scenes of the application folder: "Scenes/SceneList.json"
// names each scene and the object template (in the application folder) its
// root is made from; the build index is the order of the list.
//
//   {"scenes": [{"name": "login", "template": "Scenes/login.prefab"}, ...]}
//
// A scene whose template is missing or broken loads empty, with the reason
// in the log, so one bad template does not take the others with it.
class BuiltInSceneList {
public:
    static constexpr std::string_view kListFile = "Scenes/SceneList.json";

    struct Entry {
        std::string name;
        std::string templateFile;
    };

    // The list as the application folder has it; throws InvalidDataError for
    // a malformed list and IoError when there is none.
    static std::vector<Entry> Read();
    // Registers every scene of the list; returns how many.
    static int Register(host::SceneManager& scenes);
};

}  // namespace resident
