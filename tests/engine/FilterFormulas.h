#pragma once
// The colour formulas of the filters, worked on one sRGB-encoded colour
// (components 0..1), for tests that check an effect's result by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/filters/ColorSpace.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

namespace testing_support {

using Encoded = std::array<double, 3>;

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

inline Encoded encoded(Rgba c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }

inline double encodedLuma(const Encoded& e) { return 0.2126 * e[0] + 0.7152 * e[1] + 0.0722 * e[2]; }

// The colour controls: luma Y, e = Y + s(e − Y), e += brightness,
// e = (e − 0.5)c + 0.5.
inline Encoded colourControls(Encoded e, double saturation, double brightness, double contrast) {
    const double y = encodedLuma(e);
    for (double& v : e) v = clamp01(((y + saturation * (v - y)) + brightness - 0.5) * contrast + 0.5);
    return e;
}

// 2^EV in linear light.
inline Encoded exposure(Encoded e, double ev) {
    for (double& v : e)
        v = clamp01(platform::filters::srgbEncodeExact(platform::filters::srgbDecodeExact(v) * std::exp2(ev)));
    return e;
}

// The colour turned about the grey axis k = (1, 1, 1)/√3 by θ radians:
// cos θ·e + sin θ·(k × e) + (1 − cos θ)(k·e)k.
inline Encoded hueTurned(const Encoded& e, double theta) {
    const double k = 1 / std::sqrt(3.0), c = std::cos(theta), s = std::sin(theta);
    const double dot = k * (e[0] + e[1] + e[2]);
    const Encoded cross{k * (e[2] - e[1]), k * (e[0] - e[2]), k * (e[1] - e[0])};
    Encoded out;
    for (int i = 0; i < 3; ++i) out[i] = clamp01(c * e[i] + s * cross[i] + (1 - c) * dot * k);
    return out;
}

// An effect on a 5 × 5 picture of one colour and the colour it must give,
// worked out by hand.
struct ColourFormulaCase {
    const char* name;
    std::function<platform::ImageRef(const platform::ImageRef&)> effect;
    Rgba in;
    Encoded want;
};

inline void expectColourWorkedOut(const ColourFormulaCase& c) {
    const platform::ImageRef picture =
        solidImage(5, 5, platform::Color::fromRGBA8(uint8_t(c.in.r), uint8_t(c.in.g), uint8_t(c.in.b)));
    const platform::ImageRef out = c.effect(picture);
    ASSERT_TRUE(out);
    const Rgba p = pixelAt(*out, 2, 2);
    EXPECT_NEAR(p.r, std::lround(255 * c.want[0]), 1);
    EXPECT_NEAR(p.g, std::lround(255 * c.want[1]), 1);
    EXPECT_NEAR(p.b, std::lround(255 * c.want[2]), 1);
    EXPECT_EQ(p.a, 255);
}

inline std::string colourFormulaName(const testing::TestParamInfo<ColourFormulaCase>& info) { return info.param.name; }

}  // namespace testing_support
