/*
 * Stores components exactly as given, even outside 0..1; clamping happens only when toByte reduces
 * one to a byte.
 */
#pragma once
// An sRGB colour with straight (not premultiplied) alpha, components 0..1.

#include <algorithm>
#include <cstdint>

namespace platform {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1) : red(r), green(g), blue(b), alpha(a) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;

    static constexpr Color white(double a = 1) { return {1, 1, 1, a}; }
    static constexpr Color black(double a = 1) { return {0, 0, 0, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color gray(double w, double a = 1) { return {w, w, w, a}; }
    static constexpr Color fromRGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
    }

    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }

    // Clamping comes first because casting a double outside the byte's range is undefined. Adding
    // 0.5 makes the truncating cast round to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    static uint8_t toByte(double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }
};

}  // namespace platform
