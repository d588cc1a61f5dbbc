/*
 * Turns label text with inline colour markup into code points that each carry a colour, or into
 * the same text with the markup removed. ParseRichText and StripRichText both walk the bytes and
 * ask MatchColorTag at each '<', which passes the colour value on to ParseUiColor. Whatever is not
 * accepted as a tag falls through as ordinary text. Both walkers must keep the same nesting rule,
 * or the stripped text would differ from what is shown.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace engine {

namespace {

constexpr int kMaxDepth = 16; // deeper colour tags stay as text

// Reads one UTF-8 code point at `i` and advances `i` past it.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut short by the end of the text gives U+FFFD and skips one byte, so its
    // remaining bytes are decoded on their own. This also keeps the loop below from reading past
    // the end.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes through 0x2 and 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    std::uint32_t rgba;
};

// Packed as 0xRRGGBBAA, the order FromRgba unpacks. Names must be lower case, because ParseUiColor
// lowers its input before comparing.
constexpr std::array<NamedColor, 18> kNamedColors{{
    {"aqua", 0x00ffffff},   {"black", 0x000000ff}, {"blue", 0x0000ffff},   {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},   {"gray", 0x808080ff},  {"green", 0x008000ff},  {"grey", 0x808080ff},
    {"lime", 0x00ff00ff},   {"magenta", 0xff00ffff}, {"maroon", 0x800000ff}, {"navy", 0x000080ff},
    {"orange", 0xffa500ff}, {"purple", 0x800080ff}, {"red", 0xff0000ff},   {"silver", 0xc0c0c0ff},
    {"white", 0xffffffff},  {"yellow", 0xffff00ff},
}};

glm::vec4 FromRgba(std::uint32_t v) {
    return {float((v >> 24) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
            float(v & 0xFF) / 255.0f};
}

struct ColorTag {
    bool closing = false;
    glm::vec4 color{1.0f};
    std::size_t length = 0; // bytes of the whole tag
};

// Recognises a colour tag starting at `i` (which holds '<').
bool MatchColorTag(std::string_view s, std::size_t i, ColorTag& tag) {
    const std::size_t close = s.find('>', i);
    if (close == std::string_view::npos) return false;
    std::string_view body = s.substr(i + 1, close - i - 1);
    // Set before the tag is known to be valid, so `tag` is meaningful only after a true result.
    tag.length = close - i + 1;
    if (body == "/color") {
        tag.closing = true;
        return true;
    }
    constexpr std::string_view prefix = "color=";
    if (body.substr(0, prefix.size()) != prefix) return false;
    std::string_view value = body.substr(prefix.size());
    // Needs two characters, so that a lone quote is not taken for both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    tag.closing = false;
    return ParseUiColor(value, tag.color);
}

} // namespace

// Writes `out` only on success; on failure the caller's colour is left as it was.
bool ParseUiColor(std::string_view text, glm::vec4& out) {
    if (!text.empty() && text.front() == '#') {
        std::string_view hex = text.substr(1);
        for (char c : hex)
            if (HexDigit(c) < 0) return false;
        if (hex.size() == 3) {
            // A digit over 15 equals the doubled digit over 255: 8 gives 8/15, the same as
            // 0x88/255.
            out = {HexDigit(hex[0]) / 15.0f, HexDigit(hex[1]) / 15.0f, HexDigit(hex[2]) / 15.0f, 1.0f};
            return true;
        }
        if (hex.size() != 6 && hex.size() != 8) return false;
        std::uint32_t v = 0;
        for (char c : hex) v = (v << 4) | static_cast<std::uint32_t>(HexDigit(c));
        // Six digits carry no alpha, so an opaque one is appended: ff8000 becomes ff8000ff.
        if (hex.size() == 6) v = (v << 8) | 0xFF;
        out = FromRgba(v);
        return true;
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const NamedColor& n : kNamedColors) {
        if (n.name == lower) {
            out = FromRgba(n.rgba);
            return true;
        }
    }
    return false;
}

void ParseRichText(std::string_view text, glm::vec4 base, bool richText, std::vector<StyledChar>& out) {
    out.clear();
    // The open tags' colours; the innermost is the current one.
    glm::vec4 stack[kMaxDepth];
    int depth = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            ColorTag tag;
            if (MatchColorTag(text, i, tag)) {
                if (tag.closing) {
                    // With nothing open, a closing tag is not consumed and its '<' is decoded
                    // below as text.
                    if (depth > 0) {
                        --depth;
                        i += tag.length;
                        continue;
                    }
                } else if (depth < kMaxDepth) {
                    // The alpha is scaled by the base colour's alpha, not the enclosing tag's, so
                    // nesting does not fade text twice.
                    stack[depth++] = {tag.color.r, tag.color.g, tag.color.b, tag.color.a * base.a};
                    i += tag.length;
                    continue;
                }
            }
        }
        const char32_t cp = DecodeUtf8(text, i);
        out.push_back({cp, depth > 0 ? stack[depth - 1] : base});
    }
}

std::string StripRichText(std::string_view text) {
    std::string out;
    int depth = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            ColorTag tag;
            // The same acceptance rule as in ParseRichText: a closing tag needs an open one, and
            // an opening tag needs room below kMaxDepth.
            if (MatchColorTag(text, i, tag) && (tag.closing ? depth > 0 : depth < kMaxDepth)) {
                depth += tag.closing ? -1 : 1;
                i += tag.length;
                continue;
            }
        }
        // Copying byte by byte keeps UTF-8 intact, since '<' cannot occur inside a multi-byte
        // sequence.
        out.push_back(text[i++]);
    }
    return out;
}

} // namespace engine
