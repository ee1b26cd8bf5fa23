#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "downloads/DownloadObject.h"

namespace resident::Game::Downloads {

// What identifies one state of a file on disk without reading it: a change of
// its bytes moves the change time, which no caller can set back.
struct FileFingerprint {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    static FileFingerprint Of(const struct stat& info);
    bool operator==(const FileFingerprint&) const = default;
};

// The digest of a file's first Length() bytes, fed as they arrive, whose
// running state can be saved beside a partial file and taken up again after
// a restart, so that a resumed file is never read back to be checked. The
// bundle header is kept aside rather than hashed, because the digest covers
// the payload only.
class PartDigest {
public:
    explicit PartDigest(const DownloadObject& object);

    // Bytes fed so far, header included.
    std::int64_t Length() const { return length_; }
    void Update(std::span<const std::uint8_t> bytes);
    // Whether the bytes fed are exactly the object (length, header, digest).
    bool Matches(const DownloadObject& object) const;
    bool IsFor(const DownloadObject& object) const {
        return sha256_ == object.Sha256 && bundleHeader_ == object.BundleHeader;
    }

    // The saved form: the running state and the fingerprint of the file it
    // describes. Parse answers nothing for a record of another object, of
    // another build, or one that was cut short or altered.
    std::string Serialize(const DownloadObject& object, const FileFingerprint& file) const;
    static std::optional<PartDigest> Parse(const DownloadObject& object, std::string_view record,
                                           const FileFingerprint& file);

private:
    // Room for the larger of the two running states (SHA-256's).
    static constexpr std::size_t kStateBytes = 112;

    std::string FinalHex() const;

    bool sha256_;
    bool bundleHeader_;
    std::int64_t length_ = 0;
    std::array<std::uint8_t, DownloadObject::kHeaderSize> header_{};
    alignas(8) std::array<std::uint8_t, kStateBytes> state_{};
};

}  // namespace resident::Game::Downloads
