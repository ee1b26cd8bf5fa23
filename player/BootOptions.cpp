/*
 * Readies the player to load its first scene. Prepare runs its steps in order and stops at the
 * first that returns false: it registers the scenes, settles where content comes from, and loads a
 * local main-logic build if the options name one. Whichever content source is picked, its address
 * replaces the server list URL in the packaged setting, which is then handed to GameConfig.
 * Failures that end the boot this way are printed to stderr.
 */
#include "player/BootOptions.h"

#include <cstdio>
#include <exception>

#include "host/app/Application.h"
#include "host/codeload/CodeLoader.h"
#include "host/log/Log.h"
#include "player/BuiltInScenes.h"
#include "registry/GameConfig.h"
#include "startup/BuiltInSceneList.h"

namespace resident::player {

namespace {

void Say(const std::string& what) {
    std::fprintf(stderr, "resident-player: %s\n", what.c_str());
}

}  // namespace

std::filesystem::path DemoAppDir() {
    return RESIDENT_DEMO_DIR "/app";
}

std::filesystem::path DemoCdnDir() {
    return RESIDENT_DEMO_DIR "/cdn";
}

bool PlayerBoot::Prepare(const PlayerOptions& options, host::SceneManager& scenes) {
    return RegisterScenes(scenes) && ServeContent(options) &&
           (options.editorMainLogic.empty() || LoadEditorMainLogic(options.editorMainLogic));
}

bool PlayerBoot::RegisterScenes(host::SceneManager& scenes) {
    try {
        BuiltInSceneList::Register(scenes);
        return true;
    } catch (const std::exception& e) {
        // An application folder without scenes still shows the frame loop.
        host::Log::Warning(std::string("[Player] ") + e.what() + "; booting the heartbeat scene");
        RegisterBuiltInScenes(scenes);
        return true;
    }
}

bool PlayerBoot::ServeContent(const PlayerOptions& options) {
    if (!options.cdn.empty()) {
        contentUrl_ = options.cdn;
        // Ends in a slash like the embedded server's own address, so "host/cdn" becomes
        // "host/cdn/" and both sources give contentUrl_ the same form.
        if (contentUrl_.back() != '/') contentUrl_ += '/';
        contentOrigin_ = contentUrl_;
    } else {
        const std::filesystem::path folder =
            options.cdnDir.empty() ? DemoCdnDir() : std::filesystem::path(options.cdnDir);
        try {
            // PlayerBoot owns the server, whose destructor stops it, so this object must stay
            // alive while content is still being fetched.
            server_ = std::make_unique<ContentServer>(folder);
        } catch (const std::exception& e) {
            Say(std::string(e.what()) + "; or name a server with --cdn URL");
            return false;
        }
        contentUrl_ = server_->url();
        contentOrigin_ = contentUrl_ + " (the embedded loopback server over " + folder.string() + ")";
    }
    PointServerListAt(contentUrl_);
    host::Log::Info("[Player] content from " + contentUrl_);
    return true;
}

void PlayerBoot::PointServerListAt(const std::string& url) {
    // The packaged setting, also as the editor platform's (which would read a project file instead).
    auto packaged = host::Application::ReadPackagedFile(GameConfig::PackageSettingResource);
    // A missing file falls back to the defaults; either way only the URL below is replaced and the
    // other settings stay as loaded.
    auto setting = std::make_shared<GamePackageSetting>(packaged ? GamePackageSetting::FromJson(*packaged)
                                                                 : GamePackageSetting::Defaults());
    setting->ServerListFileUrl = url;
    GameConfig::OverrideGamePackageSetting(std::move(setting));
}

bool PlayerBoot::LoadEditorMainLogic(const std::string& path) {
    try {
        host::codeload::CodeLoader::LoadLocalBuild(path);
        return true;
    } catch (const std::exception& e) {
        Say(std::string("cannot load the local main logic: ") + e.what());
        return false;
    }
}

}  // namespace resident::player
