/*
 * Computes MD5 or SHA-256 digests over OpenSSL, either step by step or in one call for memory and
 * files. A Hasher is ready once constructed: Update adds bytes, and Final returns the digest and
 * restarts the context, so one object can hash several inputs in turn. The one-call helpers all
 * run through a Hasher of their own.
 */
#include "host/crypto/Hasher.h"

#include <openssl/evp.h>

#include <fstream>
#include <vector>

#include "host/Errors.h"

namespace resident::host::crypto {
namespace {

const EVP_MD* Digest(HashAlgorithm algorithm) {
    // Every value other than Md5 selects SHA-256, so a new algorithm needs its own case here.
    return algorithm == HashAlgorithm::Md5 ? EVP_md5() : EVP_sha256();
}

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

struct Hasher::Context {
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> evp;
};

Hasher::Hasher(HashAlgorithm algorithm) : algorithm_(algorithm), context_(std::make_unique<Context>()) {
    context_->evp.reset(EVP_MD_CTX_new());
    if (!context_->evp) throw Error("EVP_MD_CTX_new failed");
    Reset();
}

Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::Reset() {
    // Also discards whatever was added since the last start, so it can abandon a half-hashed
    // input.
    if (EVP_DigestInit_ex(context_->evp.get(), Digest(algorithm_), nullptr) != 1) {
        throw Error("EVP_DigestInit_ex failed");
    }
}

Hasher& Hasher::Update(ByteSpan bytes) {
    // An empty span may carry a null pointer and cannot change the digest, so OpenSSL is not
    // called for it.
    if (!bytes.empty() && EVP_DigestUpdate(context_->evp.get(), bytes.data(), bytes.size()) != 1) {
        throw Error("EVP_DigestUpdate failed");
    }
    return *this;
}

ByteVector Hasher::Final() {
    ByteVector digest(static_cast<std::size_t>(EVP_MD_get_size(Digest(algorithm_))));
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->evp.get(), digest.data(), &length) != 1) {
        throw Error("EVP_DigestFinal_ex failed");
    }
    digest.resize(length);
    // OpenSSL allows no further updates after finalising until the context is initialised again.
    Reset();
    return digest;
}

std::string Md5Hex(ByteSpan bytes) {
    return Md5Hasher().Update(bytes).FinalHex();
}
std::string Md5Hex(std::string_view text) {
    return Md5Hex(AsBytes(text));
}
std::string Sha256Hex(ByteSpan bytes) {
    return Sha256Hasher().Update(bytes).FinalHex();
}
std::string Sha256Hex(std::string_view text) {
    return Sha256Hex(AsBytes(text));
}

std::string HashFileHex(const std::filesystem::path& path, HashAlgorithm algorithm) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw IoError("Cannot open file for hashing: " + path.string());
    Hasher hasher(algorithm);
    std::vector<char> chunk(std::size_t{64} * 1024);
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = static_cast<std::size_t>(file.gcount());
        // The last read usually comes up short and sets the fail bit, yet its bytes still count,
        // so gcount is used: 150,000 bytes arrive as 65,536, 65,536 and 18,928. An empty file adds
        // nothing and gives the digest of empty input.
        hasher.Update(AsBytes(std::string_view(chunk.data(), count)));
    }
    // Reaching the end also sets the fail bit, so only bad() marks a real read error.
    if (file.bad()) throw IoError("Read failed while hashing: " + path.string());
    return hasher.FinalHex();
}

}  // namespace resident::host::crypto
