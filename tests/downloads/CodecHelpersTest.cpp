/*
 * Checks the MD5, AES and gzip helpers against known results and by round trips, including the
 * errors for malformed input. The overloads matter: in the gzip helper, decompressing a byte span
 * gives text, while decompressing a string view gives bytes.
 */
#include <gtest/gtest.h>

#include "downloads/AESHelper.h"
#include "downloads/GZipHelper.h"
#include "downloads/MD5Helper.h"
#include "host/Errors.h"
#include "host/crypto/Bytes.h"
#include "host/crypto/Gzip.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

using host::crypto::ToByteVector;

TEST(MD5HelperTest, RendersDigests) {
    // The byte 0A is written as "A", not "0A", so this form can be shorter than two digits per
    // byte.
    EXPECT_EQ(MD5Helper::HashToString(Bytes{0x0A, 0xFF}), "AFF");
    // This form keeps the leading zeros and has 32 digits; the one below has 31 because the byte
    // 01 is written as "1".
    EXPECT_EQ(MD5Helper::CreateMD5Hash_Runtime(ToByteVector("abc")), "900150983CD24FB0D6963F7D28E17F72");
    // 90 01 50 98 ...: the bytes below 16 lose their leading zero.
    EXPECT_EQ(MD5Helper::BytesToHashToString(ToByteVector("abc")), "90150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5Helper::BytesToHashToString(ToByteVector("abc")), "90150983CD24FB0D6963F7D28E17F72");
}

TEST(AESHelperTest, MatchesOpenSslAndRoundTrips) {
    const std::string key = "0123456789abcdef";
    // The text is 12 bytes in UTF-8, padded to one block of 16, which gives 24 base64 characters.
    EXPECT_EQ(AESHelper::Encrypt(std::string_view("hello 世界"), key), "OkfUWPjtVNZKznyyEC+03g==");
    EXPECT_EQ(AESHelper::Decrypt(std::string_view("OkfUWPjtVNZKznyyEC+03g=="), key), "hello 世界");
    EXPECT_EQ(AESHelper::Decrypt(std::string_view(""), key), "");
    Bytes data = ToByteVector("sixteen byte blk");
    auto cipher = AESHelper::Encrypt(std::span<const std::uint8_t>(data), key);
    // Input that already fills a block gets a whole block of padding, so 16 bytes become 32.
    EXPECT_EQ(cipher.size(), 32u);
    EXPECT_EQ(AESHelper::Decrypt(std::span<const std::uint8_t>(cipher), key), data);
    EXPECT_THROW(AESHelper::Decrypt(std::string_view("not base64!"), key), host::InvalidDataError);
}

TEST(GZipHelperTest, RoundTripsTextAndBytes) {
    auto packed = GZipHelper::Compress(std::string_view("配置 text"));
    EXPECT_EQ(GZipHelper::Decompress(std::span<const std::uint8_t>(packed)), "配置 text");
    Bytes raw = {0, 1, 2, 255};
    auto packedRaw = GZipHelper::Compress(std::span<const std::uint8_t>(raw));
    std::string asText(packedRaw.begin(), packedRaw.end());
    EXPECT_EQ(GZipHelper::Decompress(std::string_view(asText)), raw);
    EXPECT_THROW(GZipHelper::Decompress(std::string_view("plain")), host::InvalidDataError);
}

TEST(GZipHelperTest, DecodesTextByItsByteOrderMark) {
    struct Case {
        Bytes content;
        std::string text;
    };
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to be
    // tried first; read as UTF-16, the fourth case would give "o" between two NUL characters. In
    // the last case the invalid byte becomes U+FFFD. Its literal is split because "b" would
    // otherwise be read as another hex digit of the escape.
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF, 'o', 'k'}, "ok"},
        {{0xFF, 0xFE, 'o', 0, 'k', 0}, "ok"},
        {{0xFE, 0xFF, 0x4E, 0x2D}, "中"},
        {{0xFF, 0xFE, 0, 0, 'o', 0, 0, 0}, "o"},
        {{'a', 0xFF, 'b'},
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) {
        auto packed = host::crypto::GzipCompress(c.content);
        EXPECT_EQ(GZipHelper::Decompress(std::span<const std::uint8_t>(packed)), c.text);
    }
}

}  // namespace
}  // namespace resident::Kestrel::Utility::Tools
