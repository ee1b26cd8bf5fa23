#pragma once

#include <string_view>

#include "crates/AssetLoaders.h"

namespace resident {

// How the content package loads what the render layer's components refer to,
// and how template fields find assets by path:
// - "skeleton": a skeleton data asset (JSON, see host/skeleton/SkeletonData.h)
//   whose skins' sprites come from the sprite atlas it names, in its bundle;
// - "animationclip": an animation clip (JSON, see host/animation/AnimationClip.h);
// - template asset references {"asset": "path"} load through the package and
//   hold the asset until the last copy of the field goes.
// Installed when the library loads.
class ContentAssets {
public:
    static constexpr std::string_view SkeletonType = "skeleton";
    static constexpr std::string_view AnimationClipType = "animationclip";

    static void Install();
    static crates::LoadedObject LoadSkeleton(host::crypto::ByteSpan data, crates::AssetLoadContext& context);
    static crates::LoadedObject LoadAnimationClip(host::crypto::ByteSpan data, crates::AssetLoadContext& context);
};

}  // namespace resident
