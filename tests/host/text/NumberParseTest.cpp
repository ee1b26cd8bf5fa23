/*
 * Checks the TryParse functions, which return whether the text was a number and write the result
 * through a reference. A failed parse must leave that variable as it was. Integers outside the
 * type's range are failures, but floating-point text that is too large or too small succeeds with
 * infinity or zero.
 */
#include "host/text/NumberParse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

namespace resident {

namespace {

TEST(NumberParseTest, Integers) {
    int value = 0;
    EXPECT_TRUE(host::TryParseInt(" 42 ", value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(host::TryParseInt("+7", value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(host::TryParseInt("-2147483648", value));
    EXPECT_EQ(value, std::numeric_limits<int>::min());
    for (const char* bad :
         {"", " ", "2147483648", "-2147483649", "1.0", "1e3", "0x10", "--1", "+-1", "- 1", "1 2", "12a", "\u00A012"}) {
        value = 99;
        EXPECT_FALSE(host::TryParseInt(bad, value)) << bad;
        EXPECT_EQ(value, 99) << "untouched on failure: " << bad;
    }

    std::int64_t wide = 0;
    EXPECT_TRUE(host::TryParseInt64("-9223372036854775808", wide));
    EXPECT_EQ(wide, std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(host::TryParseInt64("9223372036854775808", wide));
    std::uint64_t unsignedValue = 0;
    EXPECT_TRUE(host::TryParseUInt64("18446744073709551615", unsignedValue));
    EXPECT_EQ(unsignedValue, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(host::TryParseUInt64("-1", unsignedValue));
}

TEST(NumberParseTest, DoublesIgnoreTheProcessLocale) {
    // A comma-decimal locale must not change the result (when one is installed).
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // When the locale is not installed, setlocale returns null and changes nothing, so the check
    // still passes but proves less.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    double value = 0;
    EXPECT_TRUE(host::TryParseDouble("1.5", value));
    EXPECT_EQ(value, 1.5);
    // Restored from a copy, because a later setlocale call may overwrite the string that the first
    // one returned.
    std::setlocale(LC_ALL, previous.c_str());

    struct Case {
        const char* text;
        double expected;
    };
    for (const Case& c :
         {Case{" -0.25 ", -0.25}, Case{"+3", 3.0}, Case{".5", 0.5}, Case{"5.", 5.0}, Case{"1.5e3", 1500.0},
          Case{"2E-2", 0.02}, Case{"0.1", 0.1}, Case{"1e400", std::numeric_limits<double>::infinity()},
          Case{"-1e400", -std::numeric_limits<double>::infinity()}, Case{"1e-400", 0.0},
          Case{"0.000000000001e-400", 0.0}, Case{"Infinity", std::numeric_limits<double>::infinity()},
          Case{"-infinity", -std::numeric_limits<double>::infinity()}}) {
        value = 99;
        EXPECT_TRUE(host::TryParseDouble(c.text, value)) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
    EXPECT_TRUE(host::TryParseDouble("NaN", value));
    EXPECT_TRUE(std::isnan(value));

    // Several of these start with a valid number or are forms that strtod accepts, such as the
    // hexadecimal 0x1p3, so the whole text must match a plain decimal syntax.
    for (const char* bad : {"", ".", "-", "1,5", "1.5.2", "1e", "e5", "0x1p3", "--1", "+-1", "1 .5", "1.5f"}) {
        value = 99;
        EXPECT_FALSE(host::TryParseDouble(bad, value)) << bad;
        EXPECT_EQ(value, 99) << bad;
    }

    float single = 0;
    EXPECT_TRUE(host::TryParseFloat("0.1", single));
    EXPECT_EQ(single, 0.1f);
    // 1e39 fits in a double but exceeds the largest float, about 3.4e38, so overflow is judged by
    // the target type.
    EXPECT_TRUE(host::TryParseFloat("1e39", single));
    EXPECT_TRUE(std::isinf(single));
}

}  // namespace

}  // namespace resident
