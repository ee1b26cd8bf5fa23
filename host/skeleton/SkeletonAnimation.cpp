#include "host/skeleton/SkeletonAnimation.h"

#include "host/graphics/Sprite.h"
#include "host/graphics/SpriteDrawing.h"
#include "host/scene/Transform.h"
#include "host/time/Time.h"

namespace resident::host {

bool SkeletonAnimation::Prepare() {
    const SkeletonDataAsset* asset = skeletonDataAsset.get();
    if (!asset) {
        skeleton_.reset();
        built_ = nullptr;
        return false;
    }
    // The address alone could be a new asset's, allocated where a freed one was.
    if (asset == built_ && asset->instanceId() == builtId_ && skeleton_) return true;
    skeleton_ = std::make_unique<Skeleton>(asset->data());
    skeleton_->SetSkin(initialSkinName);
    built_ = asset;
    builtId_ = asset->instanceId();
    playing_.clear();
    trackTime_ = 0;
    blocks_.resize(asset->data().slots.size());
    return true;
}

Skeleton* SkeletonAnimation::skeleton() {
    return Prepare() ? skeleton_.get() : nullptr;
}

void SkeletonAnimation::Update() {
    if (autoUpdate) Update(Time::deltaTime());
}

void SkeletonAnimation::Update(float deltaTime) {
    if (!Prepare()) return;
    ++updates_;
    if (AnimationName != playing_) {
        playing_ = AnimationName;
        trackTime_ = 0;
    }
    trackTime_ += deltaTime * timeScale;
    skeleton_->SetToSetupPose();
    if (const SkeletonAnimationData* animation = built_->data().FindAnimation(playing_))
        skeleton_->Apply(*animation, trackTime_, loop);
    skeleton_->UpdateWorldTransform();
}

const Material* SkeletonAnimation::drawMaterial() const {
    return material ? material : &SpriteDrawing::DefaultMaterial();
}

bool SkeletonAnimation::HasDraws() const {
    return skeletonDataAsset.get() != nullptr;
}

void SkeletonAnimation::Record(CommandList& list, const Camera&, const Material* overrideMaterial) {
    if (!Prepare()) return;
    const Material& m = overrideMaterial ? *overrideMaterial : *drawMaterial();
    const Matrix4 toWorld = transform().localToWorldMatrix();
    const auto& slots = built_->data().slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const SpriteAttachment* a = skeleton_->AttachmentOf(static_cast<int>(i));
        Sprite* sprite = a ? built_->FindSprite(a->sprite) : nullptr;
        if (!sprite) continue;
        const Matrix4 placement = toWorld * skeleton_->BoneMatrix(slots[i].bone) * Skeleton::PoseMatrix(a->offset);
        SpriteDrawing::Record(list, *sprite, placement, slots[i].color, m, blocks_[i]);
    }
}

}  // namespace resident::host
