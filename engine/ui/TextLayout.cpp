/*
 * Breaks styled characters into lines, measures the block and places one textured quad for each
 * visible glyph. LayoutText parses the text once, picks a font size, measures at that size through
 * MeasureAt, then walks the shown lines with a pen. The preferred-size functions share the parsing
 * and BreakLines but skip best fit, truncation and glyph placement. Coordinates have y pointing up
 * from the rectangle's lower edge.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Slack for float sums, so that a line whose width equals the limit is not wrapped or dropped over
// a rounding error.
constexpr float kEpsilon = 1e-3f;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

struct Measurer {
    Font& font;
    float size;

    // A tab is as wide as four spaces, and other control characters take no room.
    float Advance(char32_t c) const {
        if (c == U'\t') return 4.0f * font.Advance(U' ', size);
        if (c < 0x20) return 0.0f;
        return font.Advance(c, size);
    }
    // A prev of 0 marks the start of a line, where there is nothing to kern against.
    float Kern(char32_t prev, char32_t c) const { return prev ? font.Kerning(prev, c, size) : 0.0f; }
    float RawWidth(const std::vector<StyledChar>& chars, std::size_t b, std::size_t e) const {
        float w = 0.0f;
        char32_t prev = 0;
        for (std::size_t i = b; i < e; ++i) {
            w += Kern(prev, chars[i].codepoint) + Advance(chars[i].codepoint);
            prev = chars[i].codepoint;
        }
        return w;
    }
    // Spaces at the end of a line would push right-aligned and centred text off its place, so "ab
    // " measures the same as "ab".
    float TrimmedWidth(const std::vector<StyledChar>& chars, std::size_t b, std::size_t e) const {
        while (e > b && IsSpace(chars[e - 1].codepoint)) --e;
        return RawWidth(chars, b, e);
    }
};

// Splits the characters into lines; `wrapWidth` <= 0 or infinite means no wrapping.
void BreakLines(const std::vector<StyledChar>& chars, const Measurer& m, float wrapWidth,
                std::vector<TextLine>& lines, bool& brokeWord) {
    lines.clear();
    brokeWord = false;
    // Empty text gives no lines at all, while "a\n" gives two, the second one empty, because the
    // final push always runs.
    if (chars.empty()) return;
    // Only a non-finite width turns wrapping off. A width of 0 still wraps, down to one visible
    // character per line.
    const bool wrap = std::isfinite(wrapWidth);
    const auto push = [&](std::size_t b, std::size_t e) { lines.push_back({b, e, m.TrimmedWidth(chars, b, e)}); };
    std::size_t start = 0, lastBreak = kNone;
    float pen = 0.0f;
    char32_t prev = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].codepoint;
        if (c == U'\n') {
            push(start, i);
            start = i + 1;
            pen = 0.0f;
            prev = 0;
            lastBreak = kNone;
            continue;
        }
        float adv = m.Kern(prev, c) + m.Advance(c);
        // Spaces never start a new line; they hang past the edge. Requiring i > start leaves at
        // least one character on each wrapped line, so a very narrow width cannot loop forever. It
        // is a loop because the word carried down may itself be too wide and need a second break.
        // With characters 10 wide and a limit of 50, "abc defg" overflows at "e", and the line
        // breaks before "d".
        while (wrap && !IsSpace(c) && i > start && pen + adv > wrapWidth + kEpsilon) {
            if (lastBreak != kNone && lastBreak > start) {
                push(start, lastBreak);
                start = lastBreak;
            } else {
                push(start, i);
                brokeWord = true;
                start = i;
            }
            lastBreak = kNone;
            // Characters between the break and i have moved to the new line, so the pen is
            // measured again from its start, without kerning across the break.
            pen = m.RawWidth(chars, start, i);
            prev = i > start ? chars[i - 1].codepoint : 0;
            adv = m.Kern(prev, c) + m.Advance(c);
        }
        pen += adv;
        prev = c;
        // The break falls after the space, which stays on the upper line and is trimmed from its
        // width.
        if (IsSpace(c)) lastBreak = i + 1;
    }
    push(start, chars.size());
}

// The first line takes ascender minus descender and each further line one step. With ascender 12,
// descender -4 and step 20, three lines take 16 + 40 = 56.
float BlockHeight(const FontLineMetrics& metrics, float lineStep, std::size_t lines) {
    if (lines == 0) return 0.0f;
    return (metrics.ascender - metrics.descender) + static_cast<float>(lines - 1) * lineStep;
}

struct Measure {
    std::size_t shown = 0;
    float height = 0.0f;
    float width = 0.0f;
    bool fits = true;
};

// Fills `lines` with every line, including those beyond `shown`; the caller cuts the list. Height
// and width cover the shown lines only, but `fits` judges the whole text, whatever the overflow
// modes.
Measure MeasureAt(std::vector<TextLine>& lines, const std::vector<StyledChar>& chars, const TextSettings& s,
                  int size, glm::vec2 rect) {
    const Measurer m{*s.font, static_cast<float>(size)};
    const float wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(rect.x, 0.0f)
                                                                         : std::numeric_limits<float>::infinity();
    bool brokeWord = false;
    BreakLines(chars, m, wrap, lines, brokeWord);
    const FontLineMetrics metrics = s.font->LineMetrics(static_cast<float>(size));
    const float step = metrics.lineHeight * s.lineSpacing;
    Measure out;
    out.shown = lines.size();
    const float fullHeight = BlockHeight(metrics, step, lines.size());
    // Lines go from the bottom until the block fits. In the example of 56 units, a height of 40
    // keeps two lines (36), and a height below 16 keeps none.
    if (s.verticalOverflow == VerticalWrapMode::Truncate)
        while (out.shown > 0 && BlockHeight(metrics, step, out.shown) > rect.y + kEpsilon) --out.shown;
    out.height = BlockHeight(metrics, step, out.shown);
    float widest = 0.0f;
    for (const TextLine& line : lines) widest = std::max(widest, line.width);
    for (std::size_t i = 0; i < out.shown; ++i) out.width = std::max(out.width, lines[i].width);
    out.fits = !brokeWord && fullHeight <= rect.y + kEpsilon && widest <= rect.x + kEpsilon;
    return out;
}

} // namespace

void LayoutText(std::string_view text, const TextSettings& s, glm::vec2 rect, TextLayoutResult& out) {
    out.glyphs.clear();
    out.lines.clear();
    out.extent = {0.0f, 0.0f};
    out.fits = true;
    out.fontSize = s.fontSize;
    if (!s.font) return;
    ParseRichText(text, s.color, s.richText, out.chars);

    int size = std::max(1, s.fontSize);
    if (s.bestFit) {
        int lo = std::max(1, s.minSize), hi = std::max(lo, s.maxSize);
        if (MeasureAt(out.lines, out.chars, s, hi, rect).fits) {
            size = hi;
        } else {
            // Largest fitting size in [lo, hi); lo when none fits.
            size = lo;
            // Bisection relies on smaller sizes fitting whenever a larger one does. With sizes 10
            // to 40, it tries 40, then 24, then 32 if 24 fits.
            int a = lo, b = hi - 1;
            while (a <= b) {
                const int mid = a + (b - a) / 2;
                if (MeasureAt(out.lines, out.chars, s, mid, rect).fits) {
                    size = mid;
                    a = mid + 1;
                } else {
                    b = mid - 1;
                }
            }
        }
    }
    out.fontSize = size;
    // The lines left by the search belong to its last probe, which may not be the chosen size, so
    // they are measured again.
    const Measure measure = MeasureAt(out.lines, out.chars, s, size, rect);
    out.lines.resize(measure.shown);
    out.fits = measure.fits;
    out.extent = {measure.width, measure.height};

    const float fsize = static_cast<float>(size);
    const Measurer m{*s.font, fsize};
    const FontLineMetrics metrics = s.font->LineMetrics(fsize);
    const float step = metrics.lineHeight * s.lineSpacing;
    const glm::vec2 align = AnchorFraction(s.alignment);
    // A fraction of 0 puts the block at the top and 1 at the bottom. A block 40 high in a
    // rectangle of 100 at 0.5 has its top at 70. An overflowing block makes the difference
    // negative and spills out evenly when centred.
    const float top = rect.y - (rect.y - measure.height) * align.y;
    const float rasterScale = s.rasterScale > 0.0f && std::isfinite(s.rasterScale) ? s.rasterScale : 1.0f;
    // Bitmaps need a whole pixel size, while the pen works in UI units. At size 15 and scale 1.25,
    // 18.75 rounds to 19 pixels, and toUnits of 15/19 brings the bitmap back to size 15.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fsize * rasterScale)));
    const float toUnits = fsize / static_cast<float>(pixelSize);

    for (std::size_t li = 0; li < out.lines.size(); ++li) {
        TextLine& line = out.lines[li];
        line.baseline = top - metrics.ascender - static_cast<float>(li) * step;
        line.x = (rect.x - line.width) * align.x;
        float pen = line.x;
        char32_t prev = 0;
        for (std::size_t ci = line.begin; ci < line.end; ++ci) {
            const StyledChar& sc = out.chars[ci];
            pen += m.Kern(prev, sc.codepoint);
            if (sc.codepoint >= 0x20 && !IsSpace(sc.codepoint)) {
                const GlyphBitmap& bm = s.font->Bitmap(sc.codepoint, pixelSize);
                // Without an atlas page there is no quad, but the pen still advances, so later
                // glyphs keep their places.
                if (bm.page) {
                    GlyphQuad q;
                    const glm::vec2 size2 = bm.size * toUnits;
                    q.rect = {pen + bm.bearing.x * toUnits, line.baseline + bm.bearing.y * toUnits - size2.y, size2.x,
                              size2.y};
                    q.uvMin = bm.uvMin;
                    q.uvMax = bm.uvMax;
                    q.color = sc.color;
                    q.page = bm.page;
                    q.codepoint = sc.codepoint;
                    out.glyphs.push_back(q);
                }
            }
            pen += m.Advance(sc.codepoint);
            prev = sc.codepoint;
        }
    }
}

float PreferredTextWidth(std::string_view text, const TextSettings& s) {
    if (!s.font) return 0.0f;
    std::vector<StyledChar> chars;
    std::vector<TextLine> lines;
    ParseRichText(text, s.color, s.richText, chars);
    bool broke = false;
    BreakLines(chars, Measurer{*s.font, static_cast<float>(std::max(1, s.fontSize))},
               std::numeric_limits<float>::infinity(), lines, broke);
    float widest = 0.0f;
    for (const TextLine& line : lines) widest = std::max(widest, line.width);
    return widest;
}

// Lines are counted without truncation, so the result is the height the whole text needs at this
// width.
float PreferredTextHeight(std::string_view text, const TextSettings& s, float width) {
    if (!s.font) return 0.0f;
    std::vector<StyledChar> chars;
    std::vector<TextLine> lines;
    ParseRichText(text, s.color, s.richText, chars);
    const float size = static_cast<float>(std::max(1, s.fontSize));
    const float wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(width, 0.0f)
                                                                         : std::numeric_limits<float>::infinity();
    bool broke = false;
    BreakLines(chars, Measurer{*s.font, size}, wrap, lines, broke);
    const FontLineMetrics metrics = s.font->LineMetrics(size);
    return BlockHeight(metrics, metrics.lineHeight * s.lineSpacing, lines.size());
}

} // namespace engine
