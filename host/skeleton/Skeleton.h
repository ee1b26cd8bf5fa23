#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/math/Matrix4.h"
#include "host/skeleton/SkeletonData.h"

namespace resident::host {

// The pose of one skeleton: each bone's local placement and its placement in
// the skeleton's space, and which attachment each slot shows.
class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);

    const SkeletonData& data() const { return *data_; }
    const std::vector<BonePose>& pose() const { return pose_; }
    // Bone space to skeleton space, valid after UpdateWorldTransform.
    const Matrix4& BoneMatrix(int bone) const { return world_[static_cast<std::size_t>(bone)]; }
    const std::string& SlotAttachment(int slot) const { return attachments_[static_cast<std::size_t>(slot)]; }
    void SetAttachment(int slot, std::string name) { attachments_[static_cast<std::size_t>(slot)] = std::move(name); }

    // The skin whose attachments slots show, falling back to "default"; false when there is none of that name.
    bool SetSkin(std::string_view name);
    const SkinData* skin() const { return skin_; }
    const SpriteAttachment* AttachmentOf(int slot) const;

    void SetToSetupPose();
    // Poses the bones as the animation is `time` seconds in (wrapped when it loops).
    void Apply(const SkeletonAnimationData& animation, float time, bool loop);
    void UpdateWorldTransform();

    static Matrix4 PoseMatrix(const BonePose& pose);

private:
    const SkeletonData* data_;
    const SkinData* skin_ = nullptr;
    std::vector<BonePose> pose_;
    std::vector<Matrix4> world_;
    std::vector<std::string> attachments_;
};

}  // namespace resident::host
