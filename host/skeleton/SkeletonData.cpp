#include "host/skeleton/SkeletonData.h"

#include <algorithm>
#include <array>

#include "host/json/JsonDocument.h"

namespace resident::host {
namespace {
template <class List>
int IndexOf(const List& list, std::string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}

BonePose ReadPose(const json::Reader& r) {
    BonePose p;
    r.Read("x", p.position.x);
    r.Read("y", p.position.y);
    r.Read("rotation", p.rotation);
    r.Read("scaleX", p.scale.x);
    r.Read("scaleY", p.scale.y);
    return p;
}

std::string UniqueName(const json::Reader& r, const std::vector<std::string>& taken) {
    const json::Reader name = r.At("name");
    auto text = name.As<std::string>();
    if (text.empty()) name.Fail("a name must not be empty");
    if (std::find(taken.begin(), taken.end(), text) != taken.end()) name.Fail("the name '" + text + "' is taken");
    return text;
}

void ReadBones(const json::Reader& root, SkeletonData& data) {
    std::vector<std::string> names;
    for (const json::Reader& r : root.At("bones").Items()) {
        BoneData bone;
        bone.name = UniqueName(r, names);
        if (auto parent = r.Member("parent")) {
            bone.parent = IndexOf(data.bones, parent->As<std::string>());
            if (bone.parent < 0) parent->Fail("no earlier bone of that name");
        } else if (!data.bones.empty()) {
            r.Fail("only the first bone may lack a parent");
        }
        bone.setup = ReadPose(r);
        names.push_back(bone.name);
        data.bones.push_back(std::move(bone));
    }
    if (data.bones.empty()) root.At("bones").Fail("a skeleton needs a bone");
}

void ReadSlots(const json::Reader& root, SkeletonData& data) {
    auto list = root.Member("slots");
    if (!list) return;
    std::vector<std::string> names;
    for (const json::Reader& r : list->Items()) {
        SlotData slot;
        slot.name = UniqueName(r, names);
        const json::Reader bone = r.At("bone");
        slot.bone = data.FindBone(bone.As<std::string>());
        if (slot.bone < 0) bone.Fail("no bone of that name");
        r.Read("attachment", slot.attachment);
        if (auto color = r.Member("color")) {
            const auto c = color->As<std::array<float, 4>>();
            slot.color = {c[0], c[1], c[2], c[3]};
        }
        names.push_back(slot.name);
        data.slots.push_back(std::move(slot));
    }
}

void ReadSkins(const json::Reader& root, SkeletonData& data) {
    auto list = root.Member("skins");
    if (!list) return;
    std::vector<std::string> names;
    for (const json::Reader& r : list->Items()) {
        SkinData skin;
        skin.name = UniqueName(r, names);
        for (const auto& [slotName, entries] : r.At("attachments").Members()) {
            const int slot = data.FindSlot(slotName);
            if (slot < 0) entries.Fail("no slot of that name");
            for (const auto& [attachmentName, a] : entries.Members()) {
                SpriteAttachment attachment;
                attachment.sprite = a.Get<std::string>("sprite");
                if (attachment.sprite.empty()) a.At("sprite").Fail("a sprite name must not be empty");
                attachment.offset = ReadPose(a);
                skin.attachments.push_back({slot, attachmentName, std::move(attachment)});
            }
        }
        names.push_back(skin.name);
        data.skins.push_back(std::move(skin));
    }
}

// Keys as arrays of N numbers, in ascending time.
template <std::size_t N>
std::vector<std::array<float, N>> ReadKeys(const json::Reader& r, float& duration) {
    std::vector<std::array<float, N>> keys;
    float last = 0;
    for (const json::Reader& key : r.Items()) {
        auto k = key.As<std::array<float, N>>();
        if (k[0] < last) key.Fail("keys must be in ascending time from 0");
        last = k[0];
        duration = std::max(duration, k[0]);
        keys.push_back(k);
    }
    return keys;
}

void ReadAnimations(const json::Reader& root, SkeletonData& data) {
    auto list = root.Member("animations");
    if (!list) return;
    std::vector<std::string> names;
    for (const json::Reader& r : list->Items()) {
        SkeletonAnimationData animation;
        animation.name = UniqueName(r, names);
        for (const auto& [boneName, t] : r.At("bones").Members()) {
            BoneTimeline timeline;
            timeline.bone = data.FindBone(boneName);
            if (timeline.bone < 0) t.Fail("no bone of that name");
            if (auto m = t.Member("translate"))
                for (auto k : ReadKeys<3>(*m, animation.duration)) timeline.translate.push_back({k[0], k[1], k[2]});
            if (auto m = t.Member("rotate"))
                for (auto k : ReadKeys<2>(*m, animation.duration)) timeline.rotate.push_back({k[0], k[1]});
            if (auto m = t.Member("scale"))
                for (auto k : ReadKeys<3>(*m, animation.duration)) timeline.scale.push_back({k[0], k[1], k[2]});
            animation.timelines.push_back(std::move(timeline));
        }
        names.push_back(animation.name);
        data.animations.push_back(std::move(animation));
    }
}
}  // namespace

const SpriteAttachment* SkinData::Find(int slot, std::string_view attachmentName) const {
    for (const auto& e : attachments)
        if (e.slot == slot && e.name == attachmentName) return &e.attachment;
    return nullptr;
}

SkeletonData SkeletonData::Parse(std::string_view text, std::string_view document) {
    const json::Document doc(text, document);
    const json::Reader& root = doc.root();
    SkeletonData data;
    data.name = root.Get<std::string>("name");
    root.Read("atlas", data.atlas);
    ReadBones(root, data);
    ReadSlots(root, data);
    ReadSkins(root, data);
    ReadAnimations(root, data);
    return data;
}

int SkeletonData::FindBone(std::string_view boneName) const {
    return IndexOf(bones, boneName);
}

int SkeletonData::FindSlot(std::string_view slotName) const {
    return IndexOf(slots, slotName);
}

const SkinData* SkeletonData::FindSkin(std::string_view skinName) const {
    int i = IndexOf(skins, skinName);
    return i < 0 ? nullptr : &skins[static_cast<std::size_t>(i)];
}

const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view animationName) const {
    int i = IndexOf(animations, animationName);
    return i < 0 ? nullptr : &animations[static_cast<std::size_t>(i)];
}

std::vector<std::string> SkeletonData::SpriteNames() const {
    std::vector<std::string> out;
    for (const auto& skin : skins)
        for (const auto& e : skin.attachments)
            if (std::find(out.begin(), out.end(), e.attachment.sprite) == out.end()) out.push_back(e.attachment.sprite);
    return out;
}

}  // namespace resident::host
