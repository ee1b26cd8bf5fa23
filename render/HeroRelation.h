#pragma once

#include "host/object/AssetReference.h"
#include "host/scene/Component.h"
#include "host/skeleton/SkeletonDataAsset.h"

namespace resident {

// A hero model's skeleton data, held for the game logic.
class HeroRelation final : public host::Component {
public:
    host::AssetRef<host::SkeletonDataAsset> SkeletonDataAsset;
};

}  // namespace resident
