// Rich text: the colour markup of UI texts.
//
// `<color=#rrggbb>`, `<color=#rrggbbaa>` or `<color=name>` colours the text up to the
// matching `</color>`; tags nest. A tag's colour replaces the text's own colour, and its
// alpha multiplies the text's alpha so a fading label fades its coloured words too. A tag
// that is not well formed, and any other tag, stays in the text as written.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct StyledChar {
    char32_t codepoint = 0;
    glm::vec4 color{1.0f};
};

// Decodes UTF-8 (invalid bytes become U+FFFD) and, when `richText` is on, applies colour tags.
void ParseRichText(std::string_view text, glm::vec4 baseColor, bool richText, std::vector<StyledChar>& out);

// Parses "#rgb", "#rrggbb", "#rrggbbaa" or a colour name (red, green, blue, white, black, ...).
bool ParseUiColor(std::string_view text, glm::vec4& out);

// The text without its colour tags (what a reader of the label sees).
std::string StripRichText(std::string_view text);

} // namespace engine
