#pragma once
// sRGB transfer curves for the filter working space (linear light, RGBA
// premultiplied), as tables built once. Decoding 8-bit values is exact, and
// so is encoding them back: an untouched 8-bit pixel comes out as the same
// bytes.

#include <algorithm>
#include <cstdint>

#include "platform/filters/Float4.h"

namespace platform::filters {

class SrgbTables {
public:
    static const SrgbTables& shared();

    // Premultiplied sRGB bytes (colour c under alpha a) to premultiplied linear.
    float decodePremultiplied(uint8_t c, uint8_t a) const { return premultiplied_[size_t(a) * 256 + c]; }

    // The encoding curve on [0, 1] (inputs clamped into it) by a table of
    // kSteps + 1 entries, one read each, and fromEncoded's decoding by one
    // of the same kind; the error is below 1e-4 in encoded and 2e-5 in
    // linear terms.
    float encode(float linear) const { return encode_[index(linear)]; }

    // Linear premultiplied (r, g, b, a) to premultiplied sRGB bytes.
    void encodePixel(const float* in, uint8_t* out) const {
        const float a = std::clamp(in[3], 0.0f, 1.0f);
        if (a == 1.0f) {
            out[0] = encode8_[index(in[0])], out[1] = encode8_[index(in[1])], out[2] = encode8_[index(in[2])];
            out[3] = 255;
            return;
        }
        const float a8 = float(int(a * 255.0f + 0.5f));
        out[3] = uint8_t(a8);
        if (a8 == 0) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        const float inv = 1.0f / a;
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(int(encode(in[c] * inv) * a8 + 0.5f));
    }

    // A row of n pixels; opaque pixels take the short path.
    void encodeRow(const float* in, uint8_t* out, int n) const;
    // And back: n premultiplied sRGB pixels (or opaque grey bytes).
    void decodeRow(const uint8_t* in, float* out, int n) const;
    void decodeGreyRow(const uint8_t* in, float* out, int n) const;

    // n linear premultiplied pixels to encoded, unpremultiplied colour with
    // the alpha in the fourth place, and back (alpha clamped at 0). Clear
    // pixels read as black and stay clear.
    void toEncoded(const float* px, float* e, int n) const;
    void fromEncoded(const float* e, float* px, int n) const;
    // n premultiplied sRGB pixels to the same encoded form, exactly.
    void bytesToEncoded(const uint8_t* in, float* e, int n) const;

    static constexpr int kSteps = 65535;

private:
    SrgbTables();
    // Limited after the scaling, so that out-of-range values (and NaN, read
    // as 0) need no branch: compilers turn std::clamp before the scaling
    // into branches, which colour pushed past [0, 1] mispredicts.
    static int index(float v) { return int(clamp1(v * float(kSteps) + 0.5f, 0.0f, float(kSteps))); }

    float decode8_[256];
    float premultiplied_[256 * 256];
    float encode_[kSteps + 1];
    float decode_[kSteps + 1];
    uint8_t encode8_[kSteps + 1];
};

// Calls f(e, count) on chunks of a row of n linear premultiplied pixels
// turned into encoded, unpremultiplied colour with the alpha in the fourth
// place; f may change all four, and the result is stored back
// premultiplied. Clear pixels read as black and stay clear.
template <class F>
void forEachEncodedChunk(const SrgbTables& srgb, float* px, int n, const F& f) {
    constexpr int kChunk = 128;
    float e[4 * kChunk];
    for (int x0 = 0; x0 < n; x0 += kChunk) {
        const int count = std::min(kChunk, n - x0);
        srgb.toEncoded(px + 4 * x0, e, count);
        f(e, count);
        srgb.fromEncoded(e, px + 4 * x0, count);
    }
}

// The exact curves, for building tables and for tests.
double srgbEncodeExact(double linear);
double srgbDecodeExact(double encoded);

}  // namespace platform::filters
