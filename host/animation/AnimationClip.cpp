#include "host/animation/AnimationClip.h"

#include <array>
#include <utility>

#include "host/json/JsonDocument.h"
#include "host/scene/Transform.h"

namespace resident::host {
namespace {
constexpr std::array<std::pair<AnimatedProperty, std::string_view>, 9> kProperties{{
    {AnimatedProperty::LocalPositionX, "localPosition.x"},
    {AnimatedProperty::LocalPositionY, "localPosition.y"},
    {AnimatedProperty::LocalPositionZ, "localPosition.z"},
    {AnimatedProperty::LocalEulerX, "localEulerAngles.x"},
    {AnimatedProperty::LocalEulerY, "localEulerAngles.y"},
    {AnimatedProperty::LocalEulerZ, "localEulerAngles.z"},
    {AnimatedProperty::LocalScaleX, "localScale.x"},
    {AnimatedProperty::LocalScaleY, "localScale.y"},
    {AnimatedProperty::LocalScaleZ, "localScale.z"},
}};

constexpr std::array<std::pair<WrapMode, std::string_view>, 4> kWrapModes{{
    {WrapMode::Once, "Once"},
    {WrapMode::Loop, "Loop"},
    {WrapMode::PingPong, "PingPong"},
    {WrapMode::ClampForever, "ClampForever"},
}};

AnimationBinding ReadBinding(const json::Reader& r, float length) {
    AnimationBinding b;
    r.Read("path", b.path);
    const json::Reader property = r.At("property");
    const auto name = property.As<std::string>();
    bool known = false;
    for (auto [value, text] : kProperties)
        if (text == name) {
            b.property = value;
            known = true;
        }
    if (!known) property.Fail("unknown property '" + name + "'");
    float last = -1;
    for (const json::Reader& key : r.At("keys").Items()) {
        const auto pair = key.As<std::array<float, 2>>();
        if (pair[0] < 0 || pair[0] > length) key.Fail("a key's time lies outside the clip");
        if (pair[0] < last) key.Fail("keys must be in ascending time");
        last = pair[0];
        b.curve.keys.push_back({pair[0], pair[1]});
    }
    return b;
}

// The value a transform has now for one property.
float& Component(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
}  // namespace

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrapMode, std::vector<AnimationBinding> bindings)
    : Object(std::move(name)), length_(length), wrapMode_(wrapMode), bindings_(std::move(bindings)) {}

std::string_view AnimationClip::PropertyName(AnimatedProperty property) {
    for (auto [value, text] : kProperties)
        if (value == property) return text;
    return {};
}

std::unique_ptr<AnimationClip> AnimationClip::Parse(std::string_view text, std::string_view document) {
    const json::Document doc(text, document);
    const json::Reader& root = doc.root();
    const auto name = root.Get<std::string>("name");
    const json::Reader lengthReader = root.At("length");
    const auto length = lengthReader.As<float>();
    if (!(length > 0)) lengthReader.Fail("the length must be above 0");
    WrapMode wrap = WrapMode::Once;
    if (auto member = root.Member("wrapMode")) {
        const auto mode = member->As<std::string>();
        bool known = false;
        for (auto [value, t] : kWrapModes)
            if (t == mode) {
                wrap = value;
                known = true;
            }
        if (!known) member->Fail("unknown wrap mode '" + mode + "'");
    }
    std::vector<AnimationBinding> bindings;
    for (const json::Reader& curve : root.At("curves").Items()) bindings.push_back(ReadBinding(curve, length));
    return std::make_unique<AnimationClip>(name, length, wrap, std::move(bindings));
}

void AnimationClip::SampleAnimation(Transform& root, float time) const {
    for (const auto& b : bindings_) {
        Transform* target = b.path.empty() ? &root : root.Find(b.path);
        if (!target || b.curve.keys.empty()) continue;
        const float value = b.curve.Evaluate(time);
        const auto index = static_cast<int>(b.property);
        const int axis = index % 3;
        if (index < 3) {
            Vec3 p = target->localPosition();
            Component(p, axis) = value;
            target->setLocalPosition(p);
        } else if (index < 6) {
            Vec3 e = target->localEulerAngles();
            Component(e, axis) = value;
            target->setLocalEulerAngles(e);
        } else {
            Vec3 s = target->localScale();
            Component(s, axis) = value;
            target->setLocalScale(s);
        }
    }
}

}  // namespace resident::host
