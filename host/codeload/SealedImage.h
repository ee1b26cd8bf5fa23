#pragma once

#include <string>

#include "host/crypto/Bytes.h"
#include "host/crypto/Ed25519.h"

namespace resident::host::codeload {

// A code image in an anonymous memory file that nobody can change any more:
// once written it is sealed against writes, growth and shrinking, and the
// seals themselves are sealed. What the signature is checked against is then
// exactly what the dynamic loader maps, and no byte of it touches the disk.
class SealedImage {
public:
    static constexpr const char* kName = "resident-main-logic";

    // Throws IoError when the memory file cannot be made or sealed.
    explicit SealedImage(crypto::ByteSpan image);
    ~SealedImage();
    SealedImage(const SealedImage&) = delete;
    SealedImage& operator=(const SealedImage&) = delete;

    // Reads the sealed content through a private read-only mapping that is
    // gone again when this returns.
    bool Verify(crypto::ByteSpan signature, const crypto::Ed25519PublicKey& publicKey) const;
    // The descriptor's path, for the dynamic loader.
    std::string path() const;
    std::size_t size() const { return size_; }

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

}  // namespace resident::host::codeload
