/*
 * Checks the parser that turns colour-tagged UTF-8 text into a list of codepoints with a colour
 * each, along with the colour reader and the tag stripper that go with it. Tests compare the
 * visible characters first and the colours by index after that, so an index is only used once the
 * text is known to match.
 */
#include "engine/ui/RichText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

std::u32string Codepoints(const std::vector<StyledChar>& chars) {
    std::u32string s;
    for (const StyledChar& c : chars) s.push_back(c.codepoint);
    return s;
}

TEST(RichText, ColourTagsColourTheirSpanAndNest) {
    const glm::vec4 base{0.5f, 0.5f, 0.5f, 0.5f};
    std::vector<StyledChar> chars;
    // Colours behave as a stack: closing red at c brings back cyan for d, and closing cyan brings
    // back the base for e.
    ParseRichText("a<color=#00ffffff>b<color=red>c</color>d</color>e", base, true, chars);
    ASSERT_EQ(Codepoints(chars), U"abcde");
    EXPECT_EQ(chars[0].color, base);
    EXPECT_EQ(chars[1].color, glm::vec4(0, 1, 1, 0.5f)); // tag alpha 1 times the text's 0.5
    EXPECT_EQ(chars[2].color, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(chars[3].color, glm::vec4(0, 1, 1, 0.5f));
    EXPECT_EQ(chars[4].color, base);
}

TEST(RichText, MalformedAndForeignTagsStayAsText) {
    struct Case {
        const char* text;
        const char32_t* shown;
    } cases[] = {
        {"<color=#12345>x</color>", U"<color=#12345>x</color>"}, // five digits
        {"<color=nosuch>x", U"<color=nosuch>x"},
        {"<color=#ff0000", U"<color=#ff0000"}, // never closed with '>'
        {"</color>x", U"</color>x"},           // closing with nothing open
        {"<b>x</b>", U"<b>x</b>"},
        {"1 < 2 > 0", U"1 < 2 > 0"},
        {"<color=#ff0000>open", U"open"}, // an unclosed tag colours to the end
        {"<color=\"#ff0000\">q</color>", U"q"},
    };
    // A rejected opening tag opens nothing, so the closing tag after it has no partner and is
    // shown as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<StyledChar> chars;
        ParseRichText(c.text, glm::vec4(1), true, chars);
        EXPECT_EQ(Codepoints(chars), std::u32string(c.shown));
    }
    std::vector<StyledChar> plain;
    // With rich text switched off even a well-formed tag is ordinary text.
    ParseRichText("<color=red>x</color>", glm::vec4(1), false, plain);
    EXPECT_EQ(Codepoints(plain), U"<color=red>x</color>");
}

TEST(RichText, ColourForms) {
    struct Case {
        const char* text;
        bool ok;
        glm::vec4 color;
    } cases[] = {
        {"#ffff00ff", true, {1, 1, 0, 1}}, {"#FF000080", true, {1, 0, 0, 128 / 255.0f}},
        {"#0000ff", true, {0, 0, 1, 1}},   {"#f00", true, {1, 0, 0, 1}},
        {"Yellow", true, {1, 1, 0, 1}},    {"#ggg", false, {}},
        {"#", false, {}},                  {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts outside the valid range, so a parse that reports success without writing the
        // colour fails the comparison. On failure the output is not checked. In #f00 each digit is
        // doubled, so f reads as ff, or 1.0.
        glm::vec4 color{-1};
        EXPECT_EQ(ParseUiColor(c.text, color), c.ok);
        if (c.ok) {
            EXPECT_EQ(color, c.color);
        }
    }
}

TEST(RichText, Utf8AndStripping) {
    std::vector<StyledChar> chars;
    // The stray \xFF byte becomes one replacement character and z survives after it. The sequence
    // cut off at the end yields one replacement per leftover byte, hence two.
    ParseRichText("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA7\xFFz\xE2\x82", glm::vec4(1), true, chars);
    EXPECT_EQ(Codepoints(chars), (std::u32string{U'\u00E9', U'\u20AC', U'\U0001F527', 0xFFFD, U'z', 0xFFFD, 0xFFFD}));

    // Only the tags go; the spaces around them stay, so the double spaces remain.
    EXPECT_EQ(StripRichText("Do you want to Buy  <color=#00ffffff>AK</color> for  <color=#ffff00ff>2000</color> coins?"),
              "Do you want to Buy  AK for  2000 coins?");
    EXPECT_EQ(StripRichText("</color><b>"), "</color><b>");
}

} // namespace
} // namespace engine
