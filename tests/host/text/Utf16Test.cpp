/*
 * Checks conversion between UTF-8 and UTF-16, the UTF-16 length of UTF-8 text, and iteration over
 * code points. Valid text has to survive a round trip, while broken input in either encoding turns
 * into U+FFFD instead of failing. Only IsValidUtf8 tells broken input apart from text that really
 * contains U+FFFD.
 */
#include "host/text/Utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text/Utf8.h"

namespace resident {

namespace {

using host::Utf16Length;
using host::Utf16ToUtf8;
using host::Utf8ToUtf16;

TEST(Utf16Test, RoundTripsEveryEncodingLength) {
    // 1-, 2-, 3- and 4-byte UTF-8; the last is a surrogate pair in UTF-16.
    const std::string text = "A\u00E9\u6C49\U0001F600";
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x6C49, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    // Five code units: one each for the first three characters and two for the emoji. 0x1F600 -
    // 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200 give
    // 0xDE00.
    EXPECT_EQ(Utf16Length(text), 5u);
    EXPECT_EQ(Utf16Length(""), 0u);
    EXPECT_EQ(Utf8ToUtf16("\U0010FFFF"), (std::u16string{0xDBFF, 0xDFFF}));
}

TEST(Utf16Test, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string input;
        std::u16string expected;
    };
    // Some literals are split because a \x escape takes every hex digit that follows, so "\x80b"
    // would be one escape. A maximal subpart is the longest start of a valid sequence: F0 9F 98 is
    // one and gives one replacement, but 80 cannot follow E0, so E0 80 AF gives three.
    const std::vector<Case> cases = {
        {"a\x80"
         "b",
         u"a\uFFFDb"},        // stray continuation byte
        {"\xC3", u"\uFFFD"},  // truncated at the end
        {"\xE6\xB1"
         "A",
         u"\uFFFDA"},                                       // truncated 3-byte form keeps the next char
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong, rejected at the second byte
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF0\x9F\x98", u"\uFFFD"},                        // truncated 4-byte form is one subpart
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.input), c.expected) << testing::PrintToString(c.input);
        // The length must agree with the real conversion for broken input too, or a buffer sized
        // by it would not fit.
        EXPECT_EQ(Utf16Length(c.input), c.expected.size()) << testing::PrintToString(c.input);
        EXPECT_FALSE(host::IsValidUtf8(c.input));
    }
    EXPECT_TRUE(host::IsValidUtf8("ok \u6C49 \uFFFD \U0001F600"));
}

TEST(Utf16Test, UnpairedSurrogatesBecomeReplacement) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD800, u'b'}), "a\uFFFDb");
    // The low half has no high half before it and the high half has nothing after it, so each is
    // replaced separately.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, 0xD800}), "\uFFFD\uFFFD");  // reversed pair
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D}), "\uFFFD");                // high at the end
}

TEST(Utf8CodePointsTest, IteratesCodePointsWithOffsets) {
    const std::string text = "a\u6C49\xFF\U0001F600";
    std::u32string points;
    std::vector<std::size_t> offsets;
    const host::Utf8CodePoints range(text);
    // An explicit iterator is used because offset() belongs to it. Offsets count bytes: the
    // Chinese character takes three, so the bad byte is at 4 and the emoji at 5.
    for (auto it = range.begin(); it != range.end(); ++it) {
        points += *it;
        offsets.push_back(it.offset());
    }
    EXPECT_EQ(points, (std::u32string{U'a', 0x6C49, host::kReplacementCharacter, 0x1F600}));
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 4, 5}));

    std::string rebuilt;
    for (const char32_t c : host::Utf8CodePoints("x\u00E9")) host::AppendUtf8(rebuilt, c);
    EXPECT_EQ(rebuilt, "x\u00E9");
}

}  // namespace

}  // namespace resident
