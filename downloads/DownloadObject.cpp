/*
 * Describes an expected download and checks a file on disk against it. The constructor validates
 * and normalises its arguments, then derives the partial-file path and the root from the results.
 * Verify goes from cheap to costly: folder, length, optional header, then a hash of the remaining
 * bytes. Its reads go through a descriptor that BeneathFolder opened.
 */
#include "downloads/DownloadObject.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "downloads/BeneathFolder.h"
#include "host/Errors.h"
#include "host/crypto/Hasher.h"
#include "host/text/Strings.h"

namespace resident::Game::Downloads {
namespace {

namespace fs = std::filesystem;

std::int64_t CheckedSize(std::int64_t size) {
    // An empty download is refused too, not just a negative length.
    if (size <= 0)
        throw host::ArgumentError("Specified argument was out of the range of valid values. (Parameter 'size')");
    return size;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string CheckedDigest(std::string_view digest, bool sha256) {
    if (digest.size() != (sha256 ? 64u : 32u)) throw host::ArgumentError("下载对象缺少内容摘要");
    for (char c : digest)
        if (!IsHexDigit(c)) throw host::ArgumentError("下载摘要格式错误");
    // One case for both spellings keeps the part name the same and lets Verify compare digests as
    // plain strings.
    return host::ToLowerInvariant(digest);
}

std::string AbsolutePath(std::string_view path) {
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

std::string PartPathOf(const std::string& path, std::int64_t size, const std::string& digest, bool bundleHeader) {
    // Paths compare without case where the separator is the backslash, so the
    // key must not depend on how a caller spelled the path there.
    std::string keyPath = path;
    if constexpr (fs::path::preferred_separator == '\\') keyPath = host::ToUpperInvariant(path);
    // The line breaks keep the fields apart, so neighbouring numbers and digests cannot run
    // together into the same key.
    std::string key = keyPath + "\n" + std::to_string(size) + "\n" + digest + "\n" + (bundleHeader ? "True" : "False");
    fs::path folder = fs::path(path).parent_path() / ".download-resume";
    // Hashing gives a file name of fixed length without separators, however long the path is.
    return (folder / (host::crypto::Sha256Hex(key) + ".part")).string();
}

std::string RootOf(std::string_view root, const std::string& path) {
    if (root.empty()) return fs::path(path).parent_path().string();
    std::string absolute = AbsolutePath(root);
    // A comparison by whole names: with root "/d/cache", the path "/d/cachex/a" starts with ".."
    // and is refused.
    const auto relative = fs::path(path).lexically_relative(absolute);
    if (relative.empty() || *relative.begin() == "..")
        throw host::ArgumentError("download path " + path + " is not below " + absolute);
    return absolute;
}

// Reads exactly `count` bytes unless the file ends first.
bool ReadExactly(int fd, char* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, into + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // The end of the file and a read error both answer false; the caller treats either as a
        // mismatch.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t ReadInt64LittleEndian(const std::array<char, 8>& bytes) {
    std::uint64_t value = 0;
    // Goes from the last byte to the first, so the first ends up lowest: bytes 0, 1 and six zeros
    // give 256. Shifting an unsigned value avoids signed overflow.
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int64_t>(value);
}

}  // namespace

// Members are initialised in the order the class declares them. PartPath and Root read the
// finished Path, Size, Digest and BundleHeader, so they must stay declared after those.
DownloadObject::DownloadObject(std::string_view path, std::int64_t size, std::string_view digest, bool sha256,
                               bool bundleHeader, std::string_view root)
    : Path(AbsolutePath(path)),
      Size(CheckedSize(size)),
      Digest(CheckedDigest(digest, sha256)),
      Sha256(sha256),
      BundleHeader(bundleHeader),
      PartPath(PartPathOf(Path, Size, Digest, BundleHeader)),
      Root(RootOf(root, Path)) {}

std::string DownloadObject::Hex(std::span<const std::uint8_t> bytes) {
    return host::crypto::ToHex(bytes);
}

bool DownloadObject::Verify(std::string_view path) const {
    const fs::path file = fs::absolute(fs::path(path)).lexically_normal();
    std::error_code ec;
    // A file the caller names outside Root is checked below its own folder.
    const auto inside = file.lexically_relative(Root);
    const bool belowRoot = !inside.empty() && *inside.begin() != "..";
    const fs::path root = belowRoot ? fs::path(Root) : file.parent_path();
    // The root is checked first because BeneathFolder would create a missing one, and a check
    // should not leave folders behind. symlink_status does not follow a link, so a link to a
    // folder goes on to SizeOf, which refuses it.
    if (!fs::is_directory(root, ec) || fs::is_directory(fs::symlink_status(file, ec))) return false;
    const BeneathFolder folder(root);
    const fs::path relative = belowRoot ? inside : file.filename();
    auto size = folder.SizeOf(relative);
    // A wrong length settles the answer without reading the content.
    if (!size || *size != Size) return false;
    auto handle = folder.OpenExisting(relative);
    // The file can disappear between the size check and this open.
    if (!handle) return false;
    const int fd = handle->get();

    if (BundleHeader) {
        // One length byte, 32 digest characters and an 8-byte total make 41 bytes.
        std::array<char, 1 + kHeaderDigestLength + 8> header{};
        if (!ReadExactly(fd, header.data(), header.size())) return false;
        if (static_cast<std::uint8_t>(header[0]) != kHeaderDigestLength) return false;
        if (std::string_view(header.data() + 1, kHeaderDigestLength) != Digest) return false;
        std::array<char, 8> total{};
        std::copy(header.end() - 8, header.end(), total.begin());
        // The stored total counts the whole file, header included, since the file's own length was
        // compared with the same Size.
        if (ReadInt64LittleEndian(total) != Size) return false;
    }

    // Reading continues at the descriptor's position: with a header the hash covers the bytes
    // after the first 41, without one the whole file.
    host::crypto::Hasher hasher(Sha256 ? host::crypto::HashAlgorithm::Sha256 : host::crypto::HashAlgorithm::Md5);
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        hasher.Update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    return hasher.FinalHex() == Digest;
}

}  // namespace resident::Game::Downloads
