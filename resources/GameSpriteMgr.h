/*
 * Tracks each atlas by name through loading and use: a name sits in Loading and LoadingActions
 * while its load runs, then moves to the two dictionaries, which are filled and emptied together.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "crates/AssetHandle.h"
#include "host/graphics/SpriteAtlasService.h"
#include "host/scene/Component.h"
#include "host/tasks/Task.h"

namespace resident {

namespace host {
class SpriteAtlas;
}

// Answers late-binding atlas requests: loads the atlas through the resource
// manager once, keeps it, and hands it to every waiting callback.
class GameSpriteMgr final : public host::Component {
public:
    using AtlasAction = std::function<void(host::SpriteAtlas*)>;

    // A list may be empty, since LoadSpriteAtlas loads without a callback.
    std::map<std::string, std::vector<AtlasAction>> LoadingActions;
    std::vector<std::string> Loading;
    // Plain pointers, backed by the handles in SpriteAtlasAssetsDictionary; an entry must not
    // outlast its handle.
    std::map<std::string, host::SpriteAtlas*> SpriteAtlasDictionary;
    std::map<std::string, crates::AssetHandlePtr> SpriteAtlasAssetsDictionary;

    host::Task<void> LoadSpriteAtlas(std::string atlasName);
    void Unload(const std::string& spriteAtlasName);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    host::Task<void> LoadAtlas(std::string name, AtlasAction action);
    void OnAtlasRequested(const std::string& name, AtlasAction deliver);
    void OnAtlasRegistered(host::SpriteAtlas* atlas);

    // Set in Awake and handed back in OnDestroy.
    host::SpriteAtlasService::Subscription requested_ = 0;
    host::SpriteAtlasService::Subscription registered_ = 0;
};

}  // namespace resident
