/*
 * Checks that time points become ISO 8601 text in the local zone and that such text parses back to
 * the same instant. Formatting depends on the process-wide TZ variable, so those tests run in a
 * fixture that sets a zone rule and puts the former value back. Parsing tests need no fixture,
 * because the accepted texts carry their own offset.
 */
#include "host/text/DateTimeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace resident {

namespace {

using namespace std::chrono;
using host::SystemTime;

// Adds the time of day to midnight UTC of the date, without consulting a time zone, so expected
// instants don't depend on the machine.
constexpr SystemTime Utc(year_month_day date, hours h, minutes m, seconds s, nanoseconds ns = {}) {
    return SystemTime(sys_days(date).time_since_epoch() + h + m + s + ns);
}

// Pins the process time zone with POSIX TZ rules (no tz database needed) and
// restores whatever was set before.
class LocalTimeTextTest : public testing::Test {
protected:
    void TearDown() override {
        // A variable that was unset has to be removed again, as an empty TZ is not the same as
        // none. The tzset call makes the C library reread it.
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    void UseZone(const char* rule) {
        // Only the first call in a test saves the old value; a later one would find the rule set
        // by the call before. The text is copied because setenv may invalidate the pointer from
        // getenv.
        if (!captured_) {
            if (const char* current = std::getenv("TZ")) saved_ = current;
            captured_ = true;
        }
        setenv("TZ", rule, 1);
        tzset();
    }

private:
    bool captured_ = false;
    std::optional<std::string> saved_;
};

TEST_F(LocalTimeTextTest, FormatsLocalTimeWithOffsetAndSevenDigits) {
    const SystemTime time = Utc(2026y / 12 / 22, 21h, 27min, 7s, 123456789ns);
    // POSIX rules count hours west of Greenwich as positive, so -8 means UTC+08:00: 21:27:07 on
    // the 22nd becomes 05:27:07 on the 23rd.
    UseZone("CST-8");
    EXPECT_EQ(host::FormatIso8601Local(time),
              "2026-12-23T05:27:07.1234567+08:00");  // truncated, not rounded
    EXPECT_EQ(host::FormatLocalDateTime(time), "2026-12-23 05:27:07");
    UseZone("<-0330>3:30");
    // Going back 3:30 from 02:00 on January 1 crosses into the previous year. The angle brackets
    // allow a zone name with a sign and digits.
    EXPECT_EQ(host::FormatIso8601Local(Utc(2026y / 1 / 1, 2h, 0min, 0s)), "2025-12-31T22:30:00.0000000-03:30");
    UseZone("UTC0");
    // Just before the epoch: the fraction must come from flooring, not truncating toward zero.
    EXPECT_EQ(host::FormatIso8601Local(SystemTime(-100ns)), "1969-12-31T23:59:59.9999999+00:00");
}

TEST_F(LocalTimeTextTest, FormattedTextParsesBackToTheSameInstant) {
    UseZone("<+0545>-5:45");
    // The fraction is a multiple of 100 ns, so seven digits hold it in full and the round trip can
    // be exact.
    const SystemTime time = Utc(2031y / 7 / 4, 23h, 59min, 58s, 987654300ns);
    const std::string text = host::FormatIso8601Local(time);
    EXPECT_EQ(text, "2031-07-05T05:44:58.9876543+05:45");
    EXPECT_EQ(host::ParseIso8601(text), time);

    const auto now = system_clock::now();
    const auto parsed = host::ParseIso8601(host::NowIso8601Local());
    ASSERT_TRUE(parsed.has_value());
    // The two clock readings are taken apart and the text drops digits below 100 ns, so the test
    // allows a margin.
    EXPECT_LT(abs(*parsed - now), 5s);
}

TEST(DateTimeTextTest, ParsesFractionsAndOffsets) {
    const SystemTime base = Utc(2026y / 12 / 23, 5h, 27min, 7s);
    EXPECT_EQ(host::ParseIso8601("2026-12-23T05:27:07Z"), base);
    EXPECT_EQ(host::ParseIso8601("2026-12-23t05:27:07z"), base);
    EXPECT_EQ(host::ParseIso8601("2026-12-23T05:27:07.5Z"), base + 500ms);
    EXPECT_EQ(host::ParseIso8601("2026-12-23T05:27:07.0000001Z"), base + 100ns);
    EXPECT_EQ(host::ParseIso8601("2026-12-23T06:27:07.25+01:00"), base + 250ms);
    // A negative offset is added back to reach UTC: 01:57:07 plus 3:30 is 05:27:07.
    EXPECT_EQ(host::ParseIso8601("2026-12-23T01:57:07-03:30"), base);
    EXPECT_EQ(host::ParseIso8601("2024-02-29T00:00:00Z"), Utc(2024y / 2 / 29, 0h, 0min, 0s));
}

// Some entries have the right layout but an impossible value, such as February 29 in 2025, hour
// 24, second 60 or offset minute 60. A signed 64-bit count of nanoseconds from 1970 ends in 2262,
// well before year 9999.
TEST(DateTimeTextTest, RejectsMalformedOrAmbiguousText) {
    for (const char* text : {
             "", "2026-12-23T05:27:07",        // no offset
             "2026-12-23T05:27:07.12345678Z",  // eight fraction digits
             "2026-12-23T05:27:07.Z", "2026-12-23 05:27:07Z", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z",
             "2026-12-23T24:00:00Z", "2026-12-23T05:60:00Z", "2026-12-23T05:27:60Z", "2026-12-23T05:27:07+15:00",
             "2026-12-23T05:27:07+0800", "2026-12-23T05:27:07+08:60", "2026-12-23T05:27:07Zjunk", "2026-1-23T05:27:07Z",
             " 2026-12-23T05:27:07Z", "0000-01-01T00:00:00Z",
             "9999-12-31T23:59:59Z",  // beyond what the nanosecond clock can hold
         }) {
        EXPECT_FALSE(host::ParseIso8601(text).has_value()) << text;
    }
}

}  // namespace

}  // namespace resident
