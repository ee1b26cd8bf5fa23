// Skeleton data comes with content from the server. Arbitrary text must be
// refused with invalid data, or give a skeleton whose every reference points
// at something that exists, so posing it with any of its animations is safe.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/Errors.h"
#include "host/skeleton/Skeleton.h"
#include "host/skeleton/SkeletonData.h"
#include "support/FuzzCheck.h"

using resident::fuzz::Check;

namespace resident {

namespace {

void CheckReferences(const host::SkeletonData& data) {
    const auto bones = static_cast<int>(data.bones.size());
    Check(bones > 0 && data.bones[0].parent == -1);
    for (int i = 1; i < bones; ++i) Check(data.bones[i].parent >= 0 && data.bones[i].parent < i);
    for (const auto& slot : data.slots) Check(slot.bone >= 0 && slot.bone < bones);
    for (const auto& skin : data.skins)
        for (const auto& e : skin.attachments)
            Check(e.slot >= 0 && e.slot < static_cast<int>(data.slots.size()) && !e.attachment.sprite.empty());
    for (const auto& animation : data.animations)
        for (const auto& t : animation.timelines) {
            Check(t.bone >= 0 && t.bone < bones);
            for (std::size_t k = 1; k < t.rotate.size(); ++k) Check(t.rotate[k].x >= t.rotate[k - 1].x);
        }
}

}  // namespace

}  // namespace resident

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    host::SkeletonData skeleton;
    try {
        skeleton = host::SkeletonData::Parse(fuzz::Text(data, size), "fuzz");
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    CheckReferences(skeleton);
    host::Skeleton pose(skeleton);
    for (const auto& skin : skeleton.skins) pose.SetSkin(skin.name);
    for (const auto& animation : skeleton.animations)
        for (float t : {0.0f, animation.duration / 2, animation.duration, animation.duration * 3}) {
            pose.SetToSetupPose();
            pose.Apply(animation, t, true);
            pose.UpdateWorldTransform();
            for (std::size_t slot = 0; slot < skeleton.slots.size(); ++slot)
                (void)pose.AttachmentOf(static_cast<int>(slot));
        }
    return 0;
}
