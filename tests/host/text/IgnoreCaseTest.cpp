#include "host/text/IgnoreCase.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace resident {

namespace {

TEST(IgnoreCaseTest, ComparesAsciiCaseInsensitively) {
    EXPECT_TRUE(host::EqualsIgnoreCase("Assets/UI/Login.prefab", "assets/ui/LOGIN.PREFAB"));
    EXPECT_FALSE(host::EqualsIgnoreCase("abc", "abd"));
    EXPECT_FALSE(host::EqualsIgnoreCase("abc", "ab"));
    // '@' (0x40) and '`' (0x60) are one bit from 'A'/'a' but are not letters.
    EXPECT_FALSE(host::EqualsIgnoreCase("@", "`"));
    EXPECT_FALSE(host::EqualsIgnoreCase("[", "{"));
    // Non-ASCII bytes are compared as they are.
    EXPECT_FALSE(host::EqualsIgnoreCase("\u00C9", "\u00E9"));
    EXPECT_TRUE(host::EqualsIgnoreCase("\u6C49x", "\u6C49X"));

    EXPECT_EQ(host::CompareIgnoreCase("apple", "APPLE"), 0);
    EXPECT_LT(host::CompareIgnoreCase("apple", "Banana"), 0);
    EXPECT_GT(host::CompareIgnoreCase("b", "A"), 0);
    EXPECT_LT(host::CompareIgnoreCase("ab", "ABC"), 0);
    // Upper-casing puts '_' (0x5F) after letters, as OrdinalIgnoreCase does.
    EXPECT_GT(host::CompareIgnoreCase("a_", "aZ"), 0);
    EXPECT_LT(host::CompareIgnoreCase("a", "\u00E9"), 0);  // bytes compare unsigned
}

TEST(IgnoreCaseTest, MapFindsKeysInAnyCaseWithoutCopying) {
    host::IgnoreCaseMap<int> map;
    map["Gold"] = 1;
    map["GOLD"] = 2;  // the same key
    map["gems"] = 3;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("gold"), 2);
    const std::string_view key = "GeMs";
    const auto found = map.find(key);  // heterogeneous lookup
    ASSERT_NE(found, map.end());
    EXPECT_EQ(found->first, "gems");  // the first spelling is kept
    EXPECT_EQ(host::IgnoreCaseHash{}("Hello"), host::IgnoreCaseHash{}("hELLO"));

    host::IgnoreCaseOrderedMap<int> ordered{{"b", 2}, {"A", 1}, {"C", 3}};
    EXPECT_EQ(ordered.begin()->first, "A");
    EXPECT_EQ(ordered.count("c"), 1u);
}

}  // namespace

}  // namespace resident
