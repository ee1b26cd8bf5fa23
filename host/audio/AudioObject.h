#pragma once

#include <string>

#include "host/audio/Mixer.h"
#include "host/scene/Component.h"

namespace resident::host {

// A sound being played: a scene object carrying one mixer voice. It can be
// moved under another object (it then lives and dies with that object), and
// it destroys itself once its voice has finished. Disabling it (or an
// ancestor) silences it for good, as a stopped source would be.
class AudioObject final : public Component {
public:
    // The identifier of the item it plays.
    const std::string& itemName() const { return itemName_; }
    const std::string& category() const { return category_; }
    bool isMusic() const { return music_; }
    Mixer::VoiceId voice() const { return voice_; }

    // Playing and not on its way out.
    bool IsPlaying() const;
    // Fades out over `fadeOut` seconds (0: at once); the object goes when the voice ends.
    void Stop(float fadeOut = 0);
    void SetVolume(float volume);

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioPackage;
    void Begin(Mixer::VoiceId voice, std::string itemName, std::string category, bool music);
    void Silence();

    Mixer::VoiceId voice_ = 0;
    std::string itemName_;
    std::string category_;
    bool music_ = false;
};

}  // namespace resident::host
