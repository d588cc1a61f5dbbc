// ToTime: the range's text for a time left, "MM:SS" with at least two digits each. Minutes go
// past 59 for stages of an hour or more (3600 s shows 60:00); seconds are truncated, so
// 59.9 s shows 00:59.
#pragma once

#include <string>

// Negative or not-a-number seconds show 00:00; times beyond the int range of seconds are clamped.
std::string ToTime(float seconds);
