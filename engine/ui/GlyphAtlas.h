// GlyphAtlas: the coverage textures that rasterised glyphs are packed into.
//
// Glyphs go onto 8-bit pages row by row ("shelves"); a full page starts a new one, so a
// glyph never moves once placed and a laid-out text stays valid. Each page has an id
// unique in the process and a version that grows whenever pixels are added: a renderer
// uploads a page again when the version differs from the one it holds. Pixel rows run
// top to bottom; a UV of (0, 0) is the first pixel of the first row.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct GlyphAtlasPage {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height coverage values
    std::uint64_t version = 0;
};

class GlyphAtlas {
public:
    struct Slot {
        const GlyphAtlasPage* page = nullptr;
        int x = 0, y = 0, width = 0, height = 0;
    };

    explicit GlyphAtlas(int pageSize = 1024);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Copies a `width` x `height` bitmap (rows `pitch` bytes apart) into the atlas.
    // Returns false only when the bitmap is larger than a page.
    bool Add(int width, int height, const std::uint8_t* pixels, int pitch, Slot& out);

    int PageSize() const { return pageSize_; }
    const std::vector<std::unique_ptr<GlyphAtlasPage>>& Pages() const { return pages_; }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct PageState {
        std::vector<Shelf> shelves;
        int nextY = 0;
    };
    bool Place(PageState& state, int w, int h, int& x, int& y) const;
    GlyphAtlasPage& NewPage();

    int pageSize_;
    std::vector<std::unique_ptr<GlyphAtlasPage>> pages_;
    std::vector<PageState> states_;
};

} // namespace engine
