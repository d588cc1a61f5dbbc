#include "engine/data/Json.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// "line L, column C" of a byte offset (both counted from 1).
std::string Where(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The parser's message without its "[json.exception.kind.id] " tag and its own position.
std::string Reason(const Json::exception& ex) {
    std::string s = ex.what();
    if (const auto tag = s.find("] "); s.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
        s.erase(0, tag + 2);
    if (s.rfind("parse error", 0) == 0)
        if (const auto colon = s.find(": "); colon != std::string::npos) s.erase(0, colon + 2);
    return s;
}

// A pass over rejected text that builds nothing and keeps where the parser gave up.
class ErrorLocator : public nlohmann::json_sax<Json> {
public:
    std::size_t offset = 0; // where to point the reader
    std::string message;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // `position` counts the bytes read, the offending one included.
    bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& ex) override {
        constexpr int kNumberOverflow = 406;
        if (ex.id == kNumberOverflow) { // the token is the number itself: point at its start
            offset = position >= lastToken.size() ? position - lastToken.size() : 0;
            message = "the number " + lastToken + " is too large";
        } else {
            offset = position > 0 ? position - 1 : 0;
            message = "not valid JSON: " + Reason(ex);
        }
        return false;
    }
};

} // namespace

bool ParseJson(std::string_view text, Json& out, std::string& error) {
    // The parser takes a NUL byte for the end of the input and would ignore what follows.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        error = Where(text, nul) + ": a NUL byte (JSON text cannot hold one)";
        return false;
    }
    try {
        Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_discarded()) {
            out = std::move(parsed);
            return true;
        }
        ErrorLocator locator;
        Json::sax_parse(text.begin(), text.end(), &locator);
        error = locator.message.empty() ? "not valid JSON" : Where(text, locator.offset) + ": " + locator.message;
    } catch (const std::exception& ex) { // out of memory on a huge document
        error = std::string("cannot be parsed: ") + ex.what();
    }
    return false;
}

bool ReadFileText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    text = std::move(buffer).str();
    return true;
}

bool ReadJsonFile(const std::filesystem::path& file, const std::string& shown, Json& out, LoadReport& report) {
    std::string text, error;
    if (!ReadFileText(file, text)) {
        report.Add(shown, "", "", "cannot open the file");
        return false;
    }
    if (!ParseJson(text, out, error)) {
        report.Add(shown, "", "", error);
        return false;
    }
    return true;
}

namespace detail {

std::string JsonKind(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    default: return "an unsupported value";
    }
}

} // namespace detail
} // namespace engine
