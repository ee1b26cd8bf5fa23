/*
 * Wraps OpenSSL's EVP interface so that callers deal only in fixed-size arrays, byte spans and
 * text. Key objects and contexts live within a single call and are freed on every way out, so
 * calls share none of them. Verifying a signature and reading a public key report bad input as
 * false or nullopt and clear OpenSSL's error queue, while signing, deriving, generating and
 * writing PEM throw. A new pair is random private bytes put through the same derivation that
 * callers can use directly.
 */
#include "host/crypto/Ed25519.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "host/Errors.h"
#include "host/crypto/Base64.h"

namespace resident::host::crypto {
namespace {

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

// OpenSSL rejects a null message pointer even for an empty message.
const std::uint8_t* MessagePointer(ByteSpan message) {
    // Static because the pointer outlives this function; the length passed with it is 0, so the
    // byte is not read as message data.
    static constexpr std::uint8_t kEmpty = 0;
    return message.empty() ? &kEmpty : message.data();
}

std::optional<Ed25519PublicKey> RawPublicKey(const EVP_PKEY* key) {
    // PEM and DER can hold other key types, such as RSA, so the type is checked before the raw
    // bytes are read. A null key is accepted, which lets the parser pass on a failed read
    // unchecked.
    if (key == nullptr || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) return std::nullopt;
    Ed25519PublicKey raw{};
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, raw.data(), &length) != 1 || length != raw.size()) {
        return std::nullopt;
    }
    return raw;
}

Pkey PrivateKey(ByteSpan privateKey) {
    // Checked before OpenSSL sees the bytes, so a wrong size is std::invalid_argument and only a
    // refusal by OpenSSL is Error.
    if (privateKey.size() != 32) throw std::invalid_argument("Ed25519 private key must be 32 bytes");
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, privateKey.data(), privateKey.size()));
    if (!key) throw Error("EVP_PKEY_new_raw_private_key failed");
    return key;
}

std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // Both positions are inclusive, hence the + 1: for " ab\n" first is 1 and the last is 2,
    // giving length 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

bool Ed25519Verify(ByteSpan message, ByteSpan signature, ByteSpan publicKey) {
    if (signature.size() != 64 || publicKey.size() != 32) return false;
    const Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    const MdContext context(EVP_MD_CTX_new());
    // The key and context are tested first, so a failed allocation also reads as false.
    // EVP_DigestVerify returns 0 for a mismatch and can return a negative value for other errors,
    // so only an exact 1 counts as valid. The digest argument is null because Ed25519 does its own
    // hashing.
    const bool valid =
        key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), signature.data(), signature.size(), MessagePointer(message), message.size()) ==
            1;
    // A rejected signature leaves entries in OpenSSL's thread error queue;
    // clear them so they are not blamed on a later, unrelated call.
    if (!valid) ERR_clear_error();
    return valid;
}

std::optional<Ed25519PublicKey> Ed25519PublicKeyFromRaw(ByteSpan raw) {
    if (raw.size() != 32) return std::nullopt;
    const Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
    if (!key) {
        ERR_clear_error();
        return std::nullopt;
    }
    Ed25519PublicKey result{};
    // OpenSSL only has to accept the bytes; the result is copied from the input, whose checked
    // size fills the array exactly.
    std::copy(raw.begin(), raw.end(), result.begin());
    return result;
}

std::optional<Ed25519PublicKey> Ed25519ParsePublicKey(std::string_view text) {
    text = TrimSpaces(text);
    std::optional<Ed25519PublicKey> result;
    if (text.starts_with("-----BEGIN")) {
        const Bio bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
        if (bio) {
            const Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
            result = RawPublicKey(key.get());
        }
    } else if (const auto bytes = Base64Decode(text)) {
        // Size alone tells the two Base64 forms apart: an Ed25519 SubjectPublicKeyInfo is 44
        // bytes, the 32 key bytes behind a 12-byte prefix, so it cannot be mistaken for a raw key.
        if (bytes->size() == 32) return Ed25519PublicKeyFromRaw(*bytes);
        const unsigned char* cursor = bytes->data();
        // d2i_PUBKEY moves the cursor past what it parsed, which is why a separate pointer is
        // passed and compared with the end afterwards.
        const Pkey key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(bytes->size())));
        // The DER must be the whole text, not a prefix followed by junk.
        if (cursor == bytes->data() + bytes->size()) result = RawPublicKey(key.get());
    }
    if (!result) ERR_clear_error();
    return result;
}

std::string Ed25519PublicKeyToPem(const Ed25519PublicKey& publicKey) {
    const Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    const Bio bio(BIO_new(BIO_s_mem()));
    if (!key || !bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1) {
        throw Error("Writing the Ed25519 public key as PEM failed");
    }
    char* data = nullptr;
    // The pointer refers to memory owned by the BIO and the text is not null-terminated, so it is
    // copied by length before the BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

Ed25519KeyPair Ed25519GenerateKeyPair() {
    Ed25519KeyPair pair{};
    // A failure must throw here, since the array starts as zeros and would otherwise yield a
    // predictable key.
    if (RAND_bytes(pair.privateKey.data(), static_cast<int>(pair.privateKey.size())) != 1) {
        throw Error("The system random generator failed to produce a key");
    }
    pair.publicKey = Ed25519DerivePublicKey(pair.privateKey);
    return pair;
}

Ed25519PublicKey Ed25519DerivePublicKey(ByteSpan privateKey) {
    const Pkey key = PrivateKey(privateKey);
    Ed25519PublicKey raw{};
    std::size_t length = raw.size();
    // OpenSSL works out the public half when it loads the private key, so it only needs to be read
    // back.
    if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1) {
        throw Error("EVP_PKEY_get_raw_public_key failed");
    }
    return raw;
}

Ed25519Signature Ed25519Sign(ByteSpan message, ByteSpan privateKey) {
    const Pkey key = PrivateKey(privateKey);
    const MdContext context(EVP_MD_CTX_new());
    Ed25519Signature signature{};
    // Goes in as the room available, 64 bytes, and comes back as the number written.
    std::size_t length = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, MessagePointer(message), message.size()) != 1) {
        throw Error("Ed25519 signing failed");
    }
    return signature;
}

}  // namespace resident::host::crypto
