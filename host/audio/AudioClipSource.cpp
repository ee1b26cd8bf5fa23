/*
 * Stores the process-wide function that turns a clip path into samples, and forwards requests to
 * it.
 */
#include "host/audio/AudioClipSource.h"

namespace resident::host {

namespace {

AudioClipSource::Resolver& Installed() {
    static AudioClipSource::Resolver resolver;
    return resolver;
}

}  // namespace

void AudioClipSource::SetResolver(Resolver resolver) {
    Installed() = std::move(resolver);
}

AudioBufferPtr AudioClipSource::Resolve(const std::string& path, SceneObject& holder) {
    const Resolver& resolver = Installed();
    // Calling an empty std::function would throw, hence the test.
    return resolver ? resolver(path, holder) : nullptr;
}

}  // namespace resident::host
