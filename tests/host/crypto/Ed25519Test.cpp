/*
 * Checks Ed25519 signing, verification and key parsing, first against the RFC 8032 vectors and
 * then with generated keys. Signing is deterministic, so its output can be compared byte for byte
 * with the published signatures. The error rules differ by side: verifying and parsing answer
 * false or an empty optional for bad input, while signing with a key of the wrong size throws.
 */
#include "host/crypto/Ed25519.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "HexBytes.h"
#include "host/crypto/Base64.h"

namespace resident {

namespace {

using namespace host::crypto;

using host::crypto::test::Hex;

// All fields are hex text. The secret key is the 32-byte seed from which the public key is
// derived.
struct Rfc8032Case {
    std::string_view secretKey;
    std::string_view publicKey;
    std::string_view message;
    std::string_view signature;
};

// RFC 8032 section 7.1, TEST 1 to TEST 3.
const Rfc8032Case kVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b"
     "46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11"
     "d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc"
     "6594a7c15e9716ed28dc027beceea1ec40a"},
};

TEST(Ed25519Test, Rfc8032VectorsVerifyAndFlippedBitsFail) {
    for (const auto& v : kVectors) {
        const ByteVector publicKey = Hex(v.publicKey);
        const ByteVector message = Hex(v.message);
        const ByteVector signature = Hex(v.signature);
        EXPECT_TRUE(Ed25519Verify(message, signature, publicKey)) << v.publicKey;

        ByteVector badSignature = signature;
        // Byte 10 lies in the first half of the signature, the encoded point R; the second half is
        // the number S.
        badSignature[10] ^= 0x01;
        EXPECT_FALSE(Ed25519Verify(message, badSignature, publicKey));
        ByteVector badMessage = message;
        // Appending a byte instead of flipping one also works for the first vector, whose message
        // is empty.
        badMessage.push_back(0);
        EXPECT_FALSE(Ed25519Verify(badMessage, signature, publicKey));
        ByteVector badKey = publicKey;
        badKey[0] ^= 0x80;
        EXPECT_FALSE(Ed25519Verify(message, signature, badKey));
    }
}

TEST(Ed25519Test, SigningReproducesTheVectors) {
    for (const auto& v : kVectors) {
        const ByteVector secretKey = Hex(v.secretKey);
        EXPECT_EQ(ToHex(Ed25519DerivePublicKey(secretKey)), v.publicKey);
        EXPECT_EQ(ToHex(Ed25519Sign(Hex(v.message), secretKey)), v.signature);
    }
    EXPECT_THROW(Ed25519Sign({}, ByteVector(31)), std::invalid_argument);
}

TEST(Ed25519Test, WrongSizesAreRejectedNotThrown) {
    // The second vector has a one-byte message, and its signature and key are valid, so only the
    // shortened spans can cause the refusals.
    const auto& v = kVectors[1];
    const ByteVector signature = Hex(v.signature);
    const ByteVector publicKey = Hex(v.publicKey);
    EXPECT_FALSE(Ed25519Verify(Hex(v.message), ByteSpan(signature).first(63), publicKey));
    EXPECT_FALSE(Ed25519Verify(Hex(v.message), signature, ByteSpan(publicKey).first(31)));
    EXPECT_FALSE(Ed25519Verify(Hex(v.message), ByteVector{}, ByteVector{}));
}

TEST(Ed25519Test, PublicKeyTextForms) {
    const auto pair = Ed25519GenerateKeyPair();
    const std::string pem = Ed25519PublicKeyToPem(pair.publicKey);
    EXPECT_TRUE(pem.starts_with("-----BEGIN PUBLIC KEY-----"));
    // Line breaks around the PEM block must not matter, as a key read from a text file may have
    // them.
    EXPECT_EQ(Ed25519ParsePublicKey("\n" + pem + "\n"), pair.publicKey);

    // Base64 of the raw key, and of the DER inside the PEM.
    EXPECT_EQ(Ed25519ParsePublicKey(Base64Encode(pair.publicKey)), pair.publicKey);
    // Takes the text between the two marker lines. It keeps its closing line break, so the parser
    // must accept white space in bare Base64 too. The DER inside is 44 bytes: a 12-byte prefix,
    // then the 32-byte key.
    std::string body = pem.substr(pem.find('\n') + 1);
    body = body.substr(0, body.find("-----"));
    EXPECT_EQ(Ed25519ParsePublicKey(body), pair.publicKey);

    EXPECT_FALSE(Ed25519ParsePublicKey("").has_value());
    EXPECT_FALSE(Ed25519ParsePublicKey("not base64!").has_value());
    // Valid Base64 of 31 bytes: the text decodes, and the length alone gets it refused. The PEM
    // below fails in the same way, since "AAAA" holds just three bytes.
    EXPECT_FALSE(Ed25519ParsePublicKey(Base64Encode(ByteVector(31, 1))).has_value());
    EXPECT_FALSE(Ed25519ParsePublicKey("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----").has_value());
    EXPECT_EQ(Ed25519PublicKeyFromRaw(pair.publicKey), pair.publicKey);
    EXPECT_FALSE(Ed25519PublicKeyFromRaw(ByteVector(33)).has_value());

    const ByteVector message = ToByteVector("main logic image");
    const auto signature = Ed25519Sign(message, pair.privateKey);
    EXPECT_TRUE(Ed25519Verify(message, signature, pair.publicKey));
    EXPECT_NE(Ed25519GenerateKeyPair().privateKey, pair.privateKey);
}

}  // namespace

}  // namespace resident
