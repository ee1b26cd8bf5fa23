#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/scene/SceneManager.h"
#include "player/ContentServer.h"
#include "player/PlayerOptions.h"

namespace resident::player {

// What the player sets up between configuring the application and loading
// the first scene: the application folder's scenes, the content server the
// packaged setting points at, and the editor's local main logic.
class PlayerBoot {
public:
    // False (after saying why on stderr) when the boot cannot go on.
    bool Prepare(const PlayerOptions& options, host::SceneManager& scenes);

    // The content server's address the packaged setting now points at.
    const std::string& contentUrl() const { return contentUrl_; }
    // Where the content comes from, for a person to read.
    const std::string& contentOrigin() const { return contentOrigin_; }

private:
    bool RegisterScenes(host::SceneManager& scenes);
    bool ServeContent(const PlayerOptions& options);
    static void PointServerListAt(const std::string& url);
    static bool LoadEditorMainLogic(const std::string& path);

    std::unique_ptr<ContentServer> server_;
    std::string contentUrl_;
    std::string contentOrigin_;
};

// The demo's folders in the build tree, when the player was built with them.
std::filesystem::path DemoAppDir();
std::filesystem::path DemoCdnDir();

}  // namespace resident::player
