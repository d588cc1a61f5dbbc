/*
 * Loads font faces through FreeType and answers metric queries by scaling cached design units,
 * while glyph images are rendered per pixel size and packed into the font's own atlas. Font::Load
 * builds the Impl that holds the face and its caches, and the other methods read through it.
 * FontLibrary sits on top: it looks a name up in its process-wide cache, then tries each search
 * directory in order and keeps the first font that loads.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

// Started on first use and shared by all faces. A failed start is remembered as null, so later
// loads fail as well.
FT_Library SharedLibrary() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// The low 16 bits hold the pixel size and the bits above hold the code point: 'A' (65) at 32
// pixels gives 65 * 65536 + 32 = 4259872. Bitmap clamps the size to 512, so it cannot spill into
// the code point.
std::uint64_t BitmapKey(char32_t cp, int px) { return (std::uint64_t(cp) << 16) | std::uint64_t(px); }

} // namespace

// Owns the FreeType face and what has been read from it. The index and advance caches are mutable
// because const queries fill them.
struct Font::Impl {
    FT_Face face = nullptr;
    std::string family;
    std::string style;
    float unitsPerEm = 1.0f;
    float ascender = 0.0f, descender = 0.0f, height = 0.0f; // design units
    bool hasKerning = false;
    mutable std::unordered_map<char32_t, FT_UInt> indices;
    mutable std::unordered_map<char32_t, float> advances; // design units
    std::unordered_map<std::uint64_t, GlyphBitmap> bitmaps;
    GlyphAtlas atlas{1024};
    // The size last set on the face, shared by all rendering from it; 0 means none yet.
    int currentPixelSize = 0;

    ~Impl() {
        if (face) FT_Done_Face(face);
    }

    FT_UInt Index(char32_t cp) const {
        auto it = indices.find(cp);
        if (it != indices.end()) return it->second;
        // FreeType returns 0 for a character the face lacks. That answer is cached too, and
        // HasGlyph tests for it.
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        indices.emplace(cp, index);
        return index;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
        if (error) *error = "font " + file.string() + ": " + why;
        return nullptr;
    };
    FT_Library lib = SharedLibrary();
    if (!lib) return fail("the font rasteriser could not start");
    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(lib, file.string().c_str(), 0, &impl->face) != 0) return fail("not a readable font file");
    // From here impl owns an open face, so an early return closes it through ~Impl.
    if (!FT_IS_SCALABLE(impl->face)) return fail("not a scalable font");
    impl->family = impl->face->family_name ? impl->face->family_name : "";
    impl->style = impl->face->style_name ? impl->face->style_name : "";
    // Metrics are divided by this value, so it is kept at 1 or more.
    impl->unitsPerEm = std::max<float>(1.0f, impl->face->units_per_EM);
    impl->ascender = impl->face->ascender;
    impl->descender = impl->face->descender;
    impl->height = impl->face->height;
    impl->hasKerning = FT_HAS_KERNING(impl->face);
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

const std::string& Font::FamilyName() const { return impl_->family; }
const std::string& Font::StyleName() const { return impl_->style; }
const GlyphAtlas& Font::Atlas() const { return impl_->atlas; }

FontLineMetrics Font::LineMetrics(float size) const {
    // With 2048 units per em and size 16, an ascender of 1536 units becomes 12.
    const float k = size / impl_->unitsPerEm;
    return {impl_->ascender * k, impl_->descender * k, impl_->height * k};
}

// Caches the unscaled advance per code point, so one entry serves every size: 1024 units at size
// 32 with 2048 units per em gives 16. A failed lookup is cached as 0.
float Font::Advance(char32_t cp, float size) const {
    auto it = impl_->advances.find(cp);
    if (it == impl_->advances.end()) {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(impl_->face, impl_->Index(cp), FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
        it = impl_->advances.emplace(cp, static_cast<float>(advance)).first;
    }
    return it->second * size / impl_->unitsPerEm;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    if (!impl_->hasKerning) return 0.0f;
    FT_Vector delta{0, 0};
    // Unscaled mode gives design units, independent of the pixel size that Bitmap last set on the
    // face.
    if (FT_Get_Kerning(impl_->face, impl_->Index(left), impl_->Index(right), FT_KERNING_UNSCALED, &delta) != 0)
        return 0.0f;
    return static_cast<float>(delta.x) * size / impl_->unitsPerEm;
}

bool Font::HasGlyph(char32_t cp) const { return impl_->Index(cp) != 0; }

// The returned reference stays valid for the font's lifetime: entries are not erased, and an
// unordered_map does not move its elements when it grows.
const GlyphBitmap& Font::Bitmap(char32_t cp, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const std::uint64_t key = BitmapKey(cp, pixelSize);
    auto found = impl_->bitmaps.find(key);
    if (found != impl_->bitmaps.end()) return found->second;

    GlyphBitmap result;
    FT_Face face = impl_->face;
    if (impl_->currentPixelSize != pixelSize) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
        impl_->currentPixelSize = pixelSize;
    }
    if (FT_Load_Glyph(face, impl_->Index(cp), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            GlyphAtlas::Slot slot;
            if (impl_->atlas.Add(static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.buffer, bm.pitch, slot)) {
                const float pw = static_cast<float>(slot.page->width), ph = static_cast<float>(slot.page->height);
                result.page = slot.page;
                // UVs are fractions of the page: a slot at x 10 and 20 wide on a 1024 page spans
                // 10/1024 to 30/1024.
                result.uvMin = {slot.x / pw, slot.y / ph};
                result.uvMax = {(slot.x + slot.width) / pw, (slot.y + slot.height) / ph};
                result.bearing = {static_cast<float>(face->glyph->bitmap_left),
                                  static_cast<float>(face->glyph->bitmap_top)};
                result.size = {static_cast<float>(bm.width), static_cast<float>(bm.rows)};
            }
        }
    }
    // Glyphs that have no pixels or could not be loaded are stored with a null page, so they are
    // not rendered again on each request.
    return impl_->bitmaps.emplace(key, result).first->second;
}

namespace {

// Process-wide library data. The std::less<> comparators allow lookup by string_view without
// building a string.
struct LibraryState {
    std::vector<std::filesystem::path> added;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    std::map<std::string, bool, std::less<>> reported;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

// The fonts folders of the system's data directories, as XDG_DATA_DIRS lists them.
std::vector<std::filesystem::path> SystemFontDirectories() {
    std::string dirs;
    if (const char* env = std::getenv("XDG_DATA_DIRS"); env && *env) dirs = env;
    std::vector<std::filesystem::path> out;
    std::size_t start = 0;
    // For "/a::/b" the ends found are 2, 3 and 6: the empty middle entry is skipped, and start
    // becomes 7, past the size, which stops the loop.
    while (!dirs.empty() && start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) {
            const std::filesystem::path base = dirs.substr(start, end - start);
            out.push_back(base / "fonts" / "truetype" / "dejavu");
            out.push_back(base / "fonts" / "TTF");
        }
        start = end + 1;
    }
    return out;
}

} // namespace

void FontLibrary::AddSearchDirectory(const std::filesystem::path& directory) {
    auto& added = State().added;
    // The order here is the search priority, so adding a directory again leaves its place
    // unchanged.
    if (std::find(added.begin(), added.end(), directory) == added.end()) added.push_back(directory);
}

std::vector<std::filesystem::path> FontLibrary::SearchDirectories() {
    std::vector<std::filesystem::path> out = State().added;
    for (auto& dir : SystemFontDirectories()) out.push_back(std::move(dir));
    return out;
}

// Only successes are cached. A missing name is searched for again on each call, so it can still be
// found after its directory is added.
std::shared_ptr<Font> FontLibrary::Get(std::string_view name) {
    LibraryState& state = State();
    if (auto it = state.fonts.find(name); it != state.fonts.end()) return it->second;
    std::string lastError;
    for (const auto& dir : SearchDirectories()) {
        const std::filesystem::path file = dir / (std::string(name) + ".ttf");
        std::error_code ec;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (auto font = Font::Load(file, &lastError)) {
            state.fonts.emplace(std::string(name), font);
            return font;
        }
    }
    // operator[] inserts false for a new name, so the error is logged on the first miss only.
    if (!state.reported[std::string(name)]) {
        state.reported[std::string(name)] = true;
        Log::Error("font \"" + std::string(name) + "\" not found in any font directory" +
                   (lastError.empty() ? std::string() : " (" + lastError + ")"));
    }
    return nullptr;
}

} // namespace engine
