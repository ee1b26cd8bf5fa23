#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace resident::host {

// Decoded sound: interleaved float samples in [-1, 1] at the clip's own rate.
// Shared read-only between the clip asset that decoded it and every voice
// playing it, so a sound that is still fading out keeps its samples even
// after its asset was unloaded.
struct AudioBuffer {
    std::string name;
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples;

    std::int64_t frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
    double length() const { return frequency > 0 ? static_cast<double>(frames()) / frequency : 0.0; }
};

using AudioBufferPtr = std::shared_ptr<const AudioBuffer>;

}  // namespace resident::host
