/*
 * Checks font lookup and the layout of text into lines and glyph quads. The fixture loads the
 * default font and fills in the settings; tests adjust those, lay text out into a result, and
 * compare lines, glyphs and the fit flag. Expected sizes come from the font's own metrics and from
 * measured widths, not from fixed pixel numbers. Layout space has y pointing up, so later lines
 * have smaller baselines, and descenders are negative.
 */
#include "engine/ui/TextLayout.h"

#include "engine/core/Log.h"
#include "support/SourceDir.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to be registered before the default font is asked for, or the lookup
        // could miss the shipped file. If the font is null, the fatal assertion also keeps the
        // test body from running.
        FontLibrary::AddSearchDirectory(testing_support::SourceDir() / "data" / "fonts");
        font = FontLibrary::Default();
        ASSERT_NE(font, nullptr);
        // The settings hold a raw pointer; the shared pointer in the fixture keeps the font alive
        // for as long as they are used.
        settings.font = font.get();
        settings.fontSize = 20;
    }

    // Line bounds are a half-open range into the result's characters, so a space at which the line
    // wrapped is included. The cast to char suits ASCII test text only.
    std::string LineText(const TextLayoutResult& r, std::size_t i) const {
        std::string s;
        for (std::size_t k = r.lines[i].begin; k < r.lines[i].end; ++k) s.push_back(char(r.chars[k].codepoint));
        return s;
    }
    // Measures with the settings as they are at the moment of the call, so a test that changes the
    // size or font must mind the order.
    float Width(const std::string& text) const { return PreferredTextWidth(text, settings); }

    std::shared_ptr<Font> font;
    TextSettings settings;
    TextLayoutResult result;
};

TEST_F(TextLayoutTest, ShippedFontIsDejaVuSansWithSaneMetrics) {
    EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
    EXPECT_EQ(FontLibrary::Get("DejaVuSans-Bold")->StyleName(), "Bold");
    const FontLineMetrics m = font->LineMetrics(20);
    EXPECT_GT(m.ascender, 14.0f);
    EXPECT_LT(m.descender, -3.0f);
    EXPECT_GT(m.lineHeight, m.ascender - m.descender - 0.01f);
    EXPECT_TRUE(font->HasGlyph(U'/'));
    // Advances must scale exactly with size; rounding them to whole pixels could break the
    // doubling.
    EXPECT_FLOAT_EQ(font->Advance(U'W', 40), 2 * font->Advance(U'W', 20));
}

TEST_F(TextLayoutTest, MissingFontIsReportedOnce) {
    int errors = 0;
    Log::SetSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error && message.find("NoSuchFont") != std::string_view::npos) ++errors;
    });
    EXPECT_EQ(FontLibrary::Get("NoSuchFont"), nullptr);
    EXPECT_EQ(FontLibrary::Get("NoSuchFont"), nullptr);
    // The sink captures a local counter by reference, so it has to be removed before the test
    // returns. The checks above are non-fatal, so this line is reached even when they fail.
    Log::SetSink({});
    EXPECT_EQ(errors, 1);
}

TEST_F(TextLayoutTest, SystemFontFoldersComeFromXdgDataDirs) {
    const char* old = std::getenv("XDG_DATA_DIRS");
    // Copied because setenv may invalidate the pointer that getenv returned. The old value is put
    // back before the first assertion, so a failure cannot leak the changed variable into other
    // tests.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_DIRS", "/opt/a:/opt/b", 1);
    const auto dirs = FontLibrary::SearchDirectories();
    if (old)
        setenv("XDG_DATA_DIRS", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
    // The added folder first, then each data directory's font folders in order.
    ASSERT_GE(dirs.size(), 3u);
    EXPECT_EQ(dirs.front(), testing_support::SourceDir() / "data" / "fonts");
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), std::filesystem::path("/opt/a/fonts/truetype/dejavu")), dirs.end());
    EXPECT_LT(std::find(dirs.begin(), dirs.end(), std::filesystem::path("/opt/a/fonts/truetype/dejavu")),
              std::find(dirs.begin(), dirs.end(), std::filesystem::path("/opt/b/fonts/truetype/dejavu")));
}

TEST_F(TextLayoutTest, WrapsBeforeTheWordThatCrossesTheWidth) {
    // The spare unit keeps float rounding from deciding whether the second word fits.
    const float width = Width("alpha beta") + 1;
    LayoutText("alpha beta gamma", settings, {width, 200}, result);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(LineText(result, 0), "alpha beta ");
    EXPECT_EQ(LineText(result, 1), "gamma");
    EXPECT_FLOAT_EQ(result.lines[0].width, Width("alpha beta")); // the trailing space does not count
    EXPECT_TRUE(result.fits);

    // Without wrapping only newlines break.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    LayoutText("alpha beta gamma\nx", settings, {width, 200}, result);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(LineText(result, 0), "alpha beta gamma");
    // The unwrapped first line is wider than the rectangle, and overflowing it still counts as not
    // fitting.
    EXPECT_FALSE(result.fits);
}

TEST_F(TextLayoutTest, WordWiderThanTheLineBreaksBetweenLetters) {
    const float width = Width("abcd") + 0.5f;
    LayoutText("abcdefghij", settings, {width, 500}, result);
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(LineText(result, 0), "abcd");
    EXPECT_EQ(LineText(result, 1), "efgh");
    EXPECT_EQ(LineText(result, 2), "ij");
    // The height of 500 has ample room for three lines, so the flag is false because a word had to
    // be split. Best fit can then prefer a smaller size that keeps words whole.
    EXPECT_FALSE(result.fits);
}

TEST_F(TextLayoutTest, NineWayAlignment) {
    const glm::vec2 rect{300, 200};
    const FontLineMetrics m = font->LineMetrics(20);
    const float lineWidth = Width("Hi");
    // Anchors count along rows from the upper left: the remainder by 3 picks the column and the
    // quotient the row, so 5 is middle right. The block is one line high; in a 200-high rectangle
    // a 20-high block would have its top at 200, 110 or 20. The baseline lies one ascender below
    // that top.
    const float blockTop[3] = {rect.y, (rect.y + (m.ascender - m.descender)) * 0.5f, m.ascender - m.descender};
    const float left[3] = {0, (rect.x - lineWidth) * 0.5f, rect.x - lineWidth};
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        settings.alignment = static_cast<TextAnchor>(a);
        LayoutText("Hi", settings, rect, result);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_NEAR(result.lines[0].x, left[a % 3], 1e-3f);
        EXPECT_NEAR(result.lines[0].baseline, blockTop[a / 3] - m.ascender, 1e-3f);
        // The glyphs are inside the line's box, give or take a pixel of bearing.
        ASSERT_EQ(result.glyphs.size(), 2u);
        EXPECT_GE(result.glyphs[0].rect.x, left[a % 3] - 1);
        EXPECT_LE(result.glyphs[1].rect.Max().x, left[a % 3] + lineWidth + 1);
        EXPECT_LE(result.glyphs[0].rect.Max().y, blockTop[a / 3] + 0.5f);
    }
}

TEST_F(TextLayoutTest, LineSpacingAndVerticalTruncation) {
    const FontLineMetrics m = font->LineMetrics(20);
    settings.lineSpacing = 1.5f;
    LayoutText("a\nb\nc", settings, {100, 1000}, result);
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_NEAR(result.lines[0].baseline - result.lines[1].baseline, 1.5f * m.lineHeight, 1e-3f);
    // Spacing stretches the gaps between baselines and not the first line, so three lines take one
    // line's height plus two gaps.
    EXPECT_NEAR(result.extent.y, (m.ascender - m.descender) + 2 * 1.5f * m.lineHeight, 1e-3f);

    settings.lineSpacing = 1.0f;
    const float twoLines = (m.ascender - m.descender) + m.lineHeight;
    // The rectangle holds two lines and half a unit more. The third needs a whole line height, so
    // it is dropped and the text reported as not fitting; overflow mode below keeps it.
    LayoutText("a\nb\nc", settings, {100, twoLines + 0.5f}, result);
    EXPECT_EQ(result.lines.size(), 2u);
    EXPECT_FALSE(result.fits);
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    LayoutText("a\nb\nc", settings, {100, twoLines + 0.5f}, result);
    EXPECT_EQ(result.lines.size(), 3u);
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
    settings.bestFit = true;
    settings.minSize = 8;
    settings.maxSize = 60;
    const std::string text = "Do you want to Buy  AK for  2000 coins?";
    const glm::vec2 rect{220, 70};
    LayoutText(text, settings, rect, result);
    const int chosen = result.fontSize;
    EXPECT_TRUE(result.fits);
    EXPECT_GT(chosen, 8);
    EXPECT_LT(chosen, 60);
    TextSettings fixed = settings;
    fixed.bestFit = false;
    TextLayoutResult other;
    // Laying out one size larger with best fit off must fail, which shows the search did not stop
    // too early.
    fixed.fontSize = chosen + 1;
    LayoutText(text, fixed, rect, other);
    EXPECT_FALSE(other.fits) << "size " << chosen + 1 << " fits too";

    LayoutText("ok", settings, {500, 500}, result);
    EXPECT_EQ(result.fontSize, 60);
    // When no size in the range fits, the minimum is used and the flag stays false, so callers can
    // tell this from a real fit.
    LayoutText(text, settings, {5, 5}, result);
    EXPECT_EQ(result.fontSize, 8);
    EXPECT_FALSE(result.fits);
}

TEST_F(TextLayoutTest, ColourTagsColourTheGlyphsAndAreNotDrawn) {
    settings.color = {1, 1, 1, 1};
    LayoutText("a <color=#ffff00ff>10</color> / <color=#00ffffff>100</color>", settings, {500, 100}, result);
    std::u32string drawn;
    for (const GlyphQuad& g : result.glyphs) drawn.push_back(g.codepoint);
    // Spaces take up width but produce no quad, so glyph indices skip them: 1 is the first digit
    // of 10, 3 is the slash and 6 the last zero.
    EXPECT_EQ(drawn, U"a10/100");
    EXPECT_EQ(result.glyphs[0].color, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(result.glyphs[1].color, glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(result.glyphs[3].color, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(result.glyphs[6].color, glm::vec4(0, 1, 1, 1));
    EXPECT_FLOAT_EQ(PreferredTextWidth("a <color=red>b</color>", settings), Width("a b"));
}

TEST_F(TextLayoutTest, RasterScaleChangesBitmapsNotLayout) {
    LayoutText("Score 12 / 100", settings, {400, 100}, result);
    TextSettings sharp = settings;
    sharp.rasterScale = 2.0f;
    TextLayoutResult hi;
    LayoutText("Score 12 / 100", sharp, {400, 100}, hi);
    ASSERT_EQ(result.glyphs.size(), hi.glyphs.size());
    ASSERT_EQ(result.lines.size(), hi.lines.size());
    EXPECT_FLOAT_EQ(result.lines[0].width, hi.lines[0].width);
    // Bitmaps differ only by hinting, which snaps edges to whole pixels of the smaller raster.
    for (std::size_t i = 0; i < hi.glyphs.size(); ++i) {
        EXPECT_NEAR(hi.glyphs[i].rect.x, result.glyphs[i].rect.x, 2.0f);
        EXPECT_NEAR(hi.glyphs[i].rect.Max().y, result.glyphs[i].rect.Max().y, 2.0f);
        // Twice the pixels in the atlas for the same area on screen.
        const float loPixels = (result.glyphs[i].uvMax.y - result.glyphs[i].uvMin.y);
        // Dividing the two UV spans gives the ratio of pixel heights as long as both atlas pages
        // are equally high. The wide tolerance allows for whole-pixel rounding of small bitmaps.
        const float hiPixels = (hi.glyphs[i].uvMax.y - hi.glyphs[i].uvMin.y);
        EXPECT_NEAR(hiPixels / loPixels, 2.0f, 0.5f);
    }
    // The atlas holds real coverage where a glyph was placed.
    const GlyphQuad& g = hi.glyphs[0];
    // UVs times the page size give the glyph's pixel box; pixels are stored row by row, one
    // coverage value each. Asking for more than an eighth of them above 128 leaves room for thin
    // strokes while still catching an empty box.
    const int x0 = int(g.uvMin.x * g.page->width), y0 = int(g.uvMin.y * g.page->height);
    const int x1 = int(g.uvMax.x * g.page->width), y1 = int(g.uvMax.y * g.page->height);
    int covered = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) covered += g.page->pixels[std::size_t(y) * g.page->width + x] > 128;
    EXPECT_GT(covered, (x1 - x0) * (y1 - y0) / 8);
}

TEST_F(TextLayoutTest, PreferredHeightFollowsWrapping) {
    const FontLineMetrics m = font->LineMetrics(20);
    const float one = m.ascender - m.descender;
    EXPECT_NEAR(PreferredTextHeight("alpha beta gamma", settings, 1000), one, 1e-3f);
    EXPECT_NEAR(PreferredTextHeight("alpha beta gamma", settings, Width("alpha beta") + 1), one + m.lineHeight, 1e-3f);
    // Empty text has no height at all, rather than that of one blank line.
    EXPECT_FLOAT_EQ(PreferredTextHeight("", settings, 100), 0.0f);
}

} // namespace
} // namespace engine
