#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/crypto/Bytes.h"

namespace resident::crates::pack {

// The render layer's side of packing: skeleton data (".skeleton", asset type
// "skeleton") and animation clips (".anim", asset type "animationclip"),
// both JSON, checked with the readers the client loads them with. A skeleton
// goes into the bundle of the sprite atlas it names, because its skins'
// sprites load from that atlas; every sprite a skin uses must be in it.
class RenderAssetPacker {
public:
    struct Packed {
        std::string type;
        host::crypto::ByteVector data;
        // The asset whose bundle this one joins; empty for its own folder's.
        std::string bundleOf;
    };

    static bool Handles(std::string_view extension);
    // Throws host::InvalidDataError naming the file and the fault.
    static Packed Pack(const std::filesystem::path& file, const std::string& fullPath,
                       const std::filesystem::path& sourceRoot);
};

}  // namespace resident::crates::pack
