// Text: a label drawn with a FreeType font (DejaVu Sans unless `_font` names another).
//
// The text is laid out in the rectangle (see TextLayout: nine-way alignment, wrapping,
// truncation, best fit, line spacing, and the `<color=...>` tags when `_richText` is set).
// Glyph bitmaps are rasterised at the canvas's screen pixels so labels stay sharp on any
// window. Its preferred width is the unwrapped text's; its preferred height the wrapped
// text's at the current width.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/TextLayout.h"

#include <memory>
#include <string>

namespace engine {

template <typename T>
class FieldSet;

enum class FontStyle { Normal, Bold };

class Text : public Graphic, public ILayoutElement {
public:
    static void DeclareFields(FieldSet<Text>& f);

    Text();
    ~Text() override;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    const std::string& FontName() const { return _font; }
    void SetFontName(std::string name);
    FontStyle GetFontStyle() const { return _fontStyle; }
    void SetFontStyle(FontStyle style);
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment);
    HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    bool BestFit() const { return _bestFit; }
    void SetBestFit(bool value);
    int MinSize() const { return _minSize; }
    void SetMinSize(int size);
    int MaxSize() const { return _maxSize; }
    void SetMaxSize(int size);
    bool RichText() const { return _richText; }
    void SetRichText(bool value);

    // The font used: `_font` (with "-Bold" for the bold style), else the default font.
    Font* GetFont() const;
    TextSettings Settings(float rasterScale = 1.0f) const;
    // The layout at the current rectangle size (recomputed when anything it depends on changed).
    const TextLayoutResult& Layout(float rasterScale = 1.0f);

    void PopulateMesh(UiMesh& mesh, float pixelsPerUnit) override;

    void CalculateLayoutInputHorizontal() override {}
    float MinWidth() const override { return 0.0f; }
    float PreferredWidth() const override;
    float FlexibleWidth() const override { return -1.0f; }
    float MinHeight() const override { return 0.0f; }
    float PreferredHeight() const override;
    float FlexibleHeight() const override { return -1.0f; }

private:

    std::string _text;
    std::string _font;
    FontStyle _fontStyle = FontStyle::Normal;
    int _fontSize = 14;
    float _lineSpacing = 1.0f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Truncate;
    bool _bestFit = false;
    int _minSize = 10;
    int _maxSize = 40;
    bool _richText = true;

    // Layout and preferred sizes, each kept with the inputs it was made from (compared on
    // use, so fields set straight from designer data are caught too).
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

} // namespace engine
