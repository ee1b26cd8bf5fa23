#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Renderer.h"
#include "host/object/AssetReference.h"
#include "host/skeleton/Skeleton.h"
#include "host/skeleton/SkeletonDataAsset.h"

namespace resident::host {

// Plays one animation of a skeleton data asset and draws the skeleton's
// slots, in order, through the sprite path. With `autoUpdate` it advances by
// the frame's game time in the update phase; otherwise only Update(seconds)
// moves it, so a throttle can decide how often it advances.
class SkeletonAnimation final : public Renderer {
public:
    AssetRef<SkeletonDataAsset> skeletonDataAsset;
    std::string initialSkinName = "default";
    // The animation that plays; empty for the setup pose. Another name
    // starts from the beginning at the next update, which then advances it.
    std::string AnimationName;
    bool loop = true;
    float timeScale = 1;
    bool autoUpdate = true;

    // Advances the animation by `deltaTime` seconds (times timeScale) and poses the skeleton.
    void Update(float deltaTime);
    // The pose, built on first use from the data asset; null without one.
    Skeleton* skeleton();
    // Seconds the current animation has played.
    float trackTime() const { return trackTime_; }
    // How many times Update(seconds) ran.
    int updateCount() const { return updates_; }

    const Material* drawMaterial() const override;
    bool HasDraws() const override;
    void Record(CommandList& list, const Camera& camera, const Material* overrideMaterial) override;

protected:
    void Update() override;

private:
    bool Prepare();

    const SkeletonDataAsset* built_ = nullptr;
    std::int32_t builtId_ = 0;
    std::unique_ptr<Skeleton> skeleton_;
    std::string playing_;
    float trackTime_ = 0;
    int updates_ = 0;
    std::vector<PropertyBlock> blocks_;
};

}  // namespace resident::host
