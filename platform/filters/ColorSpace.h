#pragma once
// sRGB transfer curves for the filter working space (linear light, RGBA
// premultiplied). Tables are built once; the 8-bit forms are exact, so an
// untouched 8-bit pixel comes back as the same bytes after decode + encode.

#include <algorithm>
#include <cstdint>

namespace platform::filters {

class SrgbTables {
public:
    static const SrgbTables& shared();

    // Premultiplied sRGB bytes (colour c under alpha a) to premultiplied linear.
    float decodePremultiplied(uint8_t c, uint8_t a) const { return premultiplied_[size_t(a) * 256 + c]; }
    float decode8(uint8_t c) const { return decode8_[c]; }

    // Curves on [0, 1] by interpolated tables (error below 2e-5); inputs are
    // clamped into [0, 1].
    float encode(float linear) const { return lookup(encode_, linear); }
    float decode(float encoded) const { return lookup(decode_, encoded); }

    // Linear premultiplied (r, g, b, a) to premultiplied sRGB bytes.
    void encodePixel(const float* in, uint8_t* out) const {
        const float a = std::clamp(in[3], 0.0f, 1.0f);
        const float a8 = float(int(a * 255.0f + 0.5f));
        out[3] = uint8_t(a8);
        if (a8 == 0) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        const float inv = 1.0f / a;
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(int(encode(in[c] * inv) * a8 + 0.5f));
    }

    static constexpr int kSteps = 4096;

private:
    SrgbTables();
    static float lookup(const float* table, float v) {
        const float x = std::clamp(v, 0.0f, 1.0f) * float(kSteps);
        const int i = std::min(int(x), kSteps - 1);
        const float f = x - float(i);
        return table[i] + f * (table[i + 1] - table[i]);
    }

    float decode8_[256];
    float premultiplied_[256 * 256];
    float encode_[kSteps + 1];
    float decode_[kSteps + 1];
};

// The exact curves, for building tables and for tests.
double srgbEncodeExact(double linear);
double srgbDecodeExact(double encoded);

}  // namespace platform::filters
