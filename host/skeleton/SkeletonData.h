#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Vector.h"

namespace resident::host {

// A bone's placement in its parent bone: position, rotation about z (degrees)
// and scale, in the skeleton's x-y plane.
struct BonePose {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
    bool operator==(const BonePose&) const = default;
};

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for the root
    BonePose setup;
};

// A place a sprite is drawn, on a bone; slots draw in their order.
struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // shown in the setup pose; empty for none
    Color color = Color::white();
};

// A sprite placed on a slot's bone.
struct SpriteAttachment {
    std::string sprite;
    BonePose offset;
};

// Which sprite each slot shows under each attachment name.
struct SkinData {
    struct Entry {
        int slot = 0;
        std::string name;
        SpriteAttachment attachment;
    };
    std::string name;
    std::vector<Entry> attachments;
    const SpriteAttachment* Find(int slot, std::string_view name) const;
};

// Keyframes of one bone: translation and scale as (time, x, y), rotation as
// (time, degrees). Translation and rotation add to the setup pose, scale multiplies it.
struct BoneTimeline {
    int bone = 0;
    std::vector<Vec3> translate;
    std::vector<Vec2> rotate;
    std::vector<Vec3> scale;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;  // the last key's time
    std::vector<BoneTimeline> timelines;
};

// The description of a skeleton as a data asset carries it. JSON form:
//   {"name": "hero", "atlas": "Assets/zPak/Hero/hero.spriteatlas",
//    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 0, "y": 0.5,
//               "rotation": 0, "scaleX": 1, "scaleY": 1}],
//    "slots": [{"name": "body", "bone": "root", "attachment": "body", "color": [1, 1, 1, 1]}],
//    "skins": [{"name": "default", "attachments": {"body": {"body": {"sprite": "hero_body",
//               "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1}}}}],
//    "animations": [{"name": "idle", "bones": {"arm": {"translate": [[0, 0, 0], [0.5, 1, 0]],
//                    "rotate": [[0, 0], [0.5, 90]], "scale": [[0, 1, 1]]}}}]}
// Bones come parents first; names are unique within their list; every
// reference (parent, bone, slot, skin entry) names something that exists.
struct SkeletonData {
    std::string name;
    std::string atlas;  // asset path of the sprite atlas the skins' sprites live in
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<SkinData> skins;
    std::vector<SkeletonAnimationData> animations;

    // Throws InvalidDataError "<document>: <path>: <problem>".
    static SkeletonData Parse(std::string_view json, std::string_view document);

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    const SkinData* FindSkin(std::string_view name) const;
    const SkeletonAnimationData* FindAnimation(std::string_view name) const;
    // Every sprite name the skins use, once each, in first-use order.
    std::vector<std::string> SpriteNames() const;
};

}  // namespace resident::host
