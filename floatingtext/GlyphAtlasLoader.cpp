/*
 * Turns a glyph atlas asset into a DamageTextGlyphAtlas and registers itself as the loader for
 * that type during static initialisation. Textures named by the atlas are loaded as dependencies,
 * and failures are thrown with the asset path.
 */
#include "floatingtext/GlyphAtlasLoader.h"

#include <memory>
#include <string>

#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/Errors.h"
#include "host/graphics/Texture2D.h"

namespace resident {

namespace {

// The atlas arrives with content before any caller could register it by hand.
const bool kRegistered = (GlyphAtlasLoader::Register(), true);

}  // namespace

crates::LoadedObject GlyphAtlasLoader::Load(host::crypto::ByteSpan data, crates::AssetLoadContext& context) {
    const std::string& path = context.path();
    // Keeps the trailing slash: "ui/a.json" gives "ui/". Without a slash, npos + 1 wraps to 0 and
    // the directory is empty.
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    auto atlas = std::make_unique<Game::FloatingText::DamageTextGlyphAtlas>(crates::AssetLoaders::NameOf(path));
    std::string error;
    const auto resolve = [&](std::string_view file) -> host::Texture2D* {
        // An unnamed texture yields null instead of an error.
        if (file.empty()) return nullptr;
        auto* texture = dynamic_cast<host::Texture2D*>(context.LoadDependency(dir + std::string(file)));
        if (!texture)
            throw host::InvalidDataError("glyph atlas \"" + path + "\": " + std::string(file) + " is not a texture");
        return texture;
    };
    if (!atlas->Deserialize(host::crypto::AsText(data), resolve, &error))
        throw host::InvalidDataError("glyph atlas \"" + path + "\": " + error);
    crates::LoadedObject loaded;
    // Taken before the move below empties atlas.
    loaded.object = atlas.get();
    loaded.owned = std::move(atlas);
    return loaded;
}

void GlyphAtlasLoader::Register() {
    crates::AssetLoaders::Register(kType, &GlyphAtlasLoader::Load);
}

}  // namespace resident
