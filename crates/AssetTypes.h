/*
 * Names the asset kinds that callers can ask for, pairing each label with a dynamic_cast test, so
 * that Matches() accepts an object of that class or of one derived from it and turns down null or
 * another kind.
 */
#pragma once

#include "crates/AssetType.h"
#include "crates/AudioClip.h"
#include "crates/TextAsset.h"
#include "host/graphics/Sprite.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/graphics/Texture2D.h"
#include "host/object/ObjectTemplate.h"

namespace resident::crates {

// The types loads ask for.
struct AssetTypes {
    static AssetType Text() { return AssetType::Of<TextAsset>("text"); }
    static AssetType Template() { return AssetType::Of<host::ObjectTemplate>("template"); }
    static AssetType Texture() { return AssetType::Of<host::Texture2D>("texture"); }
    static AssetType SpriteAtlas() { return AssetType::Of<host::SpriteAtlas>("spriteatlas"); }
    static AssetType Sprite() { return AssetType::Of<host::Sprite>("sprite"); }
    static AssetType Audio() { return AssetType::Of<AudioClip>("audio"); }
};

}  // namespace resident::crates
