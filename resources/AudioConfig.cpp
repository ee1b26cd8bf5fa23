/*
 * Registers the config's two fields with the host's type registry and resolves its audio clip on
 * first use, keeping the result until the path changes.
 */
#include "resources/AudioConfig.h"

#include "host/audio/AudioClipSource.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"

namespace resident {

void AudioConfig::RegisterType() {
    host::TypeRegistry::Register<AudioConfig>("AudioConfig")
        .Field("Clip", &AudioConfig::Clip)
        .Field("Volumn", &AudioConfig::Volumn);
}

host::AudioBufferPtr AudioConfig::clip() {
    if (Clip.empty()) return nullptr;
    // A null result isn't kept as loaded, so the next call resolves again.
    if (!loaded_ || loadedPath_ != Clip) {
        loaded_ = host::AudioClipSource::Resolve(Clip, sceneObject());
        loadedPath_ = Clip;
    }
    return loaded_;
}

}  // namespace resident
