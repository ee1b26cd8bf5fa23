#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/scene/Engine.h"

namespace resident::host {

class SpriteAtlas;

// Late binding of sprite atlases: content that uses an atlas which is not
// loaded asks for it by name and gets it through a callback from whoever
// listens (the game's sprite manager). Atlases that become known are
// announced to listeners as well.
class SpriteAtlasService final : public EngineService {
public:
    using Deliver = std::function<void(SpriteAtlas*)>;
    using RequestHandler = std::function<void(const std::string& name, Deliver deliver)>;
    using RegisteredHandler = std::function<void(SpriteAtlas* atlas)>;
    using Subscription = std::uint64_t;

    explicit SpriteAtlasService(Engine&) {}
    static SpriteAtlasService& Current() { return Engine::Current().Service<SpriteAtlasService>(); }

    Subscription OnAtlasRequested(RequestHandler handler);
    Subscription OnAtlasRegistered(RegisteredHandler handler);
    void Unsubscribe(Subscription id);

    // Asks the listeners for the atlas; returns false when nobody listens.
    bool RequestAtlas(const std::string& name, Deliver deliver);
    void RegisterAtlas(SpriteAtlas* atlas);
    // Drops the service's knowledge of an atlas that is about to go away.
    void UnloadAtlas(SpriteAtlas* atlas);
    std::size_t unloadCount() const { return unloads_; }

private:
    template <class Handler>
    struct Entry {
        Subscription id;
        Handler handler;
    };
    std::vector<Entry<RequestHandler>> requested_;
    std::vector<Entry<RegisteredHandler>> registered_;
    Subscription next_ = 1;
    std::size_t unloads_ = 0;
};

}  // namespace resident::host
