#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/scene/SceneManager.h"

namespace resident {

// The built-in scenes of the application folder: "Scenes/SceneList.json"
// names each scene and the object template (in the application folder) its
// root is made from, or the templates of its several roots, made in order;
// the build index is the order of the list.
//
//   {"scenes": [{"name": "main", "template": "Scenes/GameMgr.prefab"},
//               {"name": "login_game", "templates": ["Scenes/GameMgr.prefab", "Login/LoginView.prefab"]}, ...]}
//
// A root whose template is missing or broken is left out, with the reason in
// the log, so one bad template does not take the others with it.
class BuiltInSceneList {
public:
    static constexpr std::string_view kListFile = "Scenes/SceneList.json";

    struct Entry {
        std::string name;
        std::vector<std::string> templateFiles;
    };

    // The list as the application folder has it; throws InvalidDataError for
    // a malformed list and IoError when there is none.
    static std::vector<Entry> Read();
    // Registers every scene of the list; returns how many.
    static int Register(host::SceneManager& scenes);
};

}  // namespace resident
