/*
 * Replaces the costly power functions of the sRGB curves with table reads. The constructor fills
 * the tables from the two exact curves, and shared() hands out a single instance. encodeRow then
 * turns linear premultiplied floats into bytes, with a quick path for opaque pixels and
 * encodePixel for the rest.
 */
#include "platform/filters/ColorSpace.h"

#include <cmath>

namespace platform::filters {

double srgbEncodeExact(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double srgbDecodeExact(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

SrgbTables::SrgbTables() {
    for (int c = 0; c < 256; ++c) decode8_[c] = float(srgbDecodeExact(c / 255.0));
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            // A premultiplied byte above its alpha is out of gamut: read it as full colour.
            const double straight = a == 0 ? 0.0 : std::min(1.0, double(c) / a);
            // The curve applies to straight colour, so alpha is divided out and multiplied back: c
            // = 64 under a = 128 gives 0.5, about 0.214 linear, stored as about 0.107.
            premultiplied_[a * 256 + c] = float(srgbDecodeExact(straight) * a / 255.0);
        }
    for (int i = 0; i <= kSteps; ++i) {
        encode_[i] = float(srgbEncodeExact(double(i) / kSteps));
        decode_[i] = float(srgbDecodeExact(double(i) / kSteps));
        encode8_[i] = uint8_t(std::lround(255 * encode_[i]));
    }
}

void SrgbTables::encodeRow(const float* in, uint8_t* out, int n) const {
    constexpr int kChunk = 256;
    int index[4 * kChunk];
    for (int x0 = 0; x0 < n; x0 += kChunk) {
        const int count = std::min(kChunk, n - x0);
        const float* p = in + 4 * x0;
        for (int i = 0; i < 4 * count; ++i) index[i] = SrgbTables::index(p[i]);
        uint8_t* o = out + 4 * x0;
        for (int x = 0; x < count; ++x) {
            // Alpha that rounds to the last step counts as opaque, so its colour needs no
            // division.
            if (index[4 * x + 3] == kSteps) {
                o[4 * x] = encode8_[index[4 * x]], o[4 * x + 1] = encode8_[index[4 * x + 1]];
                o[4 * x + 2] = encode8_[index[4 * x + 2]], o[4 * x + 3] = 255;
            } else {
                encodePixel(p + 4 * x, o + 4 * x);
            }
        }
    }
}

const SrgbTables& SrgbTables::shared() {
    // Never deleted, so references stay valid even during static destruction.
    static const SrgbTables* tables = new SrgbTables();
    return *tables;
}

}  // namespace platform::filters
