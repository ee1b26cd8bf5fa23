#include "host/crypto/Aes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "HexBytes.h"
#include "host/Errors.h"

namespace resident {

namespace {

using namespace host::crypto;

using host::crypto::test::Hex;

// NIST SP 800-38A, F.1.1 / F.1.3 / F.1.5 (ECB encryption, four blocks).
constexpr std::string_view kPlaintext =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

struct NistCase {
    const char* name;
    std::string_view key;
    std::string_view ciphertext;
};

const NistCase kNistCases[] = {
    {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
    {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
     "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
    {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
};

TEST(AesTest, NistEcbVectorsPlusOnePaddingBlock) {
    for (const auto& c : kNistCases) {
        const ByteVector key = Hex(c.key);
        const ByteVector encrypted = AesEcbEncrypt(Hex(kPlaintext), key);
        // A whole-block plaintext gains one full block of padding; the blocks
        // before it are the published ECB output.
        ASSERT_EQ(encrypted.size(), 80u) << c.name;
        EXPECT_EQ(ToHex(ByteSpan(encrypted).first(64)), c.ciphertext) << c.name;
        EXPECT_EQ(AesEcbDecrypt(encrypted, key), Hex(kPlaintext)) << c.name;
    }
}

TEST(AesTest, PaddingRoundTripsAtEveryLength) {
    const ByteVector key = Hex(kNistCases[0].key);
    for (std::size_t length = 0; length <= 33; ++length) {
        ByteVector plaintext(length);
        for (std::size_t i = 0; i < length; ++i) plaintext[i] = static_cast<std::uint8_t>(i * 7);
        const ByteVector encrypted = AesEcbEncrypt(plaintext, key);
        EXPECT_EQ(encrypted.size(), (length / 16 + 1) * 16) << length;
        // The last block decrypts to the data followed by n bytes of value n.
        EXPECT_EQ(AesEcbDecrypt(encrypted, key), plaintext) << length;
    }
}

TEST(AesTest, RejectsBadKeysAndBadCiphertext) {
    const ByteVector key = Hex(kNistCases[0].key);
    for (const std::size_t size : {0u, 15u, 17u, 31u, 33u, 64u}) {
        const ByteVector badKey(size, 1);
        EXPECT_THROW(AesEcbEncrypt(key, badKey), std::invalid_argument) << size;
        EXPECT_THROW(AesEcbDecrypt(key, badKey), std::invalid_argument) << size;
    }

    const ByteVector encrypted = AesEcbEncrypt(ToByteVector("secret configuration"), key);
    EXPECT_THROW(AesEcbDecrypt(ByteSpan(encrypted).first(encrypted.size() - 1), key), host::InvalidDataError);
    EXPECT_THROW(AesEcbDecrypt(ByteVector{}, key), host::InvalidDataError);

    // Plaintext blocks whose padding is malformed: a zero count, a count past
    // the block size, and mixed pad bytes.
    for (const char* lastBlock :
         {"000102030405060708090a0b0c0d0e00", "000102030405060708090a0b0c0d0e11", "00010203040506070809020202020303"}) {
        const ByteVector forged = AesEcbEncrypt(Hex(lastBlock), key);
        ByteVector oneBlock(forged.begin(), forged.begin() + 16);  // drop the real padding block
        EXPECT_THROW(AesEcbDecrypt(oneBlock, key), host::InvalidDataError) << lastBlock;
    }
}

}  // namespace

}  // namespace resident
