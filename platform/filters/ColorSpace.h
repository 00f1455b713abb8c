#pragma once
// sRGB transfer curves for the filter working space (linear light, RGBA
// premultiplied), as tables built once. Decoding 8-bit values is exact, and
// so is encoding them back: an untouched 8-bit pixel comes out as the same
// bytes.

#include <algorithm>
#include <cstdint>

namespace platform::filters {

class SrgbTables {
public:
    static const SrgbTables& shared();

    // Premultiplied sRGB bytes (colour c under alpha a) to premultiplied linear.
    float decodePremultiplied(uint8_t c, uint8_t a) const { return premultiplied_[size_t(a) * 256 + c]; }
    float decode8(uint8_t c) const { return decode8_[c]; }

    // Curves on [0, 1] (inputs clamped into it) by tables of kSteps + 1
    // entries, one read each; the error is below 1e-4 in encoded and 2e-5
    // in linear terms.
    float encode(float linear) const { return encode_[index(linear)]; }
    float decode(float encoded) const { return decode_[index(encoded)]; }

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

    // A row of n pixels; opaque pixels take the vectorisable path.
    void encodeRow(const float* in, uint8_t* out, int n) const;

    static constexpr int kSteps = 65535;

private:
    SrgbTables();
    static int index(float v) { return int(std::clamp(v, 0.0f, 1.0f) * float(kSteps) + 0.5f); }

    float decode8_[256];
    float premultiplied_[256 * 256];
    float encode_[kSteps + 1];
    float decode_[kSteps + 1];
    uint8_t encode8_[kSteps + 1];
};

// Calls f(e, count) on chunks of a row of n linear premultiplied pixels
// turned into encoded, unpremultiplied colour with the alpha in the fourth
// place; f may change all four, and the result is stored back
// premultiplied. Clear pixels read as black and stay clear. The loops
// around the table reads are plain enough to vectorise.
template <class F>
void forEachEncodedChunk(const SrgbTables& srgb, float* px, int n, const F& f) {
    constexpr int kChunk = 128;
    float e[4 * kChunk];
    for (int x0 = 0; x0 < n; x0 += kChunk) {
        const int count = std::min(kChunk, n - x0);
        float* p = px + 4 * x0;
        for (int i = 0; i < 4 * count; i += 4) {
            const float a = p[i + 3], inv = a > 0 ? 1.0f / a : 0.0f;
            e[i] = p[i] * inv, e[i + 1] = p[i + 1] * inv, e[i + 2] = p[i + 2] * inv, e[i + 3] = a;
        }
        for (int i = 0; i < 4 * count; i += 4)
            e[i] = srgb.encode(e[i]), e[i + 1] = srgb.encode(e[i + 1]), e[i + 2] = srgb.encode(e[i + 2]);
        f(e, count);
        for (int i = 0; i < 4 * count; i += 4) {
            const float a = std::max(e[i + 3], 0.0f);
            p[i] = srgb.decode(e[i]) * a, p[i + 1] = srgb.decode(e[i + 1]) * a, p[i + 2] = srgb.decode(e[i + 2]) * a;
            p[i + 3] = a;
        }
    }
}

// The exact curves, for building tables and for tests.
double srgbEncodeExact(double linear);
double srgbDecodeExact(double encoded);

}  // namespace platform::filters
