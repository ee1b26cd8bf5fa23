/*
 * Checks the string helpers: affix and substring search, trimming, splitting and joining,
 * replacing and case mapping. The cases centre on the edges, such as empty text, empty separators,
 * overlapping matches and characters outside ASCII, where the helpers differ from one another in
 * what they accept.
 */
#include "host/text/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Errors.h"

namespace resident {

namespace {

using Parts = std::vector<std::string>;

TEST(StringsTest, AffixesAndSearch) {
    EXPECT_TRUE(host::StartsWith("bundle.ab", "bundle"));
    EXPECT_FALSE(host::StartsWith("bundle.ab", "Bundle"));
    EXPECT_TRUE(host::StartsWithIgnoreCase("bundle.ab", "BUNDLE"));
    EXPECT_TRUE(host::EndsWithIgnoreCase("Main.DLL", ".dll"));
    // An affix longer than the text is simply no match; the length has to be checked before any
    // bytes are compared.
    EXPECT_FALSE(host::EndsWithIgnoreCase("dll", "x.dll"));
    EXPECT_TRUE(host::ContainsIgnoreCase("Assets/UI/Login", "ui/log"));
    EXPECT_FALSE(host::Contains("Assets/UI/Login", "ui/log"));
    EXPECT_EQ(host::IndexOfIgnoreCase("xxAbAB", "abab"), 2u);
    EXPECT_EQ(host::IndexOfIgnoreCase("ab", "abc"), std::string_view::npos);
    EXPECT_EQ(host::IndexOfIgnoreCase("abc", ""), 0u);
}

TEST(StringsTest, TrimHandlesUnicodeWhiteSpace) {
    EXPECT_EQ(host::Trim(" \t\r\nvalue \n"), "value");
    // Ideographic and no-break spaces around Chinese text.
    EXPECT_EQ(host::Trim("\u3000\u00A0\u6C49\u5B57\u3000"), "\u6C49\u5B57");
    EXPECT_EQ(host::TrimStart("  a b  "), "a b  ");
    EXPECT_EQ(host::TrimEnd("  a b  "), "  a b");
    EXPECT_EQ(host::Trim(" \u3000 "), "");
    // Broken UTF-8 is content, not space.
    EXPECT_EQ(host::Trim(" \xE3\x80 "), "\xE3\x80");
    EXPECT_EQ(host::Trim("--x-y--", "-"), "x-y");
    EXPECT_EQ(host::Trim("---", "-"), "");
}

TEST(StringsTest, SplitKeepsOrDropsEmptyEntries) {
    EXPECT_EQ(host::Split("a,,b", ','), (Parts{"a", "", "b"}));
    // n separators give n + 1 entries, so empty text still yields one empty entry.
    EXPECT_EQ(host::Split("", ','), (Parts{""}));
    EXPECT_EQ(host::Split(",a,", ','), (Parts{"", "a", ""}));
    EXPECT_EQ(host::Split(" a , ,b ", ',', host::SplitOptions::RemoveEmptyEntries), (Parts{" a ", " ", "b "}));
    // Trimming comes before the empty check: the middle entry " " becomes "" and is dropped.
    // Without TrimEntries, as above, " " is not empty and stays.
    EXPECT_EQ(host::Split(" a , ,b ", ',', host::SplitOptions::RemoveEmptyEntries | host::SplitOptions::TrimEntries),
              (Parts{"a", "b"}));
    EXPECT_EQ(host::Split("k=>v=>=>w", "=>"), (Parts{"k", "v", "", "w"}));
    // An empty separator matches nowhere and leaves the text whole, whereas Replace below rejects
    // an empty search text with ArgumentError.
    EXPECT_EQ(host::Split("abc", ""), (Parts{"abc"}));
    EXPECT_EQ(host::Join("/", {"a", "b", "c"}), "a/b/c");
    EXPECT_EQ(host::Join("/", {}), "");
}

TEST(StringsTest, ReplaceAndCaseMapping) {
    // The match at index 0 consumes two characters, and the single "a" left over is too short to
    // match again.
    EXPECT_EQ(host::Replace("aaa", "aa", "b"), "ba");  // left to right, no overlap
    EXPECT_EQ(host::Replace("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(host::Replace("abc", "x", "y"), "abc");
    EXPECT_EQ(host::Replace("abc", "b", ""), "ac");
    EXPECT_THROW(host::Replace("abc", "", "x"), host::ArgumentError);
    // Only ASCII letters are mapped; the accented capital keeps its bytes.
    EXPECT_EQ(host::ToLowerInvariant("MiXeD-\u00C9"), "mixed-\u00C9");
    EXPECT_EQ(host::ToUpperInvariant("mixed-1"), "MIXED-1");
}

}  // namespace

}  // namespace resident
