/*
 * Turns the bytes of a bundle entry into an object, with the loader chosen by the entry's type
 * name from one shared table. A loader returns a LoadedObject that normally owns its result; a
 * sprite instead points into an atlas obtained through the load context. Unusable data is reported
 * by throwing, which leaves the clean-up of dependencies to the caller. EncodeSpriteAtlas() writes
 * the layout that LoadSpriteAtlas() reads, so the two have to change together.
 */
#include "crates/AssetLoaders.h"

#include <array>
#include <map>

#include "crates/AudioClip.h"
#include "crates/TextAsset.h"
#include "host/Errors.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/graphics/Texture2D.h"
#include "host/json/JsonDocument.h"
#include "host/object/ObjectTemplate.h"

namespace resident::crates {

namespace {

template <class T>
LoadedObject Own(std::unique_ptr<T> object) {
    LoadedObject loaded;
    // The plain pointer is read before the move, which leaves `object` empty.
    loaded.object = object.get();
    loaded.owned = std::move(object);
    return loaded;
}

LoadedObject LoadText(host::crypto::ByteSpan data, AssetLoadContext& context) {
    return Own(std::make_unique<TextAsset>(AssetLoaders::NameOf(context.path()),
                                           host::crypto::ByteVector(data.begin(), data.end())));
}

LoadedObject LoadTemplate(host::crypto::ByteSpan data, AssetLoadContext& context) {
    auto parsed = host::ObjectTemplate::Parse(host::crypto::AsText(data), AssetLoaders::NameOf(context.path()));
    return Own(std::make_unique<host::ObjectTemplate>(parsed->name(), parsed->root()));
}

LoadedObject LoadTexture(host::crypto::ByteSpan data, AssetLoadContext& context) {
    auto texture = host::Texture2D::FromPng(data, AssetLoaders::NameOf(context.path()));
    if (!texture) throw host::InvalidDataError("texture \"" + context.path() + "\" is not a PNG image");
    return Own(std::move(texture));
}

// Sprite atlas data: a uint32 length, the JSON description
// {"name", "sprites": [{"name", "rect": [x, y, w, h], "pivot": [x, y]}]}, then the PNG.
LoadedObject LoadSpriteAtlas(host::crypto::ByteSpan data, AssetLoadContext& context) {
    const std::string document = "sprite atlas \"" + context.path() + "\"";
    if (data.size() < 4) throw host::InvalidDataError(document + " is truncated");
    // The length is little-endian: bytes 2C 01 00 00 give 44 + 256 = 300. The top byte is widened
    // before its shift, since a value of 128 or more would reach the sign bit of an int.
    const std::size_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::size_t>(data[3]) << 24);
    // The size check above keeps this subtraction from wrapping below zero. Comparing this way
    // round also avoids a sum that could overflow: 100 bytes of data allow a description of at
    // most 96.
    if (length > data.size() - 4) throw host::InvalidDataError(document + " is truncated");
    const host::json::Document json(host::crypto::AsText(data.subspan(4, length)), document);
    const auto sprites = json->At("sprites").Items();
    auto texture = host::Texture2D::FromPng(data.subspan(4 + length), AssetLoaders::NameOf(context.path()));
    if (!texture) throw host::InvalidDataError(document + " has no PNG texture");
    // The file name serves as the default that the description's own "name" can replace.
    std::string name = AssetLoaders::NameOf(context.path());
    json->Read("name", name);
    auto atlas = std::make_unique<host::SpriteAtlas>(std::move(name), std::move(texture));
    for (const auto& sprite : sprites) {
        const auto rect = sprite.Get<std::array<float, 4>>("rect");
        // Starts at the middle of the sprite, the default for a description without a pivot.
        std::array<float, 2> pivot{0.5f, 0.5f};
        sprite.Read("pivot", pivot);
        atlas->AddSprite(sprite.Get<std::string>("name"), {rect[0], rect[1], rect[2], rect[3]}, {pivot[0], pivot[1]});
    }
    return Own(std::move(atlas));
}

// Sprite data: {"atlas": full path of the atlas in this bundle, "sprite": name}.
LoadedObject LoadSprite(host::crypto::ByteSpan data, AssetLoadContext& context) {
    const host::json::Document json(host::crypto::AsText(data), "sprite \"" + context.path() + "\"");
    const auto atlasPath = json->Get<std::string>("atlas");
    const auto spriteName = json->Get<std::string>("sprite");
    // Going through the context ties the atlas to this sprite: it stays loaded at least as long as
    // the sprite does. The cast gives null when the path names an asset of another kind.
    auto* atlas = dynamic_cast<host::SpriteAtlas*>(context.LoadDependency(atlasPath));
    if (!atlas) throw host::InvalidDataError("sprite \"" + context.path() + "\": its atlas is not a sprite atlas");
    host::Sprite* sprite = atlas->GetSprite(spriteName);
    if (!sprite) throw host::InvalidDataError("sprite \"" + context.path() + "\" is not in its atlas");
    LoadedObject loaded;
    loaded.object = sprite;
    // `owned` stays empty because the atlas owns the sprite. Unloading the sprite therefore
    // destroys nothing itself and just gives back its reference to the atlas.
    return loaded;
}

LoadedObject LoadAudio(host::crypto::ByteSpan data, AssetLoadContext& context) {
    return Own(AudioClip::Decode(AssetLoaders::NameOf(context.path()), data));
}

std::map<std::string, AssetLoaders::Loader, std::less<>>& Table() {
    // Built on first use, so a module may register its types during static initialisation without
    // depending on the order of source files.
    static std::map<std::string, AssetLoaders::Loader, std::less<>> table{
        {"raw", LoadText},
        {"text", LoadText},
        {"template", LoadTemplate},
        {"texture", LoadTexture},
        {"spriteatlas", LoadSpriteAtlas},
        {"sprite", LoadSprite},
        {"audio", LoadAudio},
    };
    return table;
}

}  // namespace

void AssetLoaders::Register(std::string type, Loader loader) {
    // Registering a name again replaces its loader, built-in types included.
    Table().insert_or_assign(std::move(type), std::move(loader));
}

const AssetLoaders::Loader* AssetLoaders::Find(std::string_view type) {
    auto& table = Table();
    auto it = table.find(type);
    // The pointer stays good when other types are registered later, because map nodes do not move.
    return it == table.end() ? nullptr : &it->second;
}

std::string AssetLoaders::NameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    // Just the last extension goes: "ui/icon.big.png" becomes "icon.big". A leading dot is not
    // taken for an extension, so ".config" keeps its full name.
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

host::crypto::ByteVector EncodeSpriteAtlas(std::string_view descriptionJson, host::crypto::ByteSpan png) {
    host::crypto::ByteVector out;
    const auto n = static_cast<std::uint32_t>(descriptionJson.size());
    // Lowest byte first, as LoadSpriteAtlas() expects: 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), descriptionJson.begin(), descriptionJson.end());
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

}  // namespace resident::crates
