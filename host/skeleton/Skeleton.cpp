#include "host/skeleton/Skeleton.h"

#include <cmath>

namespace resident::host {
namespace {
// Linear between the keys around `time`, the end keys held beyond them. Each
// key is (time, values...).
template <class Key, class Values>
Values Sample(const std::vector<Key>& keys, float time, Values (*values)(const Key&)) {
    if (time <= keys.front().x) return values(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        if (time > b.x) continue;
        const Key& a = keys[i - 1];
        const float span = b.x - a.x;
        const float t = span <= 0 ? 1 : (time - a.x) / span;
        return values(a) + (values(b) - values(a)) * t;
    }
    return values(keys.back());
}

Vec2 Pair(const Vec3& k) {
    return {k.y, k.z};
}

float Single(const Vec2& k) {
    return k.y;
}
}  // namespace

Skeleton::Skeleton(const SkeletonData& data) : data_(&data) {
    SetSkin("default");
    SetToSetupPose();
    UpdateWorldTransform();
}

bool Skeleton::SetSkin(std::string_view name) {
    const SkinData* found = data_->FindSkin(name);
    if (!found) {
        if (!skin_) skin_ = data_->FindSkin("default");
        return false;
    }
    skin_ = found;
    return true;
}

const SpriteAttachment* Skeleton::AttachmentOf(int slot) const {
    const std::string& name = SlotAttachment(slot);
    if (name.empty()) return nullptr;
    if (skin_)
        if (const SpriteAttachment* a = skin_->Find(slot, name)) return a;
    const SkinData* fallback = data_->FindSkin("default");
    return fallback && fallback != skin_ ? fallback->Find(slot, name) : nullptr;
}

void Skeleton::SetToSetupPose() {
    pose_.clear();
    for (const auto& bone : data_->bones) pose_.push_back(bone.setup);
    attachments_.clear();
    for (const auto& slot : data_->slots) attachments_.push_back(slot.attachment);
}

void Skeleton::Apply(const SkeletonAnimationData& animation, float time, bool loop) {
    if (loop && animation.duration > 0) time = std::fmod(time, animation.duration);
    for (const auto& timeline : animation.timelines) {
        const BonePose& setup = data_->bones[static_cast<std::size_t>(timeline.bone)].setup;
        BonePose& pose = pose_[static_cast<std::size_t>(timeline.bone)];
        if (!timeline.translate.empty()) pose.position = setup.position + Sample(timeline.translate, time, &Pair);
        if (!timeline.rotate.empty()) pose.rotation = setup.rotation + Sample(timeline.rotate, time, &Single);
        if (!timeline.scale.empty()) pose.scale = Vec2::Scale(setup.scale, Sample(timeline.scale, time, &Pair));
    }
}

Matrix4 Skeleton::PoseMatrix(const BonePose& pose) {
    return Matrix4::TRS(Vec3(pose.position), Quaternion::AngleAxis(pose.rotation, Vec3::forward()),
                        {pose.scale.x, pose.scale.y, 1});
}

void Skeleton::UpdateWorldTransform() {
    world_.resize(pose_.size());
    for (std::size_t i = 0; i < pose_.size(); ++i) {
        const int parent = data_->bones[i].parent;
        Matrix4 local = PoseMatrix(pose_[i]);
        world_[i] = parent < 0 ? local : world_[static_cast<std::size_t>(parent)] * local;
    }
}

}  // namespace resident::host
