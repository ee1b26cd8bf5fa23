#pragma once

#include "crates/AssetLoaders.h"

namespace resident {

// The content asset type "glyphatlas": the floating-text glyph atlas JSON,
// whose two textures are PNG assets beside it in the same bundle.
class GlyphAtlasLoader {
public:
    static constexpr const char* kType = "glyphatlas";
    static crates::LoadedObject Load(host::crypto::ByteSpan data, crates::AssetLoadContext& context);
    // Adds the type to the package's loaders; done once when the library loads.
    static void Register();
};

}  // namespace resident
