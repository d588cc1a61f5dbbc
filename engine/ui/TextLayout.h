// TextLayout: places a text's glyphs in a rectangle.
//
// Lines break at newlines and, when wrapping, before the word that would cross the
// rectangle's width (a word wider than the whole line breaks between letters). Lines are
// `lineSpacing` font line heights apart; the block is aligned nine ways in the rectangle.
// With vertical truncation, lines that do not fit below the rectangle's top are dropped.
// Best fit picks the largest whole size between minSize and maxSize at which the text
// fits without dropping lines or breaking words; the size used is reported.
#pragma once

#include "engine/ui/Font.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"

#include <glm/vec4.hpp>

#include <string_view>
#include <vector>

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    Font* font = nullptr;
    int fontSize = 14;
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    bool richText = true;
    glm::vec4 color{1.0f};
    float rasterScale = 1.0f; // screen pixels per UI unit, for crisp glyph bitmaps
};

struct GlyphQuad {
    Rect rect; // relative to the text rectangle's lower-left corner, in UI units
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    glm::vec4 color{1.0f};
    const GlyphAtlasPage* page = nullptr;
    char32_t codepoint = 0;
};

struct TextLine {
    std::size_t begin = 0; // index into the styled characters
    std::size_t end = 0;
    float width = 0.0f; // without trailing spaces
    float x = 0.0f;     // left edge after alignment
    float baseline = 0.0f;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> glyphs;
    std::vector<TextLine> lines; // the lines shown
    std::vector<StyledChar> chars;
    int fontSize = 0;       // the size used (differs from the setting under best fit)
    glm::vec2 extent{0.0f}; // widest shown line and height of the shown block
    bool fits = true;       // every line shown and no word broken
};

// Lays `text` out in a rectangle of `size`; `out` is reused to avoid allocations.
void LayoutText(std::string_view text, const TextSettings& settings, glm::vec2 size, TextLayoutResult& out);

// The width of the widest line when nothing wraps.
float PreferredTextWidth(std::string_view text, const TextSettings& settings);
// The height of the block when wrapped at `width` (or not at all with Overflow), at the set font size.
float PreferredTextHeight(std::string_view text, const TextSettings& settings, float width);

} // namespace engine
