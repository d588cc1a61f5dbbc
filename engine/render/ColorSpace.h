// Conversions between colours as they appear on screen (sRGB-encoded) and the linear values
// that lighting adds and multiplies. Lit shaders take linear colours; a designer's "#rrggbb"
// is a screen colour and goes through SrgbToLinear on its way into a lit material.
#pragma once

#include <cmath>

#include "engine/math/Color.h"

namespace engine {

inline float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline float LinearToSrgb(float c) {
    if (c <= 0.0f) return 0.0f;
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Alpha is coverage, not colour: it passes through unchanged.
inline Color SrgbToLinear(const Color& c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a}; }
inline Color LinearToSrgb(const Color& c) { return {LinearToSrgb(c.r), LinearToSrgb(c.g), LinearToSrgb(c.b), c.a}; }

} // namespace engine
