/*
 * Checks a formatter with numbered items in braces, each with an optional width and specifier. The
 * tests go from layout and brace escapes to the conversion of each argument type, then to strings
 * and specifiers that must throw.
 */
#include "host/text/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/text/Guid.h"

namespace resident {

namespace game {
enum class Mode { Normal, Review };
// Has to stand in the namespace of Mode, or argument-dependent lookup would not find it from
// inside Format.
std::string_view ToString(Mode mode) {
    return mode == Mode::Review ? "Review" : "Normal";
}
}  // namespace game

namespace {

using host::Format;
using host::FormatError;

TEST(FormatTest, ItemsSpecifiersAndAlignment) {
    // P2 multiplies by 100 before rounding, so 0.1234 gives 12.34; the lowercase f works as a
    // specifier too.
    EXPECT_EQ(Format("{0} hits for {1:f3} ({2:P2})", 3, 12.5, 0.1234), "3 hits for 12.500 (12.34 %)");
    EXPECT_EQ(Format("{1}-{0}-{1}", "a", "b"), "b-a-b");
    EXPECT_EQ(Format("[{0,5}]", 42), "[   42]");
    EXPECT_EQ(Format("[{0,-5}]", 42), "[42   ]");
    EXPECT_EQ(Format("[{0,6:F1}]", 3.14159), "[   3.1]");
    // Spaces around the comma and before the colon are accepted. D2 turns 7 into "07", then the
    // width of -3 pads it on the right.
    EXPECT_EQ(Format("[{0 , -3 :D2}]", 7), "[07 ]");
    // The width is a minimum, so longer text is never cut.
    EXPECT_EQ(Format("[{0,3}]", "toolong"), "[toolong]");
    // Width counts UTF-16 units: each of these characters is one unit, the
    // emoji (outside the BMP) two.
    EXPECT_EQ(Format("[{0,-4}]", "\u6C49\u5B57"), "[\u6C49\u5B57  ]");
    // The emoji fills two of the three units, which leaves one space of padding.
    EXPECT_EQ(Format("[{0,3}]", "\U0001F600"), "[ \U0001F600]");
    EXPECT_EQ(Format("no items"), "no items");
}

TEST(FormatTest, EscapedBraces) {
    // The outer pairs become literal braces and the innermost pair is the item.
    EXPECT_EQ(Format("{{{0}}}", 7), "{7}");
    EXPECT_EQ(Format("{{0}}"), "{0}");
    EXPECT_EQ(Format("}}{{"), "}{");
}

TEST(FormatTest, ArgumentTypes) {
    const std::string owned = "str";
    const char* nullText = nullptr;
    enum class Level : std::uint8_t { Warning = 2 };
    // A null C string formats as empty text, which leaves nothing between the last two bars.
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}|{4}", owned, std::string_view("view"), "lit", nullText, 'c'), "str|view|lit||c");
    EXPECT_EQ(Format("{0} {1}", true, false), "True False");
    EXPECT_EQ(Format("{0:F2}", "text"), "text");  // strings ignore the specifier
    // Level has no ToString, so its underlying number is printed.
    EXPECT_EQ(Format("{0}", Level::Warning), "2");
    EXPECT_EQ(Format("{0}", game::Mode::Review), "Review");  // its ToString, found by ADL
    // An 8-bit integer must come out as a number, not as a character.
    EXPECT_EQ(Format("{0} {1}", std::uint8_t{200}, std::int16_t{-300}), "200 -300");
    // The float keeps its own shortest text; widened to double first, it would show as
    // 0.10000000149011612.
    EXPECT_EQ(Format("{0} {1}", 0.1f, 0.1), "0.1 0.1");
    const auto guid = host::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(Format("id={0}", guid), "id=0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST(FormatTest, MalformedStringsThrow) {
    for (const std::string_view bad :
         {"{", "}", "a}b", "{0", "{0}}", "{}", "{a}", "{-1}", "{ 0}", "{0,}", "{0,x}", "{0,-}", "{0:F2", "{0:{}",
          "{0 x}", "{0,5 :F2 x", "{1}", "{99999999}", "{0,1000001}"}) {
        // One argument is passed, so index 0 is valid and {1} fails for its index alone.
        EXPECT_THROW(Format(bad, 1), FormatError) << bad;
    }
    EXPECT_THROW(Format("{0}"), FormatError);  // no arguments at all
    EXPECT_THROW(Format("{0:Q}", 1.0), FormatError);
    // Hexadecimal applies to integers, so a floating-point argument is refused.
    EXPECT_THROW(Format("{0:X}", 1.5), FormatError);
}

}  // namespace

}  // namespace resident
