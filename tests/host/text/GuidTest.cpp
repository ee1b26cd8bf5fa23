/*
 * Checks that a GUID keeps its value between text and its 16 bytes, and that malformed text is
 * refused. Further tests look at the fixed bits of generated values and at the agreement of
 * equality, ordering and hashing, which the standard containers rely on.
 */
#include "host/text/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "host/text/FormatError.h"

namespace resident {

namespace {

using host::Guid;

TEST(GuidTest, ParsesEveryFormInEitherCase) {
    const Guid expected = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    // Bytes follow the order of the text: the first digit pair is byte 0 and the last is byte 15.
    EXPECT_EQ(expected.bytes()[0], 0x0F);
    EXPECT_EQ(expected.bytes()[15], 0x0E);
    // Covers uppercase, 32 bare digits, braces and surrounding whitespace, each of which must give
    // the same value.
    for (const char* text : {"0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5bd9cb469fa16570867728950e",
                             "{0f8fad5b-d9cb-469f-a165-70867728950e}", "  0f8fad5b-d9cb-469f-a165-70867728950e\n"}) {
        EXPECT_EQ(Guid::TryParse(text), expected) << text;
    }
    EXPECT_EQ(expected.ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(expected.ToString('N'), "0f8fad5bd9cb469fa16570867728950e");
    EXPECT_EQ(expected.ToString('B'), "{0f8fad5b-d9cb-469f-a165-70867728950e}");
    // An unknown format letter throws instead of falling back to the default form.
    EXPECT_THROW((void)expected.ToString('X'), host::FormatError);
}

TEST(GuidTest, RejectsMalformedText) {
    // Some entries have a valid length, so counting characters is not enough: one has a hyphen
    // moved to the end, and the last has 31 digits and a space that make up 32 characters.
    for (const char* text : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950e0",
                             "0f8fad5bd9cb-469f-a165-70867728950e-", "0f8fad5b-d9cb-469f-a165-70867728950g",
                             "0f8fad5b_d9cb_469f_a165_70867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e",
                             "0f8fad5bd9cb469fa16570867728950 "}) {
        EXPECT_FALSE(Guid::TryParse(text).has_value()) << text;
    }
    EXPECT_THROW(Guid::Parse("nope"), host::FormatError);
}

TEST(GuidTest, NewGuidsAreVersion4AndDistinct) {
    std::unordered_set<Guid> seen;
    for (int i = 0; i < 100; ++i) {
        const Guid guid = Guid::NewGuid();
        // The high half of byte 6 holds the version, 4 for random GUIDs.
        EXPECT_EQ(guid.bytes()[6] >> 4, 4);
        // The top two bits of byte 8 must be 10, the standard variant, so the byte lies between
        // 0x80 and 0xBF.
        EXPECT_EQ(guid.bytes()[8] & 0xC0, 0x80);
        EXPECT_EQ(Guid::Parse(guid.ToString()), guid);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(GuidTest, EmptyOrderingAndHashing) {
    EXPECT_TRUE(Guid::Empty.IsEmpty());
    EXPECT_EQ(Guid::Empty.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Guid(), Guid::Empty);
    // Ordering follows the text, including the high bit of the first byte.
    const Guid low = Guid::Parse("7fffffff-ffff-ffff-ffff-ffffffffffff");
    const Guid high = Guid::Parse("80000000-0000-0000-0000-000000000000");
    // Bytes have to compare as unsigned: as signed values 0x80 would be -128 and sort before 0x7F.
    EXPECT_LT(low, high);
    EXPECT_LT(Guid::Empty, low);
    const std::set<Guid> ordered{high, Guid::Empty, low};
    EXPECT_EQ(*ordered.begin(), Guid::Empty);
    EXPECT_EQ(*ordered.rbegin(), high);
    // Equal values must hash alike whichever text form they came from, or lookups in an
    // unordered_set would miss them.
    EXPECT_EQ(std::hash<Guid>{}(Guid::Parse(low.ToString('N'))), std::hash<Guid>{}(low));
}

}  // namespace

}  // namespace resident
