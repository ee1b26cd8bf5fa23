/*
 * Converts between system-clock times and date text. The formatters break a time into local
 * calendar fields and share one date-and-time layout; the ISO form adds seven fraction digits and
 * the UTC offset. ParseIso8601 reads strictly from left to right through Reader, checks the ranges
 * of the fields, and only then computes the UTC time, returning nullopt for input it rejects.
 */
#include "host/text/DateTimeText.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace resident::host {
namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

struct LocalParts {
    std::tm fields{};
    std::int64_t ticks = 0;  // within the second
};

LocalParts ToLocal(SystemTime time) {
    // Floor, not truncation, keeps the fraction non-negative before 1970: -0.25 s becomes second
    // -1 plus 7,500,000 ticks.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    LocalParts parts;
    parts.ticks = std::chrono::floor<Ticks>(time - seconds).count();
    const std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
    // Fills the caller's struct, unlike localtime, whose shared static result other threads could
    // overwrite.
    localtime_r(&whole, &parts.fields);
    return parts;
}

std::string FormatDateAndTime(const std::tm& fields, char separator) {
    std::array<char, 48> buffer{};
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d%c%02d:%02d:%02d", fields.tm_year + 1900,
                      fields.tm_mon + 1, fields.tm_mday, separator, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // A failed read may already have moved the position, so callers must give up rather than
    // retry. Literal moves only on a match, which lets them try 'T' and then 't'.
    bool Digits(int count, int& value) {
        if (position_ + static_cast<std::size_t>(count) > text_.size()) return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[position_++];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return true;
    }
    bool Literal(char expected) {
        if (position_ >= text_.size() || text_[position_] != expected) return false;
        ++position_;
        return true;
    }
    bool PeekDigit() const { return position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9'; }
    bool AtEnd() const { return position_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

std::string FormatIso8601Local(SystemTime time) {
    const LocalParts parts = ToLocal(time);
    std::string out = FormatDateAndTime(parts.fields, 'T');
    const long offsetMinutes = parts.fields.tm_gmtoff / 60;
    // The sign is printed separately, so the division works on the magnitude: -210 minutes gives
    // "-03:30" instead of a second minus in the minutes.
    const long absoluteMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    std::array<char, 24> buffer{};
    const int length =
        std::snprintf(buffer.data(), buffer.size(), ".%07lld%c%02ld:%02ld", static_cast<long long>(parts.ticks),
                      offsetMinutes < 0 ? '-' : '+', absoluteMinutes / 60, absoluteMinutes % 60);
    out.append(buffer.data(), static_cast<std::size_t>(length));
    return out;
}

std::string NowIso8601Local() {
    return FormatIso8601Local(std::chrono::system_clock::now());
}

std::string FormatLocalDateTime(SystemTime time) {
    return FormatDateAndTime(ToLocal(time).fields, ' ');
}

std::string NowLocalDateTime() {
    return FormatLocalDateTime(std::chrono::system_clock::now());
}

std::optional<SystemTime> ParseIso8601(std::string_view text) {
    Reader reader(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!reader.Digits(4, year) || !reader.Literal('-') || !reader.Digits(2, month) || !reader.Literal('-') ||
        !reader.Digits(2, day) || !(reader.Literal('T') || reader.Literal('t')) || !reader.Digits(2, hour) ||
        !reader.Literal(':') || !reader.Digits(2, minute) || !reader.Literal(':') || !reader.Digits(2, second)) {
        return std::nullopt;
    }
    std::int64_t ticks = 0;
    if (reader.Literal('.')) {
        int count = 0;
        while (reader.PeekDigit()) {
            int digit = 0;
            reader.Digits(1, digit);
            // More than seven digits are rejected rather than rounded, since a tick is the
            // smallest unit kept.
            if (++count > 7) return std::nullopt;
            ticks = ticks * 10 + digit;
        }
        if (count == 0) return std::nullopt;
        // Pads to seven digits so the number counts ticks: ".5" reads as 5 and becomes 5,000,000.
        for (; count < 7; ++count) ticks *= 10;
    }
    int offsetMinutes = 0;
    if (!(reader.Literal('Z') || reader.Literal('z'))) {
        int sign = 0;
        if (reader.Literal('+')) {
            sign = 1;
        } else if (reader.Literal('-')) {
            sign = -1;
        } else {
            // The offset is mandatory; text without one is not assumed to be local or UTC.
            return std::nullopt;
        }
        int offsetHours = 0, offsetMinutePart = 0;
        if (!reader.Digits(2, offsetHours) || !reader.Literal(':') || !reader.Digits(2, offsetMinutePart) ||
            offsetHours > 14 || offsetMinutePart > 59) {
            return std::nullopt;
        }
        offsetMinutes = sign * (offsetHours * 60 + offsetMinutePart);
    }
    if (!reader.AtEnd()) return std::nullopt;

    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // The date check catches days such as February 30, and a leap second written as 60 is
    // rejected.
    if (year < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;

    // Treats the written fields as if they were UTC; subtracting the offset then corrects them, so
    // 12:00+02:00 becomes 10:00 UTC.
    const auto local = std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                       std::chrono::seconds(second) + Ticks(ticks);
    const auto utc = std::chrono::time_point_cast<Ticks>(local - std::chrono::minutes(offsetMinutes));
    // The clock's nanosecond count spans only about 1678 to 2262.
    const auto earliest = std::chrono::ceil<Ticks>(SystemTime::min());
    const auto latest = std::chrono::floor<Ticks>(SystemTime::max());
    // Compared in ticks, where four-digit years fit in 64 bits. The cast below multiplies up to
    // the clock's finer unit and would overflow for a year such as 9999. The bounds are rounded
    // inwards so that both can be converted.
    if (utc < earliest || utc > latest) return std::nullopt;
    return std::chrono::time_point_cast<SystemTime::duration>(utc);
}

}  // namespace resident::host
