/*
 * Connects the content package to the engine's asset handling: loaders registered by type name
 * turn file bytes into skeleton and clip objects, and a resolver turns a path into an object plus
 * a hold on its package handle. Loaders pass back ownership along with the raw pointer, and report
 * bad data by throwing, while the resolver turns failures into a problem text.
 */
#include "render/ContentAssets.h"

#include <exception>
#include <memory>
#include <string>

#include "crates/AssetHandle.h"
#include "crates/Crates.h"
#include "host/Errors.h"
#include "host/animation/AnimationClip.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/object/AssetReference.h"
#include "host/skeleton/SkeletonDataAsset.h"

namespace resident {
namespace {
// Initialising this constant is what runs Install at load time; the function-local static there
// makes further calls harmless.
const bool kInstalled = (ContentAssets::Install(), true);

host::ResolvedAsset FromPackage(std::string_view path, std::string& problem) {
    crates::AssetHandlePtr handle;
    try {
        handle = crates::Crates::LoadAsset(std::string(path));
    } catch (const std::exception& e) {
        problem = e.what();
        return {};
    }
    host::Object* object = handle ? handle->assetObject() : nullptr;
    // The error text is read before Release, while this function still has its reference. A failed
    // lookup returns without a hold, so the handle must be released here.
    if (!object) {
        problem = handle ? handle->lastError() : "no asset '" + std::string(path) + "'";
        if (handle) handle->Release();
        return {};
    }
    // The hold gives the package its reference back when the last copy of the field goes.
    std::shared_ptr<void> hold(nullptr, [handle](void*) { handle->Release(); });
    // The hold owns a null pointer, but a shared_ptr still runs its custom deleter for null, and
    // that deleter makes the Release call.
    return {object, std::move(hold)};
}
}  // namespace

void ContentAssets::Install() {
    static const bool once = [] {
        crates::AssetLoaders::Register(std::string(SkeletonType), &LoadSkeleton);
        crates::AssetLoaders::Register(std::string(AnimationClipType), &LoadAnimationClip);
        host::AssetResolver::Install(&FromPackage);
        return true;
    }();
    (void)once;
    (void)kInstalled;
}

crates::LoadedObject ContentAssets::LoadSkeleton(host::crypto::ByteSpan data, crates::AssetLoadContext& context) {
    const std::string& path = context.path();
    host::SkeletonData skeleton = host::SkeletonData::Parse(host::crypto::AsText(data), path);
    host::SpriteAtlas* atlas = nullptr;
    if (!skeleton.atlas.empty()) {
        // A dependency that is null or of another type fails the load here. A skeleton naming no
        // atlas is accepted, and its sprite lookups then return null.
        atlas = dynamic_cast<host::SpriteAtlas*>(context.LoadDependency(skeleton.atlas));
        if (!atlas) throw host::InvalidDataError(path + ": atlas: " + skeleton.atlas + " is not a sprite atlas");
    }
    auto asset = std::make_unique<host::SkeletonDataAsset>(
        std::move(skeleton), [atlas](std::string_view name) { return atlas ? atlas->GetSprite(name) : nullptr; }, path);
    asset->setName(crates::AssetLoaders::NameOf(path));
    crates::LoadedObject loaded;
    // Taken before the move below, which leaves the unique_ptr empty.
    loaded.object = asset.get();
    loaded.owned = std::move(asset);
    return loaded;
}

crates::LoadedObject ContentAssets::LoadAnimationClip(host::crypto::ByteSpan data, crates::AssetLoadContext& context) {
    // The clip keeps the name it is played by, whatever its file is called.
    std::unique_ptr<host::AnimationClip> clip = host::AnimationClip::Parse(host::crypto::AsText(data), context.path());
    crates::LoadedObject loaded;
    loaded.object = clip.get();
    loaded.owned = std::move(clip);
    return loaded;
}

}  // namespace resident
