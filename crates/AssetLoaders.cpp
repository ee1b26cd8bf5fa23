#include "crates/AssetLoaders.h"

#include <map>

#include <nlohmann/json.hpp>

#include "crates/AudioClip.h"
#include "crates/TextAsset.h"
#include "host/Errors.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/graphics/Texture2D.h"
#include "host/object/ObjectTemplate.h"

namespace resident::crates {

namespace {

template <class T>
LoadedObject Own(std::unique_ptr<T> object) {
    LoadedObject loaded;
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

float Number(const nlohmann::json& array, std::size_t i) {
    if (!array.is_array() || i >= array.size() || !array[i].is_number())
        throw host::InvalidDataError("sprite atlas: bad rectangle or pivot");
    return array[i].get<float>();
}

LoadedObject LoadSpriteAtlas(host::crypto::ByteSpan data, AssetLoadContext& context) {
    if (data.size() < 4) throw host::InvalidDataError("sprite atlas \"" + context.path() + "\" is truncated");
    const std::size_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::size_t>(data[3]) << 24);
    if (length > data.size() - 4) throw host::InvalidDataError("sprite atlas \"" + context.path() + "\" is truncated");
    const auto text = host::crypto::AsText(data.subspan(4, length));
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_object() || !json.contains("sprites") || !json["sprites"].is_array())
        throw host::InvalidDataError("sprite atlas \"" + context.path() + "\" has no sprite list");
    auto texture = host::Texture2D::FromPng(data.subspan(4 + length), AssetLoaders::NameOf(context.path()));
    if (!texture) throw host::InvalidDataError("sprite atlas \"" + context.path() + "\" has no PNG texture");
    auto atlas = std::make_unique<host::SpriteAtlas>(json.value("name", AssetLoaders::NameOf(context.path())),
                                                     std::move(texture));
    for (const auto& sprite : json["sprites"]) {
        if (!sprite.is_object() || !sprite.contains("name") || !sprite["name"].is_string())
            throw host::InvalidDataError("sprite atlas \"" + context.path() + "\": sprite without a name");
        const auto& rect = sprite.contains("rect") ? sprite["rect"] : nlohmann::json();
        const auto pivot = sprite.contains("pivot") ? sprite["pivot"] : nlohmann::json::array({0.5, 0.5});
        atlas->AddSprite(sprite["name"].get<std::string>(),
                         {Number(rect, 0), Number(rect, 1), Number(rect, 2), Number(rect, 3)},
                         {Number(pivot, 0), Number(pivot, 1)});
    }
    return Own(std::move(atlas));
}

// Sprite data: {"atlas": full path of the atlas in this bundle, "sprite": name}.
LoadedObject LoadSprite(host::crypto::ByteSpan data, AssetLoadContext& context) {
    const auto text = host::crypto::AsText(data);
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_object() || !json.contains("atlas") || !json["atlas"].is_string() || !json.contains("sprite") ||
        !json["sprite"].is_string())
        throw host::InvalidDataError("sprite \"" + context.path() + "\" does not name its atlas");
    auto* atlas = dynamic_cast<host::SpriteAtlas*>(context.LoadDependency(json["atlas"].get<std::string>()));
    if (!atlas) throw host::InvalidDataError("sprite \"" + context.path() + "\": its atlas is not a sprite atlas");
    host::Sprite* sprite = atlas->GetSprite(json["sprite"].get<std::string>());
    if (!sprite) throw host::InvalidDataError("sprite \"" + context.path() + "\" is not in its atlas");
    LoadedObject loaded;
    loaded.object = sprite;
    return loaded;
}

LoadedObject LoadAudio(host::crypto::ByteSpan data, AssetLoadContext& context) {
    return Own(AudioClip::FromWav(AssetLoaders::NameOf(context.path()), data));
}

std::map<std::string, AssetLoaders::Loader, std::less<>>& Table() {
    static std::map<std::string, AssetLoaders::Loader, std::less<>> table{
        {"raw", LoadText},           {"text", LoadText},     {"template", LoadTemplate},
        {"texture", LoadTexture},    {"spriteatlas", LoadSpriteAtlas},
        {"sprite", LoadSprite},      {"audio", LoadAudio},
    };
    return table;
}

}  // namespace

void AssetLoaders::Register(std::string type, Loader loader) { Table().insert_or_assign(std::move(type), std::move(loader)); }

const AssetLoaders::Loader* AssetLoaders::Find(std::string_view type) {
    auto& table = Table();
    auto it = table.find(type);
    return it == table.end() ? nullptr : &it->second;
}

std::string AssetLoaders::NameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

host::crypto::ByteVector EncodeSpriteAtlas(std::string_view descriptionJson, host::crypto::ByteSpan png) {
    host::crypto::ByteVector out;
    const auto n = static_cast<std::uint32_t>(descriptionJson.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), descriptionJson.begin(), descriptionJson.end());
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

}  // namespace resident::crates
