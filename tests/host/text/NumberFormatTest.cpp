/*
 * Checks host::ToString(value, spec) against tables of expected strings, with one test for each
 * family of specifiers. Row binds a value and its spec into a Case whose call is deferred, and
 * ExpectAll runs the cases in turn, so a mismatch or a throw is reported under that row's label
 * and the remaining rows still run. The tables hold only specs that must succeed; specs that must
 * be rejected are checked apart, by expecting host::FormatError.
 */
#include "host/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/text/FormatError.h"

namespace resident {

namespace {

struct Case {
    std::string label;
    std::function<std::string()> run;
    std::string expected;
};

// T stays the argument's own type because the expected text depends on it: 0.1f has to arrive as a
// float to print "0.1", and an int8_t of -1 has to keep its width to print "FF". Widening every
// value to one common type would change what those rows test.
template <class T>
Case Row(T value, std::string spec, std::string expected) {
    // The lambda captures copies, since it runs in ExpectAll after Row has returned and references
    // to the parameters would dangle.
    return {"\"" + spec + "\" of " + testing::PrintToString(value),
            [value, spec] { return host::ToString(value, spec); }, std::move(expected)};
}

void ExpectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(c.run(), c.expected) << c.label;
        } catch (const std::exception& e) {
            // Caught per case, because an exception that left the loop would end the test and
            // leave the later rows unchecked.
            ADD_FAILURE() << c.label << " threw " << e.what();
        }
    }
}

// The rows pin both ends of plain notation for doubles: 123456789012345 is written out but 1e15 is
// not, and 0.0001 is written out but 0.00001 becomes 1E-05. Among the floats, 16777216 stays plain
// because all eight digits are significant, while 1e7f has one significant digit and takes an
// exponent. With "G3" the precision sets the limit, so 1234.5 becomes 1.23E+03.
TEST(NumberFormatTest, GeneralIsShortestRoundTrip) {
    ExpectAll({
        Row(0.1, "", "0.1"),
        Row(1.0 / 3.0, "", "0.3333333333333333"),
        Row(100.0, "", "100"),
        Row(-1234.5, "", "-1234.5"),
        Row(123456789012345.0, "", "123456789012345"),
        Row(1e15, "", "1E+15"),
        Row(1.5e300, "", "1.5E+300"),
        Row(0.0001, "", "0.0001"),
        Row(0.00001, "", "1E-05"),
        Row(5e-324, "", "5E-324"),
        Row(-0.0, "", "0"),
        Row(0.1f, "", "0.1"),    // from the float, not its double widening
        Row(1e7f, "", "1E+07"),  // floats switch to exponents past 7 digits
        Row(16777216.0f, "", "16777216"),
        Row(1234567.0f, "", "1234567"),
        Row(std::numeric_limits<double>::quiet_NaN(), "", "NaN"),
        Row(-std::numeric_limits<double>::infinity(), "F2", "-Infinity"),
        Row(std::numeric_limits<float>::infinity(), "", "Infinity"),
        Row(1234.5, "G3", "1.23E+03"),
        Row(0.000123456, "g2", "0.00012"),
        Row(std::numeric_limits<std::int64_t>::min(), "", "-9223372036854775808"),
        Row(std::numeric_limits<std::uint64_t>::max(), "", "18446744073709551615"),
        Row(1000, "", "1000"),
    });
}

// Fixed-point rounding works on the exact binary value, halves away from zero.
TEST(NumberFormatTest, FixedRoundsExactValue) {
    // The double nearest 0.15 is 0.1499999999999999944..., so "F1" gives 0.1, whereas the float
    // lies above the tie and gives 0.2. 99.996 checks that a carry runs through every nine and
    // adds an integer digit. "F" without a count means two decimals.
    ExpectAll({
        Row(1.005, "f2", "1.00"),    // 1.00499999999999989...
        Row(2.675, "F2", "2.67"),    // 2.67499999999999982...
        Row(2.0005, "f3", "2.001"),  // 2.00050000000000016...
        Row(0.125, "F2", "0.13"),    // an exact tie rounds away from zero
        Row(-0.125, "F2", "-0.13"),
        Row(2.5, "F0", "3"),
        Row(0.5, "F0", "1"),
        Row(9.995, "F2", "9.99"),
        Row(99.996, "F2", "100.00"),
        Row(0.15, "F1", "0.1"),
        Row(0.15f, "F1", "0.2"),  // the float is 0.15000000596...
        Row(0.1f, "f3", "0.100"),
        Row(-0.001, "F2", "0.00"),  // no "-0.00"
        Row(3.14159, "F", "3.14"),
        Row(1e21, "F0", "1000000000000000000000"),
        Row(7, "F2", "7.00"),
        Row(-7, "f1", "-7.0"),
    });
}

TEST(NumberFormatTest, GroupedPercentAndScientific) {
    // Percent multiplies by 100 before it rounds: -0.0005 becomes -0.05 and then, with one
    // decimal, -0.1. "N" and "P" default to two decimals and "e" to six. The exponent has at least
    // three digits here, unlike the two of the general form (1E+15).
    ExpectAll({
        Row(1234567.5, "N0", "1,234,568"),
        Row(-1234.567, "N2", "-1,234.57"),
        Row(999.999, "N", "1,000.00"),
        Row(123.0, "N1", "123.0"),
        Row(1000000, "N0", "1,000,000"),
        Row(-999, "N0", "-999"),
        Row(0.1234, "P2", "12.34 %"),
        Row(1.0, "P0", "100 %"),
        Row(-0.0005, "P1", "-0.1 %"),
        Row(12.3456, "P1", "1,234.6 %"),
        Row(0.5f, "P", "50.00 %"),
        Row(3, "P0", "300 %"),
        Row(12345.678, "E2", "1.23E+004"),
        Row(0.0, "e", "0.000000e+000"),
        Row(-0.00012, "E0", "-1E-004"),
    });
}

TEST(NumberFormatTest, IntegerOnlySpecifiers) {
    // The count after D is a minimum number of digits without the sign, so -7 with "D3" is -007
    // and 123 with "D2" keeps all its digits. The smallest int64 is included because its magnitude
    // does not fit in an int64, so simply negating it would overflow. The case of the X decides
    // the case of the hex digits.
    ExpectAll({
        Row(42, "D5", "00042"),
        Row(-7, "D3", "-007"),
        Row(123, "D2", "123"),
        Row(std::numeric_limits<std::int64_t>::min(), "D", "-9223372036854775808"),
        Row(255, "X", "FF"),
        Row(255u, "x4", "00ff"),
        Row(-1, "X", "FFFFFFFF"),  // two's complement at the argument's width
        Row(static_cast<std::int8_t>(-1), "X", "FF"),
        Row(std::int64_t{-2}, "x", "fffffffffffffffe"),
    });
}

// Custom patterns see a double rounded to 15 significant digits first, so
// their halves are decided on the decimal text a person would write.
TEST(NumberFormatTest, CustomPatterns) {
    // 1.005 shows the difference from "F2": rounded to 15 digits it is exactly 1.005, a tie that
    // goes up to 1.01, where "F2" sees the binary value below the tie and gives 1.00. A '#' prints
    // no insignificant zero, so 0.001 with "##.##" leaves an empty string. Sections are
    // positive;negative;zero, and a negative section gets no automatic minus: -1.25 becomes
    // (01.3).
    ExpectAll({
        Row(1.5, "##.##", "1.5"),
        Row(0.5, "##.##", ".5"),
        Row(1536.0 / 1024.0, "##.##", "1.5"),
        Row(2.0, "##.##", "2"),
        Row(1.005, "##.##", "1.01"),
        Row(123.456, "##.##", "123.46"),
        Row(-1.5, "##.##", "-1.5"),
        Row(0.0, "##.##", ""),
        Row(0.001, "##.##", ""),
        Row(2.675, "0.00", "2.68"),
        Row(1.45, "0.0", "1.5"),
        Row(0.5, "0.00", "0.50"),
        Row(-0.001, "0.00", "0.00"),
        Row(2, "0.00", "2.00"),
        Row(5, "000", "005"),
        Row(12345, "000", "12345"),
        Row(1234567, "#,##0", "1,234,567"),
        Row(-1234.5, "#,##0", "-1,235"),
        Row(0, "#,##0", "0"),
        Row(12, "#,##0", "12"),
        Row(1234.5, "#,##0.00", "1,234.50"),
        Row(1234567, "#,##0,K", "1,235K"),  // a trailing comma divides by 1000
        Row(0.25, "0%", "25%"),
        Row(0.05, "0.#", "0.1"),
        Row(1.25, "00.0;(00.0);zero", "01.3"),
        Row(-1.25, "00.0;(00.0);zero", "(01.3)"),
        Row(0.0, "00.0;(00.0);zero", "zero"),
        Row(0.01, "0.0;-0.0;zero", "zero"),  // rounds to zero, so the zero section
        Row(5, "'#'0 \\; x", "#5 ; x"),
        Row(1.0f / 3.0f, "0.000000000", "0.333333300"),  // a float keeps 7 digits
    });
}

TEST(NumberFormatTest, InvalidSpecifiersThrow) {
    EXPECT_THROW(host::ToString(1.0, "Q"), host::FormatError);
    EXPECT_THROW(host::ToString(1.0, "D2"), host::FormatError);  // D is for integers
    EXPECT_THROW(host::ToString(1.0, "X"), host::FormatError);
    EXPECT_THROW(host::ToString(1, "C"), host::FormatError);
    EXPECT_THROW(host::ToString(1.0, "F1000"), host::FormatError);
    // One digit, the point and 999 decimals make 1001 characters. With the F1000 check above, this
    // fixes 999 as the largest precision accepted.
    EXPECT_EQ(host::ToString(1.0, "F999").size(), 1001u);
}

}  // namespace

}  // namespace resident
