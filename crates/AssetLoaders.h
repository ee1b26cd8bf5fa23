#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/crypto/Bytes.h"
#include "host/object/Object.h"

namespace resident::crates {

// What a loader gets besides the bytes: the asset's own path and access to
// the other assets of the same bundle (a sprite lives in its atlas).
class AssetLoadContext {
public:
    virtual ~AssetLoadContext() = default;
    const std::string& path() const { return path_; }
    // Loads another asset of the bundle and keeps it loaded as long as the
    // asset being loaded. Throws host::InvalidDataError when it is missing.
    virtual host::Object* LoadDependency(std::string_view path) = 0;

protected:
    explicit AssetLoadContext(std::string path) : path_(std::move(path)) {}

private:
    std::string path_;
};

// A loaded asset: `object` is what handles expose; `owned` holds it when the
// asset owns its object (a sprite is owned by its atlas instead).
struct LoadedObject {
    std::unique_ptr<host::Object> owned;
    host::Object* object = nullptr;
};

// Asset types by name, as bundle tables and manifests record them. The
// package registers raw, text, template, texture, spriteatlas, sprite and
// audio; other modules add theirs (glyph atlases, shaders).
class AssetLoaders {
public:
    using Loader = std::function<LoadedObject(host::crypto::ByteSpan data, AssetLoadContext& context)>;

    static void Register(std::string type, Loader loader);
    static const Loader* Find(std::string_view type);
    // The asset name a loaded object gets: the file name without extension.
    static std::string NameOf(std::string_view path);
};

// Sprite atlas data: uint32 length of the JSON description, the JSON
// {"name", "sprites": [{"name", "rect": [x, y, w, h], "pivot": [x, y]}]},
// then the PNG texture.
host::crypto::ByteVector EncodeSpriteAtlas(std::string_view descriptionJson, host::crypto::ByteSpan png);

}  // namespace resident::crates
