#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/crypto/Bytes.h"

namespace resident::host::crypto {

enum class HashAlgorithm { Md5, Sha256 };

// Incremental digest over OpenSSL's EVP interface. Final() returns the digest
// and resets the hasher, so one instance can hash many inputs in turn.
class Hasher {
public:
    explicit Hasher(HashAlgorithm algorithm);
    ~Hasher();
    Hasher(Hasher&&) noexcept;
    Hasher& operator=(Hasher&&) noexcept;
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    Hasher& Update(ByteSpan bytes);
    Hasher& Update(std::string_view text) { return Update(AsBytes(text)); }
    ByteVector Final();
    std::string FinalHex() { return ToHex(Final()); }
    void Reset();

    HashAlgorithm algorithm() const { return algorithm_; }

private:
    struct Context;
    HashAlgorithm algorithm_;
    std::unique_ptr<Context> context_;
};

class Md5Hasher : public Hasher {
public:
    Md5Hasher() : Hasher(HashAlgorithm::Md5) {}
};

class Sha256Hasher : public Hasher {
public:
    Sha256Hasher() : Hasher(HashAlgorithm::Sha256) {}
};

// One-shot digests as lower-case hex.
std::string Md5Hex(ByteSpan bytes);
std::string Md5Hex(std::string_view text);
std::string Sha256Hex(ByteSpan bytes);
std::string Sha256Hex(std::string_view text);

// Streams the file in chunks, so large bundles never sit in memory whole.
// Throws host::IoError when the file cannot be opened or read.
std::string HashFileHex(const std::filesystem::path& path, HashAlgorithm algorithm);
inline std::string Md5FileHex(const std::filesystem::path& path) {
    return HashFileHex(path, HashAlgorithm::Md5);
}
inline std::string Sha256FileHex(const std::filesystem::path& path) {
    return HashFileHex(path, HashAlgorithm::Sha256);
}

}  // namespace resident::host::crypto
