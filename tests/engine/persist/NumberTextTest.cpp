/*
 * Checks that numbers are turned into text and back in the same way under any locale, and that
 * parsing rejects text it cannot use completely.
 */
#include "engine/persist/NumberText.h"
#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace engine;

TEST(NumberText, FloatsUseTheShortestRoundTripFormWithADot) {
    struct Case {
        float value;
        const char* text;
    };
    // Negative zero, NaN and infinity have no form of their own in the output; they are written as
    // plain 0.
    const Case cases[] = {{0.5f, "0.5"}, {1.0f, "1"}, {-2.0f, "-2"}, {0.1f, "0.1"}, {1.25e-5f, "1.25e-05"},
                          {3.4028235e38f, "3.4028235e+38"}, {0.0f, "0"}, {-0.0f, "0"}, {NAN, "0"}, {INFINITY, "0"}};
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.text;
    // 16777217 is 2^24 + 1, which a float cannot hold; the literal is already rounded to 16777216
    // before it is formatted.
    for (float v : {0.1f, 1.0f / 3.0f, 123456.789f, -7.0e-30f, 16777217.0f})
        EXPECT_EQ(ParseFloat(FormatFloat(v)), v) << FormatFloat(v);
}

TEST(NumberText, ParsingTakesTheWholeTextOrNothing) {
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt(" -7 "), -7);
    EXPECT_EQ(ParseInt("+3"), 3);
    EXPECT_EQ(ParseInt("2147483647"), 2147483647);
    // 2147483648 is one more than the largest 32-bit int, so it is refused rather than wrapped or
    // clamped.
    for (const char* bad : {"", "abc", "12abc", "1.5", "2147483648", "--1", "+-1", " "})
        EXPECT_EQ(ParseInt(bad), std::nullopt) << '"' << bad << '"';

    EXPECT_EQ(ParseFloat("0.5"), 0.5f);
    EXPECT_EQ(ParseFloat("1e3"), 1000.0f);
    EXPECT_EQ(ParseFloat("7"), 7.0f);
    for (const char* bad : {"", "0,5", "abc", "1.5x", "nan", "inf", "1e999"})
        EXPECT_EQ(ParseFloat(bad), std::nullopt) << '"' << bad << '"';
}

TEST(NumberText, CommaDecimalLocaleChangesNothing) {
    persist_test::CommaLocale comma;
    // The locale really is in force for the formatters that honour it.
    std::ostringstream cxx;
    // A stream takes the global locale when it is constructed, so cxx has to be created after
    // comma.
    cxx << 0.5;
    EXPECT_EQ(cxx.str(), "0,5");
    if (comma.CActive()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", 0.5);
        EXPECT_STREQ(buf, "0,5");
    } else {
        std::printf("note: no comma-decimal C locale could be made; only the C++ locale was changed\n");
    }

    EXPECT_EQ(FormatFloat(0.5f), "0.5");
    EXPECT_EQ(FormatFloat(1234.5f), "1234.5");
    // The comma locale also groups digits by three with a dot, so a locale-aware formatter would
    // print 1.234.567 here.
    EXPECT_EQ(FormatInt(1234567), "1234567");
    EXPECT_EQ(ParseFloat("0.5"), 0.5f);
    EXPECT_EQ(ParseFloat("0,5"), std::nullopt);
}
