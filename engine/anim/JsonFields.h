// Internal to engine/anim: small readers for the clip and controller loaders that turn
// a wrong JSON value into a FieldError naming the field ("curves[1].keys[0][2]").
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::anim_detail {

class FieldError : public std::runtime_error {
public:
    FieldError(const std::string& field, const std::string& message)
        : std::runtime_error(field.empty() ? message : field + ": " + message) {}
};

[[noreturn]] inline void Fail(const std::string& field, const std::string& message) {
    throw FieldError(field, message);
}

// Parses `text` and hands the document to `build`; a JSON or field error becomes `error`
// ("source: message") and an empty result.
template <typename Build>
auto ParseAndBuild(std::string_view text, const std::string& source, std::string& error, Build&& build)
    -> decltype(build(nlohmann::json())) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& ex) {
        error = source + ": not valid JSON: " + ex.what();
        return nullptr;
    }
    try {
        return build(root);
    } catch (const FieldError& ex) {
        error = source + ": " + ex.what();
        return nullptr;
    }
}

inline float Number(const nlohmann::json& value, const std::string& field) {
    if (!value.is_number()) Fail(field, "must be a number");
    const double d = value.get<double>();
    if (!std::isfinite(d)) Fail(field, "must be finite");
    return static_cast<float>(d);
}

inline std::string String(const nlohmann::json& value, const std::string& field) {
    if (!value.is_string()) Fail(field, "must be a string");
    return value.get<std::string>();
}

inline bool Bool(const nlohmann::json& value, const std::string& field) {
    if (!value.is_boolean()) Fail(field, "must be true or false");
    return value.get<bool>();
}

inline std::string Format(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

inline bool ReadText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

} // namespace engine::anim_detail
