// Json: the one way JSON text is read into values (designer data, replay scripts, records),
// and JSON numbers into C++ numbers.
//
// Nothing here throws on bad input. ParseJson rejects everything the JSON parser can object to
// (broken syntax, a number beyond a double such as 1e400) and also any text after the value,
// a NUL byte included (the parser alone would stop there and ignore the rest); its message
// gives the line and column, "line 3, column 12: the number 1e400 is too large".
// FitNumber refuses a value its type cannot hold instead of wrapping it or turning it into
// infinity: 4294967296 into an int, 1e39 into a float.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/data/LoadReport.h"

namespace engine {

using Json = nlohmann::json;

// Parses `text`, which must hold exactly one JSON value (surrounding white space aside).
// False with `error` set ("line L, column C: ...") otherwise; `out` is then untouched.
bool ParseJson(std::string_view text, Json& out, std::string& error);

// The whole file as bytes; false when it cannot be opened or read.
bool ReadFileText(const std::filesystem::path& file, std::string& text);

// Reads and parses a file. A problem is added to `report` under the name `shown`
// ("cannot open the file", or ParseJson's message) and the result is false.
bool ReadJsonFile(const std::filesystem::path& file, const std::string& shown, Json& out, LoadReport& report);

namespace detail {
std::string JsonKind(const Json& j); // "a string", "a whole number", "a list", ...
} // namespace detail

enum class NumberFit { Fits, NotANumber, NotWhole, OutOfRange };

// Stores the JSON number `j` into `out` when T holds it: for an integer type, a whole number
// (1.0 counts) within T's range; for a floating type, a value within T's finite range. `out`
// is left as it was otherwise.
template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
NumberFit FitNumber(const Json& j, T& out) {
    if (!j.is_number()) return NumberFit::NotANumber;
    if constexpr (std::is_floating_point_v<T>) {
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return NumberFit::OutOfRange;
        out = static_cast<T>(d);
    } else if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (!std::in_range<T>(u)) return NumberFit::OutOfRange;
        out = static_cast<T>(u);
    } else if (j.is_number_integer()) {
        const auto s = j.get<std::int64_t>();
        if (!std::in_range<T>(s)) return NumberFit::OutOfRange;
        out = static_cast<T>(s);
    } else {
        const double d = j.get<double>();
        if (std::floor(d) != d) return NumberFit::NotWhole;
        // Within (-2^63, 2^64) the conversion to a 64-bit integer is exact and defined.
        if (d >= 0 ? d >= 18446744073709551616.0 : d < -9223372036854775808.0) return NumberFit::OutOfRange;
        if (d >= 0) {
            const auto u = static_cast<std::uint64_t>(d);
            if (!std::in_range<T>(u)) return NumberFit::OutOfRange;
            out = static_cast<T>(u);
        } else {
            const auto s = static_cast<std::int64_t>(d);
            if (!std::in_range<T>(s)) return NumberFit::OutOfRange;
            out = static_cast<T>(s);
        }
    }
    return NumberFit::Fits;
}

// Why `j` did not fit T: "expected a whole number, got a string", "value 1e+39 is out of range
// for a float", "value 4294967296 is out of range (-2147483648..2147483647)".
template <typename T>
std::string NumberFitMessage(NumberFit fit, const Json& j) {
    switch (fit) {
    case NumberFit::Fits: return {};
    case NumberFit::NotANumber:
        return std::string(std::is_integral_v<T> ? "expected a whole number" : "expected a number") + ", got " +
               detail::JsonKind(j);
    case NumberFit::NotWhole: return "expected a whole number, got a number";
    case NumberFit::OutOfRange: break;
    }
    if constexpr (std::is_floating_point_v<T>)
        return "value " + j.dump() + " is out of range for a " + (sizeof(T) == sizeof(float) ? "float" : "double");
    else
        return "value " + j.dump() + " is out of range (" + std::to_string(std::numeric_limits<T>::lowest()) + ".." +
               std::to_string(std::numeric_limits<T>::max()) + ")";
}

// FitNumber with the message: false with `error` set when `j` does not fit T.
template <typename T>
bool ReadNumber(const Json& j, T& out, std::string& error) {
    const NumberFit fit = FitNumber(j, out);
    if (fit == NumberFit::Fits) return true;
    error = NumberFitMessage<T>(fit, j);
    return false;
}

} // namespace engine
