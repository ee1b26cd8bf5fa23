#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "host/graphics/Sprite.h"
#include "host/graphics/Texture2D.h"
#include "host/scene/Engine.h"

namespace resident::host {

// PNG files of the application folder that images show, read once per engine.
class UITextureCache final : public EngineService {
public:
    explicit UITextureCache(Engine&) {}
    static UITextureCache& Current();

    // The whole file as a sprite with those sliced borders; null (warned once) when it cannot be read.
    Sprite* SpriteFromFile(const std::string& file, Vec4 border);

private:
    struct Entry {
        std::unique_ptr<Texture2D> texture;
        std::map<std::tuple<float, float, float, float>, std::unique_ptr<Sprite>> sprites;
    };
    std::map<std::string, Entry, std::less<>> files_;
};

}  // namespace resident::host
