// Font: one font face read with FreeType, its metrics and its rasterised glyphs.
//
// Layout uses the face's unhinted design metrics scaled to the text's size, so where a
// line breaks does not depend on the screen's resolution. Bitmaps are rasterised at the
// size in screen pixels (the text's size times its canvas scale) into the font's glyph
// atlas, once per code point and pixel size.
//
// FontLibrary finds fonts by name ("DejaVuSans" is the file DejaVuSans.ttf) in its search
// directories: the ones added by the host (the game's data/fonts first), then the fonts
// folders of the system's data directories listed in XDG_DATA_DIRS.
#pragma once

#include "engine/ui/GlyphAtlas.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FontLineMetrics {
    float ascender = 0.0f;   // above the baseline
    float descender = 0.0f;  // below it (negative)
    float lineHeight = 0.0f; // baseline to baseline
};

struct GlyphBitmap {
    const GlyphAtlasPage* page = nullptr; // null for glyphs with no pixels (spaces)
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    glm::vec2 bearing{0.0f}; // left and top edges from the pen position on the baseline, in pixels
    glm::vec2 size{0.0f};    // in pixels
};

class Font {
public:
    // Reads a font file; on failure returns null and sets `error` to a message naming the file.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, std::string* error = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& FamilyName() const;
    const std::string& StyleName() const;

    FontLineMetrics LineMetrics(float size) const;
    float Advance(char32_t codepoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    bool HasGlyph(char32_t codepoint) const;

    // The glyph's bitmap at `pixelSize` (clamped to 1..512), rasterised on first use.
    const GlyphBitmap& Bitmap(char32_t codepoint, int pixelSize);
    const GlyphAtlas& Atlas() const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class FontLibrary {
public:
    static constexpr std::string_view kDefaultFont = "DejaVuSans";

    // Directories searched first, in the order added.
    static void AddSearchDirectory(const std::filesystem::path& directory);
    static std::vector<std::filesystem::path> SearchDirectories();
    // The font of that name, loaded once; null (and one logged error) when no directory has it.
    static std::shared_ptr<Font> Get(std::string_view name);
    static std::shared_ptr<Font> Default() { return Get(kDefaultFont); }
};

} // namespace engine
