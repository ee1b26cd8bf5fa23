/*
 * Turns UTF-8 text into positioned quads with atlas coordinates. Code points become glyphs with
 * advances in rectangle units, each paragraph is cut into tokens and filled into lines, and the
 * lines are then placed by alignment and truncation. Glyphs are looked up at a whole pixel size
 * and scaled back to units, so the atlas serves the screen resolution while positions stay in the
 * rectangle's own space.
 */
#include "host/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/text/Utf8.h"
#include "host/ui/FontLibrary.h"

namespace resident::host {
namespace {

struct Glyph {
    char32_t c;
    GlyphInfo info;
    float advance;  // units
};

using Line = std::vector<Glyph>;

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000';
}

// Trailing spaces are left out, so they neither widen the extent nor shift centred and
// right-aligned lines. A line of spaces alone measures 0.
float Width(const Line& line) {
    std::size_t end = line.size();
    while (end > 0 && IsSpace(line[end - 1].c)) --end;
    float w = 0;
    for (std::size_t i = 0; i < end; ++i) w += line[i].advance;
    return w;
}

// Words, single ideographs and runs of spaces: the pieces a line is filled with.
std::vector<Line> Tokens(const Line& paragraph) {
    std::vector<Line> tokens;
    for (const Glyph& g : paragraph) {
        bool space = IsSpace(g.c), ideograph = IsIdeographic(g.c);
        // A glyph joins the last token only if both are spaces or both are not, and neither is
        // ideographic. "ab  cd" gives three tokens: "ab", the two spaces, and "cd".
        bool joins = !tokens.empty() && !ideograph && !IsIdeographic(tokens.back().back().c) &&
                     IsSpace(tokens.back().back().c) == space;
        if (joins)
            tokens.back().push_back(g);
        else
            tokens.push_back({g});
    }
    return tokens;
}

// Appends at least one line to `lines`, even for an empty paragraph, which is how blank lines keep
// their height.
void Wrap(const Line& paragraph, float maxWidth, std::vector<Line>& lines) {
    Line line;
    float width = 0;  // of `line`, trailing spaces included
    auto flush = [&] {
        lines.push_back(std::move(line));
        line.clear();
        width = 0;
    };
    for (const Line& token : Tokens(paragraph)) {
        float tokenWidth = 0;
        for (const Glyph& g : token) tokenWidth += g.advance;
        bool space = IsSpace(token.front().c);
        // Spaces never cause a break themselves; they may hang over the edge because Width ignores
        // them at the end. Testing Width(line) > 0 stops a line of nothing but spaces from being
        // closed ahead of the first word.
        if (!space && !line.empty() && Width(line) > 0 && width + tokenWidth > maxWidth) flush();
        if (!space && tokenWidth > maxWidth) {
            // A word wider than the line goes character by character.
            for (const Glyph& g : token) {
                // A glyph wider than the whole line is still placed when the line is empty, so a
                // very narrow rectangle gives one glyph per line.
                if (!line.empty() && width + g.advance > maxWidth) flush();
                line.push_back(g);
                width += g.advance;
            }
            continue;
        }
        if (space && line.empty() && !lines.empty()) continue;  // a wrapped line does not start with spaces
        line.insert(line.end(), token.begin(), token.end());
        width += tokenWidth;
    }
    lines.push_back(std::move(line));
}

// Rounds to a whole screen pixel: 10.3 units at 2 pixels per unit is 20.6 pixels, which becomes
// 21, or 10.5 units.
float Snap(float units, float pixelsPerUnit) {
    return pixelsPerUnit > 0 ? std::round(units * pixelsPerUnit) / pixelsPerUnit : units;
}

TextLayout LayoutOnce(std::string_view text, const TextSettings& s, FontLibrary& fonts);

}  // namespace

bool IsIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

TextLayout LayoutText(std::string_view text, const TextSettings& s, FontLibrary& fonts) {
    std::uint64_t clears = fonts.atlas().clears();
    TextLayout out = LayoutOnce(text, s, fonts);
    // Glyphs found before the atlas started over are gone; the second pass finds them all in the new one.
    if (fonts.atlas().clears() != clears) out = LayoutOnce(text, s, fonts);
    return out;
}

namespace {
TextLayout LayoutOnce(std::string_view text, const TextSettings& s, FontLibrary& fonts) {
    TextLayout out;
    if (s.fontSize <= 0 || !fonts.Available(s.font)) return out;
    // Font size 14 at 1.5 pixels per unit asks for 21-pixel glyphs, and k is then 14 / 21. As k
    // comes from the clamped size, text beyond 512 pixels keeps its size in units and has its
    // glyphs scaled up.
    int pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(s.fontSize) * s.pixelsPerUnit)), 1, 512);
    float k = static_cast<float>(s.fontSize) / static_cast<float>(pixelSize);  // units per atlas pixel
    FontMetrics metrics = fonts.Metrics(s.font, pixelSize);
    float lineHeight = metrics.lineHeight * k * s.lineSpacing;
    float ascent = metrics.ascender * k;

    std::vector<Line> lines;
    Line paragraph;
    float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? s.size.x : std::numeric_limits<float>::max();
    for (char32_t c : Utf8CodePoints(text)) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            Wrap(paragraph, maxWidth, lines);
            paragraph.clear();
            continue;
        }
        GlyphInfo info = fonts.Glyph(s.font, pixelSize, c);
        paragraph.push_back({c, info, info.advance * k});
    }
    // The last paragraph has no '\n' to close it. This call also means that empty text counts as
    // one line and "a\n" as two.
    Wrap(paragraph, maxWidth, lines);

    out.lineCount = static_cast<int>(lines.size());
    int visible = out.lineCount;
    // The half unit of slack keeps a line that misses by a rounding error: height 40 with lines of
    // 20.1 gives 40.5 / 20.1, so two lines, where 40 / 20.1 would give one.
    if (s.verticalOverflow == VerticalWrapMode::Truncate && lineHeight > 0)
        visible = std::min(visible, static_cast<int>(std::floor((s.size.y + 0.5f) / lineHeight)));
    out.visibleLines = visible;
    for (const Line& l : lines) out.extent.x = std::max(out.extent.x, Width(l));
    out.extent.y = lineHeight * static_cast<float>(out.lineCount);

    float total = lineHeight * static_cast<float>(visible);
    // The anchors are declared row by row, three to a row: MiddleRight is 5, so column 2 and row
    // 1. For a middle row in a height of 100 with 40 of text, top is 70, leaving 30 above and
    // below.
    int column = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    float top = row == 0 ? s.size.y : row == 1 ? (s.size.y + total) / 2 : total;
    float atlasSize = static_cast<float>(fonts.atlas().width());
    for (int i = 0; i < visible; ++i) {
        const Line& line = lines[static_cast<std::size_t>(i)];
        float w = Width(line);
        float x = column == 0 ? 0 : column == 1 ? (s.size.x - w) / 2 : s.size.x - w;
        float baseline = Snap(top - static_cast<float>(i) * lineHeight - ascent, s.pixelsPerUnit);
        float pen = Snap(x, s.pixelsPerUnit);
        for (const Glyph& g : line) {
            const AtlasSlot& slot = g.info.slot;
            // A glyph without an image adds no quad, but the pen still moves on by its advance
            // below.
            if (g.info.found && slot.width > 0 && slot.height > 0) {
                TextQuad q;
                q.character = g.c;
                q.min = {pen + static_cast<float>(g.info.left) * k,
                         baseline + static_cast<float>(g.info.top - slot.height) * k};
                q.max = {q.min.x + static_cast<float>(slot.width) * k, q.min.y + static_cast<float>(slot.height) * k};
                // Atlas rows run top-down from v = 0.
                q.uvMin = {static_cast<float>(slot.x) / atlasSize,
                           static_cast<float>(slot.y + slot.height) / atlasSize};
                q.uvMax = {static_cast<float>(slot.x + slot.width) / atlasSize, static_cast<float>(slot.y) / atlasSize};
                out.quads.push_back(q);
            }
            pen += g.advance;
        }
    }
    // Read after every glyph lookup, so it describes the atlas the coordinates were made for;
    // Text::Layout compares it later.
    out.atlasGeneration = fonts.atlas().generation();
    return out;
}
}  // namespace

}  // namespace resident::host
