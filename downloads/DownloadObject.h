#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace resident::Game::Downloads {

// What a finished download must look like: its place, exact length and
// digest, and whether it starts with the 41-byte bundle header. The partial
// data of an object lives at PartPath, which is keyed by path, size, digest
// and header flag, so changing any of them starts over instead of resuming.
// Every file of the object is opened below Root without following a link
// (BeneathFolder); Root defaults to the folder of Path and must hold Path.
class DownloadObject {
public:
    DownloadObject(std::string_view path, std::int64_t size, std::string_view digest, bool sha256, bool bundleHeader,
                   std::string_view root = {});

    // Absolute.
    const std::string Path;
    const std::int64_t Size;
    // Lower-case hexadecimal: 32 characters for MD5, 64 for SHA-256.
    const std::string Digest;
    const bool Sha256;
    const bool BundleHeader;
    // <directory of Path>/.download-resume/<key>.part
    const std::string PartPath;
    // Absolute; the folder nothing of this object may leave.
    const std::string Root;

    // Whether the file at `path` is exactly this object. Missing, wrong-sized,
    // mismatching and too-short files answer false; a file that exists but
    // cannot be opened, or a link in its place below Root, throws host::IoError.
    bool Verify(std::string_view path) const;

    static std::string Hex(std::span<const std::uint8_t> bytes);

    static constexpr std::uint8_t kHeaderDigestLength = 32;
    static constexpr std::int64_t kHeaderSize = 41;
};

}  // namespace resident::Game::Downloads
