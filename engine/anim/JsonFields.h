// Internal to engine/anim: small readers for the clip and controller loaders that turn
// a wrong JSON value into a FieldError naming the field ("curves[1].keys[0][2]"), and the
// parse-then-build step that turns every problem into one report entry.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data/Json.h"
#include "engine/data/LoadReport.h"

namespace engine::anim_detail {

class FieldError : public std::runtime_error {
public:
    FieldError(std::string field, const std::string& message)
        : std::runtime_error(message), field_(std::move(field)) {}
    const std::string& Field() const { return field_; }
    // "field: message", or the message alone for the file as a whole.
    std::string Text() const { return field_.empty() ? what() : field_ + ": " + what(); }

private:
    std::string field_;
};

[[noreturn]] inline void Fail(const std::string& field, const std::string& message) {
    throw FieldError(field, message);
}

// Parses `text` and hands the document to `build`; a JSON or field error is added to `report`
// under `source` and the result is empty.
template <typename Build>
auto ParseAndBuild(std::string_view text, const std::string& source, LoadReport& report, Build&& build)
    -> decltype(build(nlohmann::json())) {
    nlohmann::json root;
    std::string error;
    if (!ParseJson(text, root, error)) {
        report.Add(source, "", "", error);
        return {};
    }
    try {
        return build(root);
    } catch (const FieldError& ex) {
        report.Add(source, "", ex.Field(), ex.what());
        return {};
    }
}

// The same with the problem as one line, "source: field: message".
template <typename Build>
auto ParseAndBuild(std::string_view text, const std::string& source, std::string& error, Build&& build)
    -> decltype(build(nlohmann::json())) {
    LoadReport report;
    auto built = ParseAndBuild(text, source, report, std::forward<Build>(build));
    if (!report.Ok()) error = report.Issues().front().ToString();
    return built;
}

template <typename T>
T Fit(const nlohmann::json& value, const std::string& field, const char* notANumber) {
    T out{};
    const NumberFit fit = FitNumber(value, out);
    if (fit == NumberFit::NotANumber || fit == NumberFit::NotWhole) Fail(field, notANumber);
    if (fit != NumberFit::Fits) Fail(field, NumberFitMessage<T>(fit, value));
    return out;
}

inline float Number(const nlohmann::json& value, const std::string& field) {
    return Fit<float>(value, field, "must be a number");
}

inline int WholeNumber(const nlohmann::json& value, const std::string& field) {
    if (!value.is_number_integer()) Fail(field, "must be a whole number");
    return Fit<int>(value, field, "must be a whole number");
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

} // namespace engine::anim_detail
