/*
 * Checks the two steps that stand between text and a typed number: parsing a whole JSON text, and
 * fitting a parsed number into a C++ type. Both report failure through their return value and
 * leave the output as it was, so the tests fill it with a known value first and look at it again
 * afterwards. The cases sit in tables close to the limits of each type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/data/Json.h"

namespace {

using namespace std::string_literals;
using engine::Json;
using engine::NumberFit;

TEST(ParseJson, RejectsWhatTheParserRejectsAndWhatItWouldIgnore) {
    struct Case {
        std::string text;
        std::string error; // empty: parses
    };
    // The columns count from 1 and point at the start of the offending number: in the second line
    // of the 1e309 case, a space, the key, the colon and another space fill columns 1 to 6, so the
    // number is at 7. 1.7976931348623157e308 is the largest double and must still parse. A second
    // value or a NUL after a complete value is an error too, not ignored text.
    const Case cases[] = {
        {" [1, {\"a\": null}]\n", ""},
        {"1.7976931348623157e308", ""},
        {"", "line 1, column 1: not valid JSON: syntax error while parsing value - unexpected end of input; expected "
             "'[', '{', or a literal"},
        {"{\"a\": 1,\n \"b\": 1e309}", "line 2, column 7: the number 1e309 is too large"},
        {"[-1e400]", "line 1, column 2: the number -1e400 is too large"},
        {"{}\0{\"b\": 1}"s, "line 1, column 3: a NUL byte (JSON text cannot hold one)"},
        {"\"a\0b\""s, "line 1, column 3: a NUL byte (JSON text cannot hold one)"},
        {"{} {}", "line 1, column 4: not valid JSON: syntax error while parsing value - unexpected '{'; expected end of "
                  "input"},
        {"[1,\n\n  2,]", "line 3, column 5: not valid JSON: syntax error while parsing value - unexpected ']'; expected "
                         "'[', '{', or a literal"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so a parser that cleared or half filled the value before failing
        // would be noticed.
        Json out = "untouched";
        std::string error;
        EXPECT_EQ(engine::ParseJson(c.text, out, error), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (!c.error.empty()) {
            EXPECT_EQ(out, "untouched") << "a failed parse leaves the value alone";
        }
    }
}

template <typename T>
NumberFit Fit(const char* json, T& out) {
    // The number goes through the parser so that its spelling decides how it is stored: "3"
    // arrives as an integer and "3.0" as a floating-point value, and both have to be fitted.
    return engine::FitNumber(Json::parse(json), out);
}

TEST(FitNumber, RefusesWhatTheTypeCannotHold) {
    int i = 7;
    struct IntCase {
        const char* json;
        NumberFit fit;
        int value;
    };
    // A value of 7 in the last column means that the output was not touched. Whole numbers written
    // as floating point are accepted (3.0, -2e9), but 3.5 is not rounded. The smallest int is
    // written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const IntCase ints[] = {
        {"2147483647", NumberFit::Fits, 2147483647}, {"-2147483648", NumberFit::Fits, -2147483647 - 1},
        {"2147483648", NumberFit::OutOfRange, 7},    {"18446744073709551615", NumberFit::OutOfRange, 7},
        {"-9223372036854775808", NumberFit::OutOfRange, 7},
        {"3.0", NumberFit::Fits, 3},                 {"-2e9", NumberFit::Fits, -2000000000},
        {"3.5", NumberFit::NotWhole, 7},             {"1e300", NumberFit::OutOfRange, 7},
        {"\"3\"", NumberFit::NotANumber, 7},         {"true", NumberFit::NotANumber, 7},
    };
    for (const IntCase& c : ints) {
        i = 7;
        EXPECT_EQ(Fit(c.json, i), c.fit) << c.json;
        EXPECT_EQ(i, c.value) << c.json;
    }

    // The edges of 64-bit integers, where a double to integer conversion is undefined.
    std::int64_t s = 0;
    std::uint64_t u = 0;
    // 2^63 is one more than the largest int64. That maximum rounds up to 2^63 when converted to
    // double, so a plain "not greater than the maximum" test in doubles would let this value
    // through. -2^63 is itself the smallest int64 and has to fit.
    EXPECT_EQ(Fit("9223372036854775808.0", s), NumberFit::OutOfRange);
    EXPECT_EQ(Fit("-9223372036854775808.0", s), NumberFit::Fits);
    EXPECT_EQ(s, INT64_MIN);
    EXPECT_EQ(Fit("18446744073709551616.0", u), NumberFit::OutOfRange);
    // Cast without a check, -1 would turn into the largest unsigned value, which the next line
    // accepts as a real input.
    EXPECT_EQ(Fit("-1", u), NumberFit::OutOfRange);
    EXPECT_EQ(Fit("18446744073709551615", u), NumberFit::Fits);
    EXPECT_EQ(u, UINT64_MAX);

    float f = 1.0f;
    EXPECT_EQ(Fit("3.4e38", f), NumberFit::Fits);
    EXPECT_EQ(Fit("-3.5e38", f), NumberFit::OutOfRange);
    // Still the first value, so the refused -3.5e38 did not overwrite it. The same number fits the
    // double below.
    EXPECT_FLOAT_EQ(f, 3.4e38f);
    double d = 0;
    EXPECT_EQ(Fit("-3.5e38", d), NumberFit::Fits);
    EXPECT_EQ(Fit("12", d), NumberFit::Fits);
    EXPECT_EQ(d, 12.0);
    std::uint8_t b = 0;
    EXPECT_EQ(Fit("256", b), NumberFit::OutOfRange);
    // The limits must appear as numbers. A uint8_t is a character type to streams, so printing it
    // directly would give characters instead of 0 and 255.
    EXPECT_EQ(engine::NumberFitMessage<std::uint8_t>(NumberFit::OutOfRange, Json(256)),
              "value 256 is out of range (0..255)");
}

} // namespace
