/*
 * Runs AES-ECB through OpenSSL's EVP interface, with one routine for both directions. The key
 * length picks the cipher, then the input passes through init, update and final in that order;
 * final adds the padding when encrypting, and checks and strips it when decrypting. A bad key
 * length throws std::invalid_argument, malformed ciphertext InvalidDataError, and other library
 * failures Error.
 */
#include "host/crypto/Aes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/Errors.h"

namespace resident::host::crypto {
namespace {

constexpr std::size_t kBlockSize = 16;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const EVP_CIPHER* CipherForKey(ByteSpan key) {
    switch (key.size()) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            throw std::invalid_argument("AES key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
    }
}

ByteVector Run(ByteSpan input, ByteSpan key, bool encrypt) {
    const EVP_CIPHER* cipher = CipherForKey(key);
    // Empty ciphertext passes this test but fails in the final step, because even an empty
    // plaintext encrypts to one block of padding.
    if (!encrypt && input.size() % kBlockSize != 0) {
        throw InvalidDataError("AES ciphertext length " + std::to_string(input.size()) +
                               " is not a multiple of the block size");
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
        throw Error("AES initialisation failed");
    }
    // PKCS#7 padding is EVP's default; the block cipher never needs more than
    // one extra block of room.
    ByteVector output(input.size() + kBlockSize);
    // EVP counts in int, so feed very large inputs in pieces.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    std::size_t written = 0;
    // The context carries its state from piece to piece, so the result is the same as from a
    // single call.
    for (std::size_t offset = 0; offset < input.size(); offset += kPiece) {
        const std::size_t length = std::min(kPiece, input.size() - offset);
        int pieceWritten = 0;
        if (EVP_CipherUpdate(context.get(), output.data() + written, &pieceWritten, input.data() + offset,
                             static_cast<int>(length)) != 1) {
            throw Error("AES update failed");
        }
        written += static_cast<std::size_t>(pieceWritten);
    }
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        // Padding can come out well formed by chance under a wrong key, so success does not prove
        // that the key was right.
        if (!encrypt) throw InvalidDataError("AES padding is invalid (wrong key or corrupt data)");
        throw Error("AES finalisation failed");
    }
    // Encrypting 20 bytes reserves 36: update writes 16, final another 16, and the result is cut
    // to 32.
    output.resize(written + static_cast<std::size_t>(finalWritten));
    return output;
}

}  // namespace

ByteVector AesEcbEncrypt(ByteSpan plaintext, ByteSpan key) {
    return Run(plaintext, key, true);
}

ByteVector AesEcbDecrypt(ByteSpan ciphertext, ByteSpan key) {
    return Run(ciphertext, key, false);
}

}  // namespace resident::host::crypto
