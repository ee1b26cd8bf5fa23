#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/audio/AudioBuffer.h"
#include "host/scene/Component.h"

namespace resident::host {

class AudioController;

// One playable sound of an audio controller, on a child object of the
// controller's root: its identifier, the clips it picks from, the category
// whose volume it follows, its own volume and whether it loops.
//
// Template fields: "identifier" (empty: the object's name), "clips" (asset
// paths of the clips; resolved when the controller wakes), "category"
// (default "SFX"), "volume" (default 1), "loop".
class AudioItem final : public Component {
public:
    std::string identifier;
    std::vector<std::string> clips;
    std::string category = "SFX";
    float volume = 1;
    bool loop = false;

    const std::string& Identifier() const { return identifier.empty() ? sceneObject().name() : identifier; }
    // Clips given by code instead of by asset path.
    void SetBuffers(std::vector<AudioBufferPtr> buffers) { buffers_ = std::move(buffers); }
    const std::vector<AudioBufferPtr>& buffers() const { return buffers_; }
    // Loads the clips named in `clips` (when none were given by code); `holder`
    // keeps them loaded. Clips that cannot be had are logged and left out.
    void ResolveClips(SceneObject& holder);
    // The clip to play next: with several, a different one each time; null when there is none.
    AudioBufferPtr PickClip();

    AudioController* controller() const { return controller_.get(); }
    // Also true while that controller is being torn down.
    bool BelongsTo(const AudioController* controller) const;

private:
    friend class AudioController;
    std::vector<AudioBufferPtr> buffers_;
    std::size_t last_ = SIZE_MAX;
    std::uint32_t seed_ = 0x9E3779B9u;
    Ref<AudioController> controller_;
};

}  // namespace resident::host
