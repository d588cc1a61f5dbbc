// Numbers as stored text, the same on every phone whatever its language.
//
// Floats are written in the shortest form that reads back to the same float, with "." as
// the decimal separator and no fraction for whole values ("1", "0.5", "1e+20"); nothing
// here looks at the C or C++ locale. Parsing takes the whole text (surrounding blanks
// allowed) or fails; it never accepts "0,5", NaN or infinity.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string FormatInt(int value);
// Non-finite values are written as "0": no reader accepts them.
std::string FormatFloat(float value);

std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

} // namespace engine
