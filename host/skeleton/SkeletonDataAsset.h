#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/object/Object.h"
#include "host/skeleton/SkeletonData.h"

namespace resident::host {

class Sprite;

// A skeleton's data with the sprites of its skins found: what skeleton
// animations and the game logic's relation components refer to. The sprites
// belong to their atlas, which whoever made the asset keeps loaded at least as
// long as the asset.
class SkeletonDataAsset final : public Object {
public:
    using SpriteLookup = std::function<Sprite*(std::string_view spriteName)>;

    // Finds every sprite the skins name; throws InvalidDataError naming the
    // first one that is missing.
    SkeletonDataAsset(SkeletonData data, const SpriteLookup& lookup, std::string_view document);

    const SkeletonData& data() const { return data_; }
    // The sprite of that name among the skins' sprites, or null.
    Sprite* FindSprite(std::string_view spriteName) const;

private:
    SkeletonData data_;
    std::vector<std::pair<std::string, Sprite*>> sprites_;
};

}  // namespace resident::host
