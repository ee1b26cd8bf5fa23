/*
 * Passes atlas requests and announcements on to subscribed handlers, synchronously and in the
 * order they subscribed. It stores handlers but no atlases.
 */
#include "host/graphics/SpriteAtlasService.h"

#include <algorithm>

namespace resident::host {

SpriteAtlasService::Subscription SpriteAtlasService::OnAtlasRequested(RequestHandler handler) {
    requested_.push_back({next_, std::move(handler)});
    return next_++;
}

SpriteAtlasService::Subscription SpriteAtlasService::OnAtlasRegistered(RegisteredHandler handler) {
    registered_.push_back({next_, std::move(handler)});
    return next_++;
}

// Both lists draw ids from one counter, so an id matches at most one entry; an unknown id changes
// nothing.
void SpriteAtlasService::Unsubscribe(Subscription id) {
    std::erase_if(requested_, [id](const auto& e) { return e.id == id; });
    std::erase_if(registered_, [id](const auto& e) { return e.id == id; });
}

bool SpriteAtlasService::RequestAtlas(const std::string& name, Deliver deliver) {
    // Handlers may unsubscribe while we call them.
    const auto handlers = requested_;
    for (const auto& entry : handlers) entry.handler(name, deliver);
    // True means that someone was asked, not that the atlas was delivered. Each handler gets its
    // own copy of the callback.
    return !handlers.empty();
}

void SpriteAtlasService::RegisterAtlas(SpriteAtlas* atlas) {
    const auto handlers = registered_;
    for (const auto& entry : handlers) entry.handler(atlas);
}

void SpriteAtlasService::UnloadAtlas(SpriteAtlas*) {
    ++unloads_;
}

}  // namespace resident::host
