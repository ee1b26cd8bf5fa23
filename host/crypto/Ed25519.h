#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/crypto/Bytes.h"

namespace resident {

// Ed25519 (RFC 8032) over OpenSSL. The player only verifies: the main-logic
// image is checked against the public key shipped in the application folder.
// Key generation and signing exist for the content build tool and for tests.
namespace host::crypto {

using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519PrivateKey = std::array<std::uint8_t, 32>;  // the RFC 8032 seed
using Ed25519Signature = std::array<std::uint8_t, 64>;

struct Ed25519KeyPair {
    Ed25519PrivateKey privateKey;
    Ed25519PublicKey publicKey;
};

// False for a wrong signature and also for a signature or key of the wrong
// size; never throws for bad input.
bool Ed25519Verify(ByteSpan message, ByteSpan signature, ByteSpan publicKey);

// Reads a public key from any of the textual forms a key file may take: PEM
// ("-----BEGIN PUBLIC KEY-----"), or Base64 of either the raw 32 bytes or the
// DER SubjectPublicKeyInfo. Surrounding white space is ignored.
std::optional<Ed25519PublicKey> Ed25519ParsePublicKey(std::string_view text);
std::optional<Ed25519PublicKey> Ed25519PublicKeyFromRaw(ByteSpan raw);

// PEM text of a public key, the form the build tool writes.
std::string Ed25519PublicKeyToPem(const Ed25519PublicKey& publicKey);

Ed25519KeyPair Ed25519GenerateKeyPair();
// Both throw std::invalid_argument for a private key that is not 32 bytes.
Ed25519PublicKey Ed25519DerivePublicKey(ByteSpan privateKey);
Ed25519Signature Ed25519Sign(ByteSpan message, ByteSpan privateKey);

}  // namespace host::crypto

}  // namespace resident
