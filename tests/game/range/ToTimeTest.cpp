#include "game/range/ToTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ToTime, MinutesAndSecondsOfTwoDigitsAtLeastWithHoursAsMinutes) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "00:00"},
        {59.9f, "00:59"}, // truncated, never rounded up
        {95.7f, "01:35"},
        {600.0f, "10:00"},
        {3599.99f, "59:59"},
        {3600.0f, "60:00"},
        {5400.5f, "90:00"},
        {6000.0f, "100:00"},
        {-0.5f, "00:00"}, // a frame past the end
        {-1.0f, "00:00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00"},
        {std::numeric_limits<float>::infinity(), "35791394:07"}, // clamped to the largest int of seconds
        {1e30f, "35791394:07"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToTime(c.seconds), c.text) << c.seconds;
}
