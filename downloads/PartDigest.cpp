/*
 * Keeps a running SHA-256 or MD5 over a file's bytes as they arrive, and turns that state into a
 * record that can be loaded later. Update sets leading bundle header bytes aside and hashes the
 * rest, and Matches compares length, header and finished digest with the object. Serialize and
 * Parse mirror each other: the same fields in the same order, closed by a checksum that also
 * covers the object's identity. The OpenSSL context lives as raw bytes in state_, so copying the
 * array copies the hash in progress.
 */
#include "downloads/PartDigest.h"

// The one-call EVP interface cannot hand out its running state; the
// algorithm-level contexts are plain structures that can be saved.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

#include "host/crypto/Hasher.h"

namespace resident::Game::Downloads {
namespace {

// The contexts are used in place inside the 112-byte, 8-aligned state_, so a larger structure has
// to stop the build here instead of running past the array.
static_assert(sizeof(MD5_CTX) <= 112 && sizeof(SHA256_CTX) <= 112);
static_assert(alignof(MD5_CTX) <= 8 && alignof(SHA256_CTX) <= 8);

constexpr std::string_view kMagic = "RDPD1";

void Put(std::string& out, std::uint64_t value) {
    // Lowest byte first, whatever the machine's order: 258 is written as 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads back what Put wrote and moves the view past it; with fewer than 8 bytes left, both
// arguments stay untouched.
bool Take(std::string_view& in, std::uint64_t& value) {
    if (in.size() < 8) return false;
    value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(in[static_cast<std::size_t>(i)]);
    in.remove_prefix(8);
    return true;
}

std::int64_t Nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What a saved record belongs to: the object and the layout of this build's
// contexts, so a record never feeds a state of another shape.
std::string Identity(const DownloadObject& object) {
    // This text is only hashed into the record's checksum, never stored, so Parse has to be given
    // the same object to arrive at the same checksum.
    return object.PartPath + "\n" + object.Digest + "\n" + std::to_string(object.Size) + "\n" +
           (object.Sha256 ? "sha256 " + std::to_string(sizeof(SHA256_CTX)) : "md5 " + std::to_string(sizeof(MD5_CTX)));
}

}  // namespace

FileFingerprint FileFingerprint::Of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

PartDigest::PartDigest(const DownloadObject& object) : sha256_(object.Sha256), bundleHeader_(object.BundleHeader) {
    if (sha256_)
        SHA256_Init(reinterpret_cast<SHA256_CTX*>(state_.data()));
    else
        MD5_Init(reinterpret_cast<MD5_CTX*>(state_.data()));
}

void PartDigest::Update(std::span<const std::uint8_t> bytes) {
    // The header may arrive split over several calls. With 10 header bytes still missing, a
    // 25-byte piece gives 10 to header_ and 15 to the hash; length_ counts all 25.
    if (bundleHeader_ && length_ < DownloadObject::kHeaderSize) {
        const auto taken =
            std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(DownloadObject::kHeaderSize - length_));
        std::copy_n(bytes.begin(), taken, header_.begin() + length_);
        length_ += static_cast<std::int64_t>(taken);
        bytes = bytes.subspan(taken);
    }
    if (bytes.empty()) return;
    if (sha256_)
        SHA256_Update(reinterpret_cast<SHA256_CTX*>(state_.data()), bytes.data(), bytes.size());
    else
        MD5_Update(reinterpret_cast<MD5_CTX*>(state_.data()), bytes.data(), bytes.size());
    length_ += static_cast<std::int64_t>(bytes.size());
}

std::string PartDigest::FinalHex() const {
    // Finishing consumes a context, so a copy is finished.
    auto copy = state_;
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
    if (sha256_) {
        SHA256_Final(digest.data(), reinterpret_cast<SHA256_CTX*>(copy.data()));
        return host::crypto::ToHex(digest);
    }
    MD5_Final(digest.data(), reinterpret_cast<MD5_CTX*>(copy.data()));
    // MD5 fills only the first 16 of the 32 bytes, so the zero tail must stay out of the text.
    return host::crypto::ToHex(std::span(digest).first(MD5_DIGEST_LENGTH));
}

bool PartDigest::Matches(const DownloadObject& object) const {
    // Length and kind are compared first, so an incomplete file is turned down without finishing a
    // hash.
    if (length_ != object.Size || sha256_ != object.Sha256 || bundleHeader_ != object.BundleHeader) return false;
    if (bundleHeader_) {
        if (header_[0] != DownloadObject::kHeaderDigestLength) return false;
        const std::string_view text(reinterpret_cast<const char*>(header_.data()) + 1,
                                    DownloadObject::kHeaderDigestLength);
        if (text != object.Digest) return false;
        std::uint64_t total = 0;
        // The size sits lowest byte first from byte 33, so the loop starts at the top byte: 0, 1
        // and six zeros give 256.
        for (int i = 7; i >= 0; --i) total = (total << 8) | header_[static_cast<std::size_t>(33 + i)];
        if (static_cast<std::int64_t>(total) != object.Size) return false;
    }
    return FinalHex() == object.Digest;
}

std::string PartDigest::Serialize(const DownloadObject& object, const FileFingerprint& file) const {
    std::string body;
    Put(body, file.device);
    Put(body, file.inode);
    Put(body, static_cast<std::uint64_t>(file.size));
    Put(body, static_cast<std::uint64_t>(file.modifiedNs));
    Put(body, static_cast<std::uint64_t>(file.changedNs));
    Put(body, static_cast<std::uint64_t>(length_));
    body.append(reinterpret_cast<const char*>(header_.data()), header_.size());
    body.append(reinterpret_cast<const char*>(state_.data()), state_.size());
    return std::string(kMagic) + body + host::crypto::Sha256Hex(Identity(object) + body);
}

std::optional<PartDigest> PartDigest::Parse(const DownloadObject& object, std::string_view record,
                                            const FileFingerprint& file) {
    constexpr std::size_t kBody = 6 * 8 + DownloadObject::kHeaderSize + kStateBytes;
    // The exact size check keeps the later slices and copies within the record; 64 is the length
    // of a SHA-256 in hex.
    if (record.size() != kMagic.size() + kBody + 64 || !record.starts_with(kMagic)) return std::nullopt;
    std::string_view body = record.substr(kMagic.size(), kBody);
    if (host::crypto::Sha256Hex(Identity(object) + std::string(body)) != record.substr(kMagic.size() + kBody))
        return std::nullopt;
    FileFingerprint saved;
    std::uint64_t size = 0, modified = 0, changed = 0, length = 0;
    if (!Take(body, saved.device) || !Take(body, saved.inode) || !Take(body, size) || !Take(body, modified) ||
        !Take(body, changed) || !Take(body, length))
        return std::nullopt;
    saved.size = static_cast<std::int64_t>(size);
    saved.modifiedNs = static_cast<std::int64_t>(modified);
    saved.changedNs = static_cast<std::int64_t>(changed);
    // The state must cover the whole file as it is now. If bytes were added after the save, the
    // hash would lack them, so the record is refused.
    if (!(saved == file) || static_cast<std::int64_t>(length) != file.size) return std::nullopt;
    PartDigest digest(object);
    digest.length_ = static_cast<std::int64_t>(length);
    // The six numbers are consumed by now, so body holds exactly the header followed by the state,
    // which replaces the fresh one set up by the constructor.
    std::memcpy(digest.header_.data(), body.data(), digest.header_.size());
    std::memcpy(digest.state_.data(), body.data() + digest.header_.size(), digest.state_.size());
    return digest;
}

}  // namespace resident::Game::Downloads
