// Per-pixel colour kernels. Colour adjustments that users judge by eye
// (colour controls, inversion, the cube lookup, masks) work on sRGB-encoded,
// unpremultiplied values; exposure and white balance work in linear light.

#include <array>
#include <cmath>

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Float4.h"
#include "platform/filters/Kernels.h"

namespace platform::filters {
namespace {

// "CIColorControls": on encoded colour e, with luma Y = 0.2126 r + 0.7152 g + 0.0722 b,
//   e = Y + saturation·(e − Y);  e += brightness;  e = (e − 0.5)·contrast + 0.5.
// Defaults: saturation 1, brightness 0, contrast 1.
FILTER_KERNEL_CLONES void controlColours(float* e, int n, float saturation, float brightness, float contrast) {
    for (int x = 0; x < n; ++x, e += 4) {
        const Float4 v = load4(e);
        const float y = luma(e);
        Float4 out = ((y + saturation * (v - y)) + brightness - 0.5f) * contrast + 0.5f;
        out[3] = v[3];
        store4(e, out);
    }
}

struct ColorControls {
    float saturation, brightness, contrast;
    void operator()(float* e, int count) const { controlColours(e, count, saturation, brightness, contrast); }
};

// "CIExposureAdjust": rgb·2^EV in linear light, alpha kept. Default EV 0.
FILTER_KERNEL_CLONES void expose(float* px, int n, float factor) {
    const Float4 f{factor, factor, factor, 1};
    for (int x = 0; x < n; ++x) store4(px + 4 * x, load4(px + 4 * x) * f);
}

struct Exposure {
    float factor;
    void operator()(float* px, int n) const { expose(px, n, factor); }
};

// "CIColorClamp": straight colour and alpha limited, component by
// component, to [inputMinComponents, inputMaxComponents] (defaults
// (0, 0, 0, 0) and (1, 1, 1, 1): what any 8-bit picture holds), then
// premultiplied by the limited alpha. The bounds are in the working space;
// 0 and 1 are the same encoded or not.
FILTER_KERNEL_CLONES void clampColours(float* px, int n, Float4 lo, Float4 hi) {
    for (int x = 0; x < n; ++x, px += 4) {
        const Float4 p = load4(px);
        const float a = p[3];
        Float4 c;
        if (a >= lo[3] && a <= hi[3]) {
            // The alpha stays, so the premultiplied colour is held between lo·a and hi·a.
            const Float4 low = lo * a, high = hi * a;
            c = p > low ? p : low;
            c = c < high ? c : high;
            c[3] = a;
        } else {
            const float inv = a > 0 ? 1.0f / a : 0.0f;
            c = p * inv;
            c[3] = a;
            c = c > lo ? c : lo;
            c = c < hi ? c : hi;
            const float limited = c[3];  // NaN became lo
            c *= limited;
            c[3] = limited;
        }
        store4(px, c);
    }
}

struct ColorClamp {
    Float4 lo, hi;
    void operator()(float* px, int n) const { clampColours(px, n, lo, hi); }
};

// "CIColorInvert": encoded colour e becomes 1 − e (byte k becomes 255 − k), alpha kept.
struct ColorInvert {
    void operator()(float* e, int count) const {
        for (int i = 0; i < 4 * count; i += 4) e[i] = 1 - e[i], e[i + 1] = 1 - e[i + 1], e[i + 2] = 1 - e[i + 2];
    }
};

// "CIMaskToAlpha": white whose alpha is the encoded luma of the colour over
// black, so a grey byte k gives alpha k/255.
struct MaskToAlpha {
    void operator()(float* px, int n) const {
        const SrgbTables& srgb = SrgbTables::shared();
        for (int x = 0; x < n; ++x, px += 4) {
            const float a = srgb.encode(luma(px));
            px[0] = px[1] = px[2] = px[3] = a;
        }
    }
};

// A 3×3 matrix on linear premultiplied rgb.
FILTER_KERNEL_CLONES void transformColours(float* px, int n, const std::array<float, 9>& m) {
    const Float4 red{m[0], m[3], m[6], 0}, green{m[1], m[4], m[7], 0}, blue{m[2], m[5], m[8], 0};
    const Float4 alpha{0, 0, 0, 1};
    for (int x = 0; x < n; ++x, px += 4) {
        const Float4 p = load4(px);
        store4(px, p[0] * red + p[1] * green + p[2] * blue + p[3] * alpha);
    }
}

struct ColorMatrix {
    std::array<float, 9> m;
    void operator()(float* px, int n) const { transformColours(px, n, m); }
};

// "CIColorCube": the encoded, unpremultiplied colour e indexes a cube of
// `dimension`³ RGBA entries (red fastest, then green, then blue; grid point
// i at i/(dimension − 1)), read by trilinear interpolation. Entries are
// straight sRGB-encoded colours; the result's alpha is the entry's alpha
// times the pixel's.
struct ColorCube {
    int dimension;
    FilterData data;
    void operator()(float* e, int count) const {
        for (int i = 0; i < 4 * count; i += 4) lookup(e + i);
    }

    // e: encoded colour and alpha, replaced by the entry's colour and alpha × alpha.
    void lookup(float* e) const {
        const float* cube = data->data();
        const int d = dimension;
        const float top = float(d - 1);
        int i0[3];
        float f[3];
        for (int c = 0; c < 3; ++c) {
            const float p = clamp1(e[c], 0.0f, 1.0f) * top;
            i0[c] = std::min(int(p), d - 2);
            f[c] = p - float(i0[c]);
        }
        float out[4] = {0, 0, 0, 0};
        for (int corner = 0; corner < 8; ++corner) {
            const int r = i0[0] + (corner & 1), g = i0[1] + ((corner >> 1) & 1), b = i0[2] + (corner >> 2);
            const float w = (corner & 1 ? f[0] : 1 - f[0]) * (corner & 2 ? f[1] : 1 - f[1]) *
                            (corner & 4 ? f[2] : 1 - f[2]);
            const float* entry = cube + 4 * ((size_t(b) * d + g) * d + r);
            for (int k = 0; k < 4; ++k) out[k] += w * entry[k];
        }
        e[0] = out[0], e[1] = out[1], e[2] = out[2];
        e[3] *= std::clamp(out[3], 0.0f, 1.0f);
    }
};

// ---- White balance

using Mat3 = std::array<double, 9>;

Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}

Mat3 inverse(const Mat3& m) {
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

constexpr Mat3 kXyzFromLinearSrgb{0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522,
                                  0.0721750, 0.0193339, 0.1191920, 0.9503041};
constexpr Mat3 kBradford{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};

// Temperatures outside this range have no place on the daylight/blackbody
// locus approximation; a neutral near 0 K would otherwise blow up.
constexpr double kMinKelvin = 1667, kMaxKelvin = 25000;
constexpr double kMaxTint = 150;

// Chromaticity (x, y) of the blackbody locus (Kim et al. cubic fit).
std::array<double, 2> locus(double t) {
    const double t1 = 1e3 / t, t2 = t1 * t1, t3 = t2 * t1;
    const double x = t <= 4000 ? -0.2661239 * t3 - 0.2343589 * t2 + 0.8776956 * t1 + 0.179910
                               : -3.0258469 * t3 + 2.1070379 * t2 + 0.2226347 * t1 + 0.240390;
    const double x2 = x * x, x3 = x2 * x;
    const double y = t <= 2222   ? -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683
                     : t <= 4000 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                                 : 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    return {x, y};
}

std::array<double, 2> uvOf(std::array<double, 2> xy) {
    const double d = -2 * xy[0] + 12 * xy[1] + 3;
    return {4 * xy[0] / d, 6 * xy[1] / d};
}

// XYZ (Y = 1) of a neutral given as (temperature in kelvin, tint); tint
// moves off the locus in CIE 1960 uv, positive towards magenta
// (Δuv = −tint / 3000).
std::array<double, 3> whiteOf(double kelvin, double tint) {
    const double t = std::clamp(kelvin, kMinKelvin, kMaxKelvin);
    const auto uv = uvOf(locus(t));
    const auto uvNext = uvOf(locus(std::min(t + 1, kMaxKelvin + 1)));
    double du = uvNext[0] - uv[0], dv = uvNext[1] - uv[1];
    const double len = std::hypot(du, dv);
    du /= len, dv /= len;
    const double duv = -std::clamp(tint, -kMaxTint, kMaxTint) / 3000.0;
    const double u = uv[0] + duv * dv, v = uv[1] - duv * du;  // along the normal towards +v (green)
    const double d = 2 * u - 8 * v + 4;
    const double x = 3 * u / d, y = 2 * v / d;
    return {x / y, 1.0, (1 - x - y) / y};
}

}  // namespace

NodeRef makeColorControlsNode(NodeRef input, double saturation, double brightness, double contrast) {
    if (saturation == 1 && brightness == 0 && contrast == 1) return input;
    return makePointwise(std::move(input), {ColorControls{float(saturation), float(brightness), float(contrast)}, true});
}

NodeRef makeExposureNode(NodeRef input, double ev) {
    if (ev == 0) return input;
    return makePointwise(std::move(input), {Exposure{float(std::exp2(ev))}});
}

NodeRef makeColorClampNode(NodeRef input, const Vector& minComponents, const Vector& maxComponents) {
    const Float4 lo{float(minComponents[0]), float(minComponents[1]), float(minComponents[2]), float(minComponents[3])};
    const Float4 hi{float(maxComponents[0]), float(maxComponents[1]), float(maxComponents[2]), float(maxComponents[3])};
    return makePointwise(std::move(input), {ColorClamp{lo, hi}});
}

NodeRef makeColorInvertNode(NodeRef input) { return makePointwise(std::move(input), {ColorInvert{}, true}); }

NodeRef makeMaskToAlphaNode(NodeRef input) { return makePointwise(std::move(input), {MaskToAlpha{}}); }

NodeRef makeColorCubeNode(NodeRef input, int dimension, const FilterData& data) {
    if (dimension < 2 || dimension > 128 || !data ||
        data->size() != size_t(dimension) * dimension * dimension * 4)
        return nullptr;
    return makePointwise(std::move(input), {ColorCube{dimension, data}, true});
}

// "CITemperatureAndTint": a Bradford chromatic adaptation in linear light
// that takes the white of inputTargetNeutral to the white of inputNeutral,
// both given as (kelvin, tint) and clamped to 1667..25000 K and ±150 tint;
// a target above the source neutral warms the picture. Defaults: both
// (6500, 0), which leaves the picture unchanged.
NodeRef makeTemperatureAndTintNode(NodeRef input, const Vector& neutral, const Vector& targetNeutral) {
    auto clamped = [](const Vector& v) {
        return std::array<double, 2>{std::clamp(v[0], kMinKelvin, kMaxKelvin), std::clamp(v[1], -kMaxTint, kMaxTint)};
    };
    const auto from = clamped(targetNeutral), to = clamped(neutral);
    if (from == to) return input;
    const auto src = whiteOf(from[0], from[1]), dst = whiteOf(to[0], to[1]);
    Mat3 scale{};
    for (int i = 0; i < 3; ++i) {
        const double s = kBradford[3 * i] * src[0] + kBradford[3 * i + 1] * src[1] + kBradford[3 * i + 2] * src[2];
        const double d = kBradford[3 * i] * dst[0] + kBradford[3 * i + 1] * dst[1] + kBradford[3 * i + 2] * dst[2];
        scale[4 * i] = d / s;
    }
    const Mat3 adapt = multiply(inverse(kBradford), multiply(scale, kBradford));
    const Mat3 m = multiply(inverse(kXyzFromLinearSrgb), multiply(adapt, kXyzFromLinearSrgb));
    ColorMatrix op;
    for (int i = 0; i < 9; ++i) op.m[i] = float(m[i]);
    return makePointwise(std::move(input), {op});
}

}  // namespace platform::filters
