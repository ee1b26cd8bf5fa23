#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/object/Object.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"

namespace resident {

namespace host {
class UIImage;
class RawImage;
class SpriteRenderer;
}  // namespace host

// Puts sprites loaded by name on images and sprite renderers. The latest
// request for an image wins: a slower earlier load never overwrites it.
class ResMgrExtension {
public:
    static void SetSprite(host::UIImage* image, const std::string& spName,
                          std::function<void(host::UIImage*)> onFinished = {});
    static void SetSprite(host::SpriteRenderer* image, const std::string& spName,
                          std::function<void(host::SpriteRenderer*)> onFinished = {});
    static void SetEmpty(host::UIImage* image);
    static void SetEmpty(host::SpriteRenderer* image);
    static void SetEmpty(host::RawImage* image);
    static std::optional<std::string> GetCurrentSpriteName(host::UIImage* image);
    // Drops destroyed images from the latest-request table; returns how many.
    static std::int32_t CleanSpriteDic();

    static std::size_t trackedImageCount() { return _curImageDic->size(); }

private:
    struct ImageKey {
        host::Ref<host::UIImage> image;
        bool operator<(const ImageKey& o) const { return image.life() < o.image.life(); }
    };
    // The latest request of every image, kept by the running engine.
    struct State final : host::EngineService {
        explicit State(host::Engine&) {}
        std::map<ImageKey, std::string> _curImageDic;
    };
    static inline host::ServiceSlot<State, &State::_curImageDic> _curImageDic;
};

}  // namespace resident
