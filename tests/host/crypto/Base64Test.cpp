/*
 * Checks the Base64 encoder and decoder against published vectors, over every byte value, and on
 * input that is loosely spaced or malformed. The decoder returns an optional, so an empty result
 * and a refusal stay distinct.
 */
#include "host/crypto/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace resident {

namespace {

using namespace host::crypto;

TEST(Base64Test, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(std::string_view(plain)), encoded);
        const auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(AsText(*decoded), plain);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    ByteVector all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const std::string encoded = Base64Encode(all);
    // Makes sure the data reaches the last two characters of the alphabet, which ordinary text
    // seldom produces.
    EXPECT_NE(encoded.find('+'), std::string::npos);
    EXPECT_NE(encoded.find('/'), std::string::npos);
    EXPECT_EQ(Base64Decode(encoded), all);
}

TEST(Base64Test, SkipsWhiteSpaceButRejectsMalformedInput) {
    EXPECT_EQ(Base64Decode(" Zm9v\r\nYmFy \n"), ToByteVector("foobar"));
    EXPECT_EQ(Base64Decode("Zm8 ="), ToByteVector("fo"));
    // "Zh==" and "Zm9=" have the right shape but leave non-zero bits under the padding: "f"
    // encodes to "Zg==", and "h" sets a bit that no byte uses.
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm9v=", "Zm=v",
                            "Zm9v!A==", "Zm9v-_==", "Zh==", "Zm9=", "A"}) {
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
    }
}

}  // namespace

}  // namespace resident
