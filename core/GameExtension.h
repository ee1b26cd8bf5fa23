#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/math/Vector.h"
#include "host/scene/Component.h"
#include "host/scene/RectTransform.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Transform.h"

namespace resident {

namespace host {
class UIImage;
}

// Everyday scene helpers shared by the resident layer and the main logic.
// Receivers may be a scene object, a component (acting on its scene object or
// transform) or the transform itself (the underscore forms). Missing
// receivers are ignored by the activation family; the other families expect
// one.
class GameExtension {
public:
    // ---- Activation ----
    // False (and nothing done) when `go` is missing or already in that state.
    static bool SetActiveWhenNeeded(host::SceneObject* go, bool targetState);
    // Sets the state after `delay` seconds; dropped when `go` is destroyed first.
    static bool SetActiveWhenNeeded(host::SceneObject* go, bool targetState, float delay);
    static void SetVisible(host::Component* com, bool state);
    static void SetVisible(host::SceneObject* com, bool state);

    // ---- Parenting ----
    static void _SetParentEx(host::Transform* com, host::Transform* parent, bool worldPositionStays);
    static void SetParentEx(host::Component* com, host::Component* parent, bool worldPositionStays);
    static void SetParentEx(host::Component* com, host::SceneObject* parent, bool worldPositionStays);
    static void SetParentEx(host::SceneObject* com, host::Component* parent, bool worldPositionStays);
    static void SetParentEx(host::SceneObject* com, host::SceneObject* parent, bool worldPositionStays);

    // ---- Position ----
    static host::Vec3 GetPos(const host::SceneObject* com) { return com->transform().position(); }
    static host::Vec3 GetPos(const host::Component* com) { return com->transform().position(); }
    static host::Vec3 GetLocalPos(const host::SceneObject* com) { return com->transform().localPosition(); }
    static host::Vec3 GetLocalPos(const host::Component* com) { return com->transform().localPosition(); }
    static void _SetPos(host::Transform* transform, host::Vec3 pos) { transform->setPosition(pos); }
    static void _SetLocalPos(host::Transform* transform, host::Vec3 pos) { transform->setLocalPosition(pos); }
    template <class R>
    static void SetPos(R* com, host::Vec3 pos) {
        _SetPos(&com->transform(), pos);
    }
    template <class R>
    static void SetPos(R* com, float x, float y, float z) {
        SetPos(com, host::Vec3{x, y, z});
    }
    template <class R>
    static void SetPos(R* com, float xyz) {
        SetPos(com, host::Vec3{xyz, xyz, xyz});
    }
    template <class R>
    static void SetLocalPos(R* com, host::Vec3 pos) {
        _SetLocalPos(&com->transform(), pos);
    }
    template <class R>
    static void SetLocalPos(R* com, float x, float y, float z) {
        SetLocalPos(com, host::Vec3{x, y, z});
    }
    template <class R>
    static void SetLocalPos(R* com, float xyz) {
        SetLocalPos(com, host::Vec3{xyz, xyz, xyz});
    }
    template <class R>
    static void SetPosOffset(R* com, host::Vec3 offset) {
        auto& t = com->transform();
        t.setPosition(t.position() + offset);
    }
    template <class R>
    static void SetPosOffset(R* com, float x, float y, float z) {
        SetPosOffset(com, host::Vec3{x, y, z});
    }
    template <class R>
    static void SetLocalPosOffset(R* com, host::Vec3 offset) {
        auto& t = com->transform();
        t.setLocalPosition(t.localPosition() + offset);
    }
    template <class R>
    static void SetLocalPosOffset(R* com, float x, float y, float z) {
        SetLocalPosOffset(com, host::Vec3{x, y, z});
    }

    // ---- Scale ----
    static void _SetScale(host::Transform* com, host::Vec3 scale) { com->setLocalScale(scale); }
    template <class R>
    static void SetScale(R* com, host::Vec3 scale) {
        _SetScale(&com->transform(), scale);
    }
    template <class R>
    static void SetScale(R* com, float x, float y, float z) {
        SetScale(com, host::Vec3{x, y, z});
    }
    template <class R>
    static void SetScale(R* com, float xyz) {
        SetScale(com, host::Vec3{xyz, xyz, xyz});
    }
    template <class R>
    static host::Vec3 GetLocalScale(const R* com) {
        return com->transform().localScale();
    }
    // The world ("lossy") scale.
    template <class R>
    static host::Vec3 GetScale(const R* com) {
        return com->transform().lossyScale();
    }

    // ---- UI rectangle ----
    // (0.01, 0.01) when the receiver has no UI rectangle.
    template <class R>
    static host::Vec2 GetRectSize(const R* com) {
        auto* rect = com->transform().asRect();
        return rect ? rect->rect().size() : host::Vec2{0.01f, 0.01f};
    }
    static void _SetRectSize(host::RectTransform* rect, host::Vec2 size) { rect->setSizeDelta(size); }
    template <class R>
    static void SetRectSize(R* com, host::Vec2 size) {
        if (auto* rect = com->transform().asRect()) _SetRectSize(rect, size);
    }
    template <class R>
    static void SetRectSize(R* com, float x, float y) {
        SetRectSize(com, host::Vec2{x, y});
    }
    template <class R>
    static void SetRectSize(R* com, float xy) {
        SetRectSize(com, host::Vec2{xy, xy});
    }
    static void _SetRectAnchoredPos(host::RectTransform* rect, host::Vec2 pos) { rect->setAnchoredPosition(pos); }
    template <class R>
    static void SetRectAnchoredPos(R* com, host::Vec2 pos) {
        if (auto* rect = com->transform().asRect()) _SetRectAnchoredPos(rect, pos);
    }
    // Without a rectangle, the x and y of the local position.
    template <class R>
    static host::Vec2 GetRectAnchoredPos(const R* com) {
        auto& t = com->transform();
        if (auto* rect = t.asRect()) return rect->anchoredPosition();
        host::Vec3 p = t.localPosition();
        return {p.x, p.y};
    }
    // World position of the rectangle's centre; without a rectangle, the world position.
    static host::Vec3 RectLocalPosToPos(const host::Component* com) { return RectCenter(com->transform()); }
    static host::Vec3 RectLocalCenterToPos(const host::SceneObject* com) { return RectCenter(com->transform()); }

    // ---- Images ----
    // Preserves the aspect and makes the rectangle size x size with the current anchors.
    static void FormatSize(host::UIImage* image, float size);
    // Preserves the aspect at maxSize square, or minSize square for a sprite
    // smaller than maxSize both ways (an image without a sprite keeps maxSize).
    static void FormatScaleToSize(host::UIImage* image, float maxSize, float minSize);
    static void SetSize(host::UIImage* image, float rectX, float rectY);

    // ---- Strings ----
    // Empty pieces are dropped; an empty separator gives an empty list.
    static std::vector<std::string> SplitWith(std::string_view str, std::string_view split);
    // Throws host::FormatError for a piece that is not a 32-bit integer.
    static std::vector<std::int32_t> ToListInt(std::string_view str, std::string_view split);
    static bool StrIsInt(std::string_view str);
    // The value when StrIsInt, else 0; throws host::FormatError when the
    // digits do not fit 32 bits.
    static std::int32_t ChangeToInt(std::string_view str);

    // ---- Collections ----
    // A uniformly random element; the element type's default for an empty list.
    template <class T>
    static T Random(const std::vector<T>& variable) {
        if (variable.empty()) return T{};
        return variable[RandomIndex(variable.size())];
    }
    // `getCount` random picks, without repeating an index unless allowed. A
    // list shorter than `getCount` comes back whole, in order.
    template <class T>
    static std::vector<T> RandomCount(const std::vector<T>& variable, int getCount, bool allowRepeat) {
        if (variable.empty()) return variable;
        if (variable.size() < static_cast<std::size_t>(std::max(getCount, 0))) return variable;
        std::vector<std::size_t> pool(variable.size());
        for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = i;
        std::vector<T> picks;
        picks.reserve(static_cast<std::size_t>(std::max(getCount, 0)));
        for (int n = 0; n < getCount && !pool.empty(); ++n) {
            std::size_t at = RandomIndex(pool.size());
            picks.push_back(variable[pool[at]]);
            if (!allowRepeat) pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return picks;
    }
    // False instead of an error when the key is already there.
    template <class Map, class K, class V>
    static bool TryAddValue(Map& variable, K&& key, V&& value) {
        return variable.try_emplace(std::forward<K>(key), std::forward<V>(value)).second;
    }
    template <class Map, class K, class V>
    static bool TryAddOrUpdateValue(Map& variable, K&& key, V&& value) {
        auto it = variable.find(key);
        if (it == variable.end()) return TryAddValue(variable, std::forward<K>(key), std::forward<V>(value));
        it->second = std::forward<V>(value);
        return true;
    }

    // ---- Components ----
    // By registered type name; null when no such type is registered.
    static host::Component* GetOrAddComponent(host::SceneObject* go, std::string_view typeName);
    template <class T>
    static T* GetOrAddComponent(host::SceneObject* go) {
        if (T* existing = go->GetComponent<T>()) return existing;
        return go->AddComponent<T>();
    }
    // The first T on the object or its nearest ancestor, active or not; null up to the root.
    template <class T>
    static T* _SearchUp(host::Transform* self) {
        for (host::Transform* t = self; t; t = t->parent())
            if (T* found = t->sceneObject().GetComponent<T>()) return found;
        return nullptr;
    }
    template <class T>
    static T* SearchUp(host::Component* obj) {
        return _SearchUp<T>(&obj->transform());
    }
    template <class T>
    static T* SearchUp(host::SceneObject* obj) {
        return _SearchUp<T>(&obj->transform());
    }

    // ---- Editor ----
    // The player has no editor to open files in.
    static void OpenFileForEditor(std::string_view) {}

private:
    static host::Vec3 RectCenter(host::Transform& transform);
    static std::size_t RandomIndex(std::size_t count);
};

}  // namespace resident
