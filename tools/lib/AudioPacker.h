#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/crypto/Bytes.h"

namespace resident::crates::pack {

// The audio side of packing. An audio bundle is an object template whose
// root carries an "AudioController"; its "AudioItem" children name the
// clips (asset paths of .wav or .ogg files) they play. The audio list maps
// every item's identifier to its bundle's asset name.
class AudioPacker {
public:
    static constexpr const char* kAudioListPath = "Assets/zPak/AudioInfo.json";

    struct Source {
        std::string path;  // full asset path
        std::string type;  // asset type ("audio", "template", ...)
        host::crypto::ByteSpan data;
    };

    // Decodes every audio clip once; throws host::InvalidDataError naming the
    // first one that does not decode.
    static void CheckClips(const std::vector<Source>& assets);
    // The audio list to add, or nothing when the source tree brings its own
    // (which must then be a JSON object of identifiers to asset names).
    // Throws host::InvalidDataError for a list that is not valid JSON, an item
    // whose clip is not an audio clip of the content, or an identifier that
    // two bundles define.
    static std::optional<std::string> AudioList(const std::vector<Source>& assets);
};

}  // namespace resident::crates::pack
