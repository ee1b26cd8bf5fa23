#include "downloads/DownloadObject.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/Errors.h"
#include "host/crypto/Hasher.h"
#include "host/text/Strings.h"

namespace resident::Game::Downloads {
namespace {

namespace fs = std::filesystem;

std::int64_t CheckedSize(std::int64_t size) {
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
    std::string key = keyPath + "\n" + std::to_string(size) + "\n" + digest + "\n" + (bundleHeader ? "True" : "False");
    fs::path folder = fs::path(path).parent_path() / ".download-resume";
    return (folder / (host::crypto::Sha256Hex(key) + ".part")).string();
}

std::int64_t ReadInt64LittleEndian(const std::array<char, 8>& bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int64_t>(value);
}

}  // namespace

DownloadObject::DownloadObject(std::string_view path, std::int64_t size, std::string_view digest, bool sha256,
                               bool bundleHeader)
    : Path(AbsolutePath(path)),
      Size(CheckedSize(size)),
      Digest(CheckedDigest(digest, sha256)),
      Sha256(sha256),
      BundleHeader(bundleHeader),
      PartPath(PartPathOf(Path, Size, Digest, BundleHeader)) {}

std::string DownloadObject::Hex(std::span<const std::uint8_t> bytes) {
    return host::crypto::ToHex(bytes);
}

bool DownloadObject::Verify(std::string_view path) const {
    std::error_code ec;
    const fs::path file(path);
    if (!fs::is_regular_file(file, ec)) return false;
    auto length = fs::file_size(file, ec);
    if (ec || static_cast<std::int64_t>(length) != Size) return false;

    std::ifstream in(file, std::ios::binary);
    if (!in) throw host::IoError("cannot open " + file.string() + ": " + std::strerror(errno));

    if (BundleHeader) {
        char digestLength = 0;
        std::array<char, kHeaderDigestLength> digest{};
        std::array<char, 8> total{};
        if (!in.get(digestLength) || static_cast<std::uint8_t>(digestLength) != kHeaderDigestLength) return false;
        if (!in.read(digest.data(), digest.size())) return false;
        if (std::string_view(digest.data(), digest.size()) != Digest) return false;
        if (!in.read(total.data(), total.size()) || ReadInt64LittleEndian(total) != Size) return false;
    }

    host::crypto::Hasher hasher(Sha256 ? host::crypto::HashAlgorithm::Sha256 : host::crypto::HashAlgorithm::Md5);
    std::array<char, 64 * 1024> buffer{};
    while (in) {
        in.read(buffer.data(), buffer.size());
        auto got = in.gcount();
        if (got > 0) hasher.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    if (in.bad()) return false;
    return hasher.FinalHex() == Digest;
}

}  // namespace resident::Game::Downloads
