/*
 * Implements the non-template scene, image, string and component helpers. The public overloads
 * reduce their receivers to a scene object or transform and pass on to one shared routine per
 * family. Integer parsing runs through SplitWith, StrIsInt and ParseInt, and the random pickers in
 * the header draw their positions from RandomIndex.
 */
#include "core/GameExtension.h"

#include "host/object/TypeRegistry.h"

#include <regex>

#include "host/text/FormatError.h"
#include "host/text/NumberParse.h"
#include "host/text/Strings.h"
#include "host/tween/Tween.h"
#include "host/ui/UIImage.h"

namespace resident {

namespace {

// Built on the first call and reused, since constructing a regex is costly.
const std::regex& matchInt() {
    static const std::regex pattern("^-?[0-9]+$");
    return pattern;
}

std::int32_t ParseInt(std::string_view piece) {
    int value = 0;
    if (!host::TryParseInt(piece, value))
        throw host::FormatError("The input string '" + std::string(piece) + "' was not in a correct format.");
    return value;
}

}  // namespace

bool GameExtension::SetActiveWhenNeeded(host::SceneObject* go, bool targetState) {
    if (!go || go->activeSelf() == targetState) return false;
    go->SetActive(targetState);
    return true;
}

// The comparison with the current state happens now, not after the delay. True therefore means the
// change was scheduled, and the callback sets targetState whatever happened in between. The Ref
// lets the callback notice that the object has been destroyed.
bool GameExtension::SetActiveWhenNeeded(host::SceneObject* go, bool targetState, float delay) {
    if (!go || go->activeSelf() == targetState) return false;
    host::Ref<host::SceneObject> target(go);
    host::Tween::DelayedCall(go, delay, [target, targetState] {
        if (auto* live = target.get()) live->SetActive(targetState);
    });
    return true;
}

void GameExtension::SetVisible(host::Component* com, bool state) {
    if (com) SetActiveWhenNeeded(&com->sceneObject(), state);
}

void GameExtension::SetVisible(host::SceneObject* com, bool state) {
    SetActiveWhenNeeded(com, state);
}

void GameExtension::_SetParentEx(host::Transform* com, host::Transform* parent, bool worldPositionStays) {
    // A null parent leaves the transform where it is instead of detaching it.
    if (!parent) return;
    com->SetParent(parent, worldPositionStays);
}

void GameExtension::SetParentEx(host::Component* com, host::Component* parent, bool worldPositionStays) {
    // The parent is tested here because its transform is taken before _SetParentEx could check for
    // null.
    if (parent) _SetParentEx(&com->transform(), &parent->transform(), worldPositionStays);
}

void GameExtension::SetParentEx(host::Component* com, host::SceneObject* parent, bool worldPositionStays) {
    if (parent) _SetParentEx(&com->transform(), &parent->transform(), worldPositionStays);
}

void GameExtension::SetParentEx(host::SceneObject* com, host::Component* parent, bool worldPositionStays) {
    if (parent) _SetParentEx(&com->transform(), &parent->transform(), worldPositionStays);
}

void GameExtension::SetParentEx(host::SceneObject* com, host::SceneObject* parent, bool worldPositionStays) {
    if (parent) _SetParentEx(&com->transform(), &parent->transform(), worldPositionStays);
}

host::Vec3 GameExtension::RectCenter(host::Transform& transform) {
    auto* rect = transform.asRect();
    if (!rect) return transform.position();
    host::Vec3 p = rect->localPosition();
    host::Vec2 pivot = rect->pivot();
    host::Vec2 size = rect->rect().size();
    // Moves from the pivot to the middle, in parent space: a 100 x 40 rectangle at (10, 20) with
    // pivot (0, 0) gives (60, 40), and a pivot of (0.5, 0.5) adds nothing.
    host::Vec3 local{p.x + (0.5f - pivot.x) * size.x, p.y + (0.5f - pivot.y) * size.y, p.z};
    // A root rectangle has no parent space to leave.
    host::Transform* parent = rect->parent();
    return parent ? parent->TransformPoint(local) : local;
}

void GameExtension::FormatSize(host::UIImage* image, float size) {
    image->preserveAspect = true;
    auto* rect = image->transform().asRect();
    if (!rect) return;
    rect->SetSizeWithCurrentAnchors(host::RectAxis::Horizontal, size);
    rect->SetSizeWithCurrentAnchors(host::RectAxis::Vertical, size);
}

void GameExtension::FormatScaleToSize(host::UIImage* image, float maxSize, float minSize) {
    image->preserveAspect = true;
    float side = maxSize;
    if (const host::Sprite* sprite = image->sprite()) {
        const auto& pixels = sprite->rect();
        // Both sides must be strictly smaller: with maxSize 100 and minSize 50, a 64 x 64 sprite
        // gets 50, while 120 x 64 or 100 x 64 gets 100.
        if (pixels.width < maxSize && pixels.height < maxSize) side = minSize;
    }
    SetRectSize(image, side);
}

void GameExtension::SetSize(host::UIImage* image, float rectX, float rectY) {
    image->preserveAspect = true;
    SetRectSize(image, rectX, rectY);
}

std::vector<std::string> GameExtension::SplitWith(std::string_view str, std::string_view split) {
    if (split.empty()) return {};
    // Splitting "1,,2" on "," gives "1" and "2".
    return host::Split(str, split, host::SplitOptions::RemoveEmptyEntries);
}

std::vector<std::int32_t> GameExtension::ToListInt(std::string_view str, std::string_view split) {
    std::vector<std::int32_t> out;
    // One bad piece throws out of the loop, so the caller gets no partial list.
    for (const auto& piece : SplitWith(str, split)) out.push_back(ParseInt(piece));
    return out;
}

bool GameExtension::StrIsInt(std::string_view str) {
    // The whole text must match: "-5" passes, while "", "+5" and " 5" do not.
    return std::regex_match(str.begin(), str.end(), matchInt());
}

std::int32_t GameExtension::ChangeToInt(std::string_view str) {
    // "abc" gives 0, but "3000000000" passes the pattern and then throws in ParseInt.
    return StrIsInt(str) ? ParseInt(str) : 0;
}

std::size_t GameExtension::RandomIndex(std::size_t count) {
    static std::mt19937_64 engine{std::random_device{}()};
    // The bounds are inclusive, hence count - 1. Count must be at least 1, as zero would wrap to
    // the largest size_t; Random and RandomCount rule out empty lists first.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
}

host::Component* GameExtension::GetOrAddComponent(host::SceneObject* go, std::string_view typeName) {
    if (!go) return nullptr;
    // Destroyed components are skipped, so a fresh one is attached even if a dead one of that type
    // is still listed.
    for (auto& component : go->components())
        if (!component->isDestroyed() && host::TypeRegistry::TypeNameOf(*component) == typeName) return component.get();
    auto created = host::TypeRegistry::Create(typeName);
    if (!created) return nullptr;
    return go->Attach(std::move(created));
}

}  // namespace resident
