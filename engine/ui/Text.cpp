/*
 * Gathers a label's fields into a TextSettings, has the layout functions place or measure the
 * text, and turns the placed glyphs into mesh quads. PopulateMesh goes through Layout, while
 * PreferredWidth and PreferredHeight measure on their own. All three results are kept in one Cache
 * and compared with the current inputs on each call, so the setters only store values and have
 * nothing to invalidate.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.lineSpacing == b.lineSpacing &&
           a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
           a.verticalOverflow == b.verticalOverflow && a.bestFit == b.bestFit && a.minSize == b.minSize &&
           a.maxSize == b.maxSize && a.richText == b.richText && a.color == b.color && a.rasterScale == b.rasterScale;
}

} // namespace

// Three independent entries, each a result beside a copy of the inputs that produced it. The flags
// start false so that an empty text with default settings is not mistaken for a hit.
struct Text::Cache {
    bool valid = false;
    std::string text;
    TextSettings settings;
    glm::vec2 size{0.0f};
    TextLayoutResult result;

    bool widthValid = false;
    std::string widthText;
    TextSettings widthSettings;
    float width = 0.0f;

    bool heightValid = false;
    std::string heightText;
    TextSettings heightSettings;
    float heightFor = 0.0f;
    float height = 0.0f;
};

// The constructor and destructor are defined here because unique_ptr needs the complete Cache
// type, which the header only declares.
Text::Text() : cache_(std::make_unique<Cache>()) {}
Text::~Text() = default;

void Text::SetText(std::string text) { _text = std::move(text); }
void Text::SetFontName(std::string name) { _font = std::move(name); }
void Text::SetFontStyle(FontStyle style) { _fontStyle = style; }
void Text::SetFontSize(int size) { _fontSize = std::max(size, 1); }
// A NaN spacing never equals itself, so SameSettings would fail on each call and the text would be
// laid out again every time.
void Text::SetLineSpacing(float spacing) {
    if (std::isfinite(spacing)) _lineSpacing = spacing;
}
void Text::SetAlignment(TextAnchor alignment) { _alignment = alignment; }
void Text::SetHorizontalOverflow(HorizontalWrapMode mode) { _horizontalOverflow = mode; }
void Text::SetVerticalOverflow(VerticalWrapMode mode) { _verticalOverflow = mode; }
void Text::SetBestFit(bool value) { _bestFit = value; }
void Text::SetMinSize(int size) { _minSize = std::max(size, 1); }
void Text::SetMaxSize(int size) { _maxSize = std::max(size, 1); }
void Text::SetRichText(bool value) { _richText = value; }

// Bold is a separate font found by name: for "Foo" it tries "Foo-Bold", then "Foo", then the
// library default, so a missing bold face falls back to the regular one.
Font* Text::GetFont() const {
    std::string name = _font.empty() ? std::string(FontLibrary::kDefaultFont) : _font;
    if (_fontStyle == FontStyle::Bold) {
        if (auto bold = FontLibrary::Get(name + "-Bold")) return bold.get();
    }
    if (auto font = FontLibrary::Get(name)) return font.get();
    auto fallback = FontLibrary::Default();
    return fallback.get();
}

TextSettings Text::Settings(float rasterScale) const {
    TextSettings s;
    s.font = GetFont();
    s.fontSize = std::max(_fontSize, 1);
    s.lineSpacing = _lineSpacing;
    s.alignment = _alignment;
    s.horizontalOverflow = _horizontalOverflow;
    s.verticalOverflow = _verticalOverflow;
    s.bestFit = _bestFit;
    s.minSize = _minSize;
    s.maxSize = _maxSize;
    s.richText = _richText;
    s.color = DrawColor();
    s.rasterScale = rasterScale;
    return s;
}

// The returned reference points into the cache, and the next call with changed inputs overwrites
// it. Colour and raster scale count as inputs because the glyph quads carry colours and atlas
// coordinates.
const TextLayoutResult& Text::Layout(float rasterScale) {
    Cache& c = *cache_;
    const TextSettings s = Settings(rasterScale);
    const glm::vec2 size = const_cast<Text*>(this)->Rect().GetRect().Size();
    if (!c.valid || c.text != _text || c.size != size || !SameSettings(c.settings, s)) {
        LayoutText(_text, s, size, c.result);
        c.text = _text;
        c.settings = s;
        c.size = size;
        c.valid = true;
    }
    return c.result;
}

void Text::PopulateMesh(UiMesh& mesh, float pixelsPerUnit) {
    const TextLayoutResult& layout = Layout(pixelsPerUnit);
    const engine::Rect r = Rect().GetRect();
    for (const GlyphQuad& g : layout.glyphs) {
        const engine::Rect q{g.rect.x + r.x, g.rect.y + r.y, g.rect.width, g.rect.height};
        // Atlas rows run downwards, so the quad's lower edge takes the larger v.
        mesh.AddRect(q, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, g.color,
                     {UiTextureKind::Glyphs, {}, g.page});
    }
}

float Text::PreferredWidth() const {
    Cache& c = *cache_;
    TextSettings s = Settings();
    // Colour cannot change a width, so a fixed one keeps colour fades from forcing a new
    // measurement.
    s.color = glm::vec4(1.0f);
    if (!c.widthValid || c.widthText != _text || !SameSettings(c.widthSettings, s)) {
        c.width = PreferredTextWidth(_text, s);
        c.widthText = _text;
        c.widthSettings = s;
        c.widthValid = true;
    }
    return c.width;
}

float Text::PreferredHeight() const {
    Cache& c = *cache_;
    TextSettings s = Settings();
    s.color = glm::vec4(1.0f);
    // Wrapping depends on the current width, so the width is part of this entry's key; the height
    // of the rectangle is not.
    const float width = const_cast<Text*>(this)->Rect().GetRect().width;
    if (!c.heightValid || c.heightText != _text || c.heightFor != width || !SameSettings(c.heightSettings, s)) {
        c.height = PreferredTextHeight(_text, s, width);
        c.heightText = _text;
        c.heightSettings = s;
        c.heightFor = width;
        c.heightValid = true;
    }
    return c.height;
}

} // namespace engine
