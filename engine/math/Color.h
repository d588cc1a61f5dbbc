// Color: RGBA with components in 0..1, as designers and saved builds write them.
#pragma once

#include <glm/vec4.hpp>

namespace engine {

// Components are stored as given: nothing here clamps them, so values outside 0..1 pass through
// ToVec4 and Lerp. The default is opaque black.
struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    // Component-wise blend with t clamped to 0..1.
    static Color Lerp(const Color& from, const Color& to, float t) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        // With t = 0.25 a component going from 0.2 to 0.6 becomes 0.2 + 0.4 * 0.25 = 0.3.
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }
    // Exact float comparison, so colours reached by different arithmetic may differ in the last
    // bit.
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

} // namespace engine
