#pragma once

#include <functional>
#include <string>

#include "host/audio/AudioBuffer.h"

namespace resident::host {

class SceneObject;

// How audio items find the clips their templates name by asset path. The
// asset package installs the resolver when the library loads: it loads the
// clip, keeps it loaded while `holder` exists and hands out its samples.
// Process-wide, like the asset loaders it stands for.
class AudioClipSource {
public:
    using Resolver = std::function<AudioBufferPtr(const std::string& path, SceneObject& holder)>;

    static void SetResolver(Resolver resolver);
    // Null when no resolver is installed or the clip cannot be had.
    static AudioBufferPtr Resolve(const std::string& path, SceneObject& holder);
};

}  // namespace resident::host
