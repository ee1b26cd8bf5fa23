/*
 * Resolves the sprite names of a skeleton's skins to pointers once, at construction, so later
 * lookups only search the stored pairs.
 */
#include "host/skeleton/SkeletonDataAsset.h"

#include "host/Errors.h"

namespace resident::host {

SkeletonDataAsset::SkeletonDataAsset(SkeletonData data, const SpriteLookup& lookup, std::string_view document)
    : Object(data.name), data_(std::move(data)) {
    for (auto& name : data_.SpriteNames()) {
        // An empty lookup function counts as finding nothing, so the first sprite name then
        // throws.
        Sprite* sprite = lookup ? lookup(name) : nullptr;
        if (!sprite)
            throw InvalidDataError(std::string(document) + ": skins: no sprite '" + name + "' in the atlas '" +
                                   data_.atlas + "'");
        sprites_.emplace_back(std::move(name), sprite);
    }
}

Sprite* SkeletonDataAsset::FindSprite(std::string_view spriteName) const {
    // If a name was stored twice, the first entry wins.
    for (const auto& [name, sprite] : sprites_)
        if (name == spriteName) return sprite;
    return nullptr;
}

}  // namespace resident::host
