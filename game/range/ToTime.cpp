/*
 * Formats seconds as zero-padded minutes and seconds.
 */
#include "game/range/ToTime.h"

#include <climits>

namespace {
std::string TwoDigitsAtLeast(long long n) {
    std::string text = std::to_string(n);
    return text.size() < 2 ? "0" + text : text;
}
} // namespace

std::string ToTime(float seconds) {
    long long t = 0;
    // Clamped before the cast, because converting a float beyond the integer's range is undefined
    // behaviour.
    if (seconds >= static_cast<double>(INT_MAX))
        t = INT_MAX;
    else if (seconds > 0.0f) // false for NaN too
        t = static_cast<long long>(seconds);
    return TwoDigitsAtLeast(t / 60) + ":" + TwoDigitsAtLeast(t % 60);
}
