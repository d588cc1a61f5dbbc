/*
 * Packs glyph bitmaps into square pages using shelves, horizontal strips filled from left to
 * right. Add tries the existing pages in order through Place, opens a new page when none has room,
 * then copies the rows in and raises the page's version.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine {

namespace {
constexpr int kGap = 1; // empty pixels around each glyph so filtering never bleeds between glyphs
std::atomic<int> nextPageId{1};
} // namespace

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(std::max(pageSize, 16)) {}

GlyphAtlasPage& GlyphAtlas::NewPage() {
    auto page = std::make_unique<GlyphAtlasPage>();
    page->id = nextPageId++;
    page->width = pageSize_;
    page->height = pageSize_;
    page->pixels.assign(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
    pages_.push_back(std::move(page));
    // states_ runs parallel to pages_: the same index must refer to the same page in both.
    states_.emplace_back();
    return *pages_.back();
}

bool GlyphAtlas::Place(PageState& state, int w, int h, int& x, int& y) const {
    // The lowest shelf that the glyph fits on without wasting more than half its height.
    for (Shelf& shelf : state.shelves) {
        // A glyph 10 high may use shelves 10 to 20 high; one of 21 is refused because 10 * 2 < 21.
        if (h <= shelf.height && h * 2 >= shelf.height && shelf.x + w <= pageSize_) {
            x = shelf.x;
            y = shelf.y;
            shelf.x += w;
            return true;
        }
    }
    // Otherwise a new shelf of exactly this height opens below the last one, if the page has room.
    if (state.nextY + h > pageSize_ || w > pageSize_) return false;
    state.shelves.push_back({state.nextY, h, w});
    x = 0;
    y = state.nextY;
    state.nextY += h;
    return true;
}

bool GlyphAtlas::Add(int width, int height, const std::uint8_t* pixels, int pitch, Slot& out) {
    // The gap is reserved on the right and bottom; out reports the glyph without it.
    const int w = width + kGap, h = height + kGap;
    if (width < 0 || height < 0 || w > pageSize_ || h > pageSize_) return false;
    int x = 0, y = 0;
    std::size_t index = pages_.size();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (Place(states_[i], w, h, x, y)) {
            index = i;
            break;
        }
    }
    if (index == pages_.size()) {
        NewPage();
        if (!Place(states_.back(), w, h, x, y)) return false;
    }
    GlyphAtlasPage& page = *pages_[index];
    for (int row = 0; row < height; ++row)
        std::memcpy(&page.pixels[static_cast<std::size_t>(y + row) * page.width + x], pixels + row * pitch,
                    static_cast<std::size_t>(width));
    ++page.version;
    out = {&page, x, y, width, height};
    return true;
}

} // namespace engine
