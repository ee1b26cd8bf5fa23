#pragma once

#include <string>

#include "host/audio/AudioBuffer.h"
#include "host/scene/Component.h"

namespace resident {

// Sound settings that content objects carry for the game logic: a clip and
// its volume. The clip is named by asset path in templates ("Clip") and
// loaded on first use, tied to this object.
class AudioConfig : public host::Component {
public:
    // Registers "AudioConfig" with the fields "Clip" and "Volumn".
    static void RegisterType();

    std::string Clip;
    float Volumn = 1;

    // The clip's samples, or null when it cannot be had.
    host::AudioBufferPtr clip();

private:
    host::AudioBufferPtr loaded_;
    std::string loadedPath_;
};

}  // namespace resident
