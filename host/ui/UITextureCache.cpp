/*
 * Hands out sprites for packaged image files, keeping one texture per file name and one sprite per
 * distinct border, so repeated requests share both.
 */
#include "host/ui/UITextureCache.h"

#include "host/app/Application.h"
#include "host/crypto/Bytes.h"
#include "host/log/Log.h"

namespace resident::host {

UITextureCache& UITextureCache::Current() {
    return Engine::Current().Service<UITextureCache>();
}

Sprite* UITextureCache::SpriteFromFile(const std::string& file, Vec4 border) {
    // A failed load keeps its entry with no texture, so later calls return null without reading
    // the file again.
    auto [it, added] = files_.try_emplace(file);
    Entry& entry = it->second;
    if (added) {
        auto bytes = Application::ReadPackagedFile(file);
        if (bytes) entry.texture = Texture2D::FromPng(crypto::AsBytes(*bytes), file);
        if (!entry.texture) Log::Warning("[UI] cannot read the image " + file);
    }
    if (!entry.texture) return nullptr;
    auto key = std::make_tuple(border.x, border.y, border.z, border.w);
    auto& sprite = entry.sprites[key];
    if (!sprite) {
        auto w = static_cast<float>(entry.texture->width()), h = static_cast<float>(entry.texture->height());
        // The sprite points at the entry's texture without owning it.
        sprite = std::make_unique<Sprite>(file, entry.texture.get(), SpriteRect{0, 0, w, h});
        sprite->setBorder(border);
    }
    return sprite.get();
}

}  // namespace resident::host
