/*
 * Reads a skeleton or an animation clip, parses it to find faults before packing, and returns the
 * file's bytes unchanged with their asset type. The parsed objects serve only for checking and are
 * then dropped. A skeleton is also compared with the atlas description it names, and that atlas's
 * path is returned as the bundle to join. Ask Handles first: Pack treats whatever is not
 * ".skeleton" as an animation clip.
 */
#include "tools/lib/RenderAssetPacker.h"

#include <algorithm>
#include <vector>

#include "crates/ContentPath.h"
#include "host/Errors.h"
#include "host/animation/AnimationClip.h"
#include "host/json/JsonDocument.h"
#include "host/skeleton/SkeletonData.h"
#include "tools/lib/ToolFiles.h"

namespace resident::crates::pack {

namespace fs = std::filesystem;

namespace {

// The sprite names a ".spriteatlas" description lists.
std::vector<std::string> AtlasSprites(const fs::path& file, const std::string& atlasPath) {
    const host::crypto::ByteVector text = tools::ReadFile(file);
    const host::json::Document json(host::crypto::AsText(text), atlasPath);
    std::vector<std::string> names;
    for (const auto& sprite : json->At("sprites").Items()) names.push_back(sprite.Get<std::string>("name"));
    return names;
}

RenderAssetPacker::Packed PackSkeleton(host::crypto::ByteVector data, const std::string& fullPath,
                                       const fs::path& sourceRoot) {
    const host::SkeletonData skeleton = host::SkeletonData::Parse(host::crypto::AsText(data), fullPath);
    const std::vector<std::string> used = skeleton.SpriteNames();
    // A skeleton may do without an atlas only if its skins use no sprites; bundleOf then stays
    // empty.
    if (skeleton.atlas.empty()) {
        if (!used.empty()) throw host::InvalidDataError(fullPath + ": atlas: the skins use sprites but name no atlas");
        return {"skeleton", std::move(data), {}};
    }
    // The path comes from the file's content, so it is checked before it is joined to the source
    // root.
    ContentPath::Check(skeleton.atlas, fullPath + ": atlas");
    const fs::path atlasFile = sourceRoot / skeleton.atlas;
    if (!skeleton.atlas.ends_with(".spriteatlas") || !fs::is_regular_file(atlasFile))
        throw host::InvalidDataError(fullPath + ": atlas: " + skeleton.atlas +
                                     " is not a sprite atlas of the source tree");
    const std::vector<std::string> sprites = AtlasSprites(atlasFile, skeleton.atlas);
    // Stops at the first sprite the atlas does not list, and names it in the error.
    for (const auto& name : used)
        if (std::find(sprites.begin(), sprites.end(), name) == sprites.end())
            throw host::InvalidDataError(fullPath + ": skins: no sprite '" + name + "' in " + skeleton.atlas);
    return {"skeleton", std::move(data), skeleton.atlas};
}

}  // namespace

// Expects the leading dot and compares case exactly, so ".ANIM" is not handled.
bool RenderAssetPacker::Handles(std::string_view extension) {
    return extension == ".skeleton" || extension == ".anim";
}

RenderAssetPacker::Packed RenderAssetPacker::Pack(const fs::path& file, const std::string& fullPath,
                                                  const fs::path& sourceRoot) {
    host::crypto::ByteVector data = tools::ReadFile(file);
    if (file.extension() == ".skeleton") return PackSkeleton(std::move(data), fullPath, sourceRoot);
    // The result is dropped on purpose: the call is made for the exception a malformed clip
    // raises.
    host::AnimationClip::Parse(host::crypto::AsText(data), fullPath);
    return {"animationclip", std::move(data), {}};
}

}  // namespace resident::crates::pack
