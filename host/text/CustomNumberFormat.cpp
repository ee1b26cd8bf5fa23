/*
 * Renders a decimal number through a custom pattern. FormatCustom splits the pattern into
 * sections, picks one by sign and zero, then scales and rounds a copy of the number before
 * rendering it. AnalyzeSection and RenderSection both walk a section through ScanSection, so the
 * placeholder counts of the first pass match the positions the second pass computes from them.
 * Rounding can turn the value into zero, in which case the choice of section is made once more.
 */
#include "host/text/CustomNumberFormat.h"

#include <algorithm>
#include <array>

namespace resident::host::text {
namespace {

enum class TokenKind { Digit, Zero, Point, Comma, Percent, Literal };

// `text` is filled only for Percent and Literal tokens. A literal views the caller's pattern, so
// it must not outlive that string.
struct Token {
    TokenKind kind;
    std::string_view text;
};

// Characters that end a run of plain text in ScanSection. A ';' left in the last section still
// comes out as text, because a run always takes its first character unchecked.
bool IsPatternCharacter(char c) {
    return c == '#' || c == '0' || c == '.' || c == ',' || c == '%' || c == '\'' || c == '"' || c == '\\' || c == ';';
}

template <class Visitor>
void ScanSection(std::string_view section, Visitor&& visit) {
    std::size_t i = 0;
    while (i < section.size()) {
        const char c = section[i];
        switch (c) {
            case '#':
                visit(Token{TokenKind::Digit, {}});
                ++i;
                break;
            case '0':
                visit(Token{TokenKind::Zero, {}});
                ++i;
                break;
            case '.':
                visit(Token{TokenKind::Point, {}});
                ++i;
                break;
            case ',':
                visit(Token{TokenKind::Comma, {}});
                ++i;
                break;
            case '%':
                visit(Token{TokenKind::Percent, "%"});
                ++i;
                break;
            case '\'':
            case '"': {
                // An unterminated quote runs to the end rather than failing.
                const auto end = std::min(section.find(c, i + 1), section.size());
                visit(Token{TokenKind::Literal, section.substr(i + 1, end - i - 1)});
                i = std::min(end + 1, section.size());
                break;
            }
            case '\\':
                if (i + 1 < section.size()) visit(Token{TokenKind::Literal, section.substr(i + 1, 1)});
                // A backslash at the very end emits nothing and moves i past the size, which the
                // loop condition allows for.
                i += 2;
                break;
            default: {
                std::size_t end = i + 1;
                while (end < section.size() && !IsPatternCharacter(section[end])) ++end;
                visit(Token{TokenKind::Literal, section.substr(i, end - i)});
                i = end;
                break;
            }
        }
    }
}

// Splits "positive;negative;zero", honouring quotes and escapes.
std::array<std::string_view, 3> SplitSections(std::string_view format, int& count) {
    // Splitting stops after two separators, so the third section keeps any further ';' as text.
    // The count is always 1 to 3, and "0;" gives two sections with the second one empty.
    std::array<std::string_view, 3> sections{};
    count = 0;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size() && count < 2; ++i) {
        const char c = format[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            // Steps over the escaped character, so an escaped ';' or quote neither splits nor
            // opens a quoted run.
            ++i;
        } else if (c == ';') {
            sections[static_cast<std::size_t>(count++)] = format.substr(start, i - start);
            start = i + 1;
        }
    }
    sections[static_cast<std::size_t>(count++)] = format.substr(std::min(start, format.size()));
    return sections;
}

struct PatternLayout {
    int integerPlaceholders = 0;
    int minIntegerDigits = 0;
    int fractionPlaceholders = 0;
    int minFractionDigits = 0;
    bool grouping = false;
    int powerOfTen = 0;  // from '%' (x100) and commas before the point (/1000)
};

PatternLayout AnalyzeSection(std::string_view section) {
    PatternLayout layout;
    bool inFraction = false;
    int firstIntegerZero = -1;
    int lastFractionZero = -1;
    int pendingCommas = 0;
    ScanSection(section, [&](const Token& token) {
        switch (token.kind) {
            case TokenKind::Digit:
            case TokenKind::Zero:
                if (inFraction) {
                    // Stores the index before it is incremented: in "0.0#0#" the last fraction
                    // zero has index 2, so at least three fraction digits are shown.
                    if (token.kind == TokenKind::Zero) lastFractionZero = layout.fractionPlaceholders;
                    ++layout.fractionPlaceholders;
                    break;
                }
                if (token.kind == TokenKind::Zero && firstIntegerZero < 0) {
                    firstIntegerZero = layout.integerPlaceholders;
                }
                // A comma between digit placeholders asks for thousands separators.
                if (pendingCommas > 0) layout.grouping = true;
                // Only commas still pending after the last integer placeholder count as scaling.
                // "#,##0,," groups by thousands and leaves two pending, which gives a power of ten
                // of -6.
                pendingCommas = 0;
                ++layout.integerPlaceholders;
                break;
            case TokenKind::Point:
                inFraction = true;
                break;
            case TokenKind::Comma:
                // Commas before the first integer placeholder or after the point have no effect.
                if (!inFraction && layout.integerPlaceholders > 0) ++pendingCommas;
                break;
            case TokenKind::Percent:
                layout.powerOfTen += 2;
                break;
            case TokenKind::Literal:
                break;
        }
    });
    // Commas right after the last integer placeholder divide by 1000 each.
    layout.powerOfTen -= 3 * pendingCommas;
    // Every integer placeholder from the first '0' rightwards is mandatory: "#0##" has four
    // placeholders with the zero at index 1, so at least three digits are shown.
    if (firstIntegerZero >= 0) layout.minIntegerDigits = layout.integerPlaceholders - firstIntegerZero;
    layout.minFractionDigits = lastFractionZero + 1;
    return layout;
}

std::string RenderSection(std::string_view section, const PatternLayout& layout, const DecimalNumber& number,
                          bool withSign) {
    // The scale counts the digits before the point. Digits 125 with scale 2 mean 12.5: two integer
    // digits and one fraction digit. A scale of zero or less leaves no integer digits, so 0.5
    // under "#.0" prints ".5".
    const int valueIntegerDigits = number.IsZero() ? 0 : std::max(number.scale, 0);
    const int valueFractionDigits =
        number.IsZero() ? 0 : std::max(0, static_cast<int>(number.digits.size()) - number.scale);
    const int shownInteger = std::max(valueIntegerDigits, layout.minIntegerDigits);
    // Placeholders cap the fraction and zeros set its minimum. Under "0.0##", 1.25 shows two
    // digits and 3 shows one.
    const int shownFraction =
        std::min(layout.fractionPlaceholders, std::max(valueFractionDigits, layout.minFractionDigits));

    std::string out;
    // The sign goes ahead of everything, including literal text at the start of the section.
    if (withSign) out += '-';
    // Position 0 is the units digit and positions grow to the left. The separator follows
    // positions 3, 6 and so on, so it lands between groups and never after the units.
    const auto emitInteger = [&](int position) {
        out += number.DigitAt(position);
        if (layout.grouping && position > 0 && position % 3 == 0) out += ',';
    };
    bool inFraction = false;
    int integerIndex = 0;
    int fractionIndex = 0;
    ScanSection(section, [&](const Token& token) {
        switch (token.kind) {
            case TokenKind::Digit:
            case TokenKind::Zero:
                if (inFraction) {
                    if (fractionIndex < shownFraction) out += number.DigitAt(-1 - fractionIndex);
                    ++fractionIndex;
                    break;
                }
                {
                    const int position = layout.integerPlaceholders - 1 - integerIndex;
                    // Digits beyond the placeholders all go where the first one stands.
                    if (integerIndex == 0) {
                        // With 12345 under "00", the first placeholder stands at position 1, so
                        // positions 4, 3 and 2 are written here and position 1 just below.
                        for (int p = shownInteger - 1; p > position; --p) emitInteger(p);
                    }
                    // A '#' left of the shown digits prints nothing: 5 under "###" skips positions
                    // 2 and 1.
                    if (position < shownInteger) emitInteger(position);
                    ++integerIndex;
                }
                break;
            case TokenKind::Point:
                if (inFraction) break;
                // A pattern such as ".00" has no placeholder to carry the integer part, so it is
                // written at the point: 12.5 becomes "12.50".
                if (layout.integerPlaceholders == 0) {
                    for (int p = shownInteger - 1; p >= 0; --p) emitInteger(p);
                }
                // The point disappears along with the fraction, so 3 under "0.##" is "3".
                if (shownFraction > 0) out += '.';
                inFraction = true;
                break;
            case TokenKind::Comma:
                break;
            case TokenKind::Percent:
            case TokenKind::Literal:
                out += token.text;
                break;
        }
    });
    return out;
}

}  // namespace

std::string FormatCustom(const DecimalNumber& value, std::string_view format) {
    int sectionCount = 0;
    const auto sections = SplitSections(format, sectionCount);
    std::size_t chosen = 0;
    // An empty section counts as absent and falls back to the first, so "0;;" formats negatives
    // and zeros with "0".
    if (value.IsZero() && sectionCount >= 3 && !sections[2].empty()) {
        chosen = 2;
    } else if (value.negative && !value.IsZero() && sectionCount >= 2 && !sections[1].empty()) {
        chosen = 1;
    }
    for (;;) {
        const auto section = sections[chosen];
        const PatternLayout layout = AnalyzeSection(section);
        // Each pass starts from the untouched value, because sections can differ in scaling and in
        // fraction placeholders.
        DecimalNumber number = value;
        // Shifting the scale multiplies without touching the digits: 0.25 has scale 0, and "0%"
        // raises it to 2, giving "25%". This must precede rounding, which would otherwise cut
        // digits the shift brings into view.
        if (!number.IsZero()) number.scale += layout.powerOfTen;
        number.RoundToFraction(layout.fractionPlaceholders);
        // A value that rounds to zero takes the zero section when there is one.
        if (number.IsZero() && chosen != 2 && sectionCount >= 3 && !sections[2].empty()) {
            // Happens at most once, since the condition above excludes section 2.
            chosen = 2;
            continue;
        }
        // Only the first section gets an automatic sign; the negative section's own text has to
        // show it.
        return RenderSection(section, layout, number, chosen == 0 && number.ShowsSign());
    }
}

}  // namespace resident::host::text
