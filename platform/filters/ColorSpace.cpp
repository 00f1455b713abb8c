#include "platform/filters/ColorSpace.h"

#include <cmath>

#include "platform/filters/Float4.h"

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
            premultiplied_[a * 256 + c] = float(srgbDecodeExact(straight) * a / 255.0);
        }
    for (int i = 0; i <= kSteps; ++i) {
        encode_[i] = float(srgbEncodeExact(double(i) / kSteps));
        decode_[i] = float(srgbDecodeExact(double(i) / kSteps));
        encode8_[i] = uint8_t(std::lround(255 * encode_[i]));
    }
}

namespace {

// Table indices of four values, as SrgbTables::index does for one.
Int4 indices(Float4 v) { return toInt4(clamp4(v * float(SrgbTables::kSteps) + 0.5f, 0.0f, float(SrgbTables::kSteps))); }

}  // namespace

FILTER_KERNEL_CLONES void SrgbTables::encodeRow(const float* in, uint8_t* out, int n) const {
    for (int x = 0; x < n; ++x, in += 4, out += 4) {
        const Int4 i = indices(load4(in));
        if (i[3] == kSteps) {
            out[0] = encode8_[i[0]], out[1] = encode8_[i[1]], out[2] = encode8_[i[2]], out[3] = 255;
        } else {
            encodePixel(in, out);
        }
    }
}

FILTER_KERNEL_CLONES void SrgbTables::decodeRow(const uint8_t* in, float* out, int n) const {
    for (int x = 0; x < n; ++x, in += 4, out += 4) {
        const uint8_t a = in[3];
        if (a == 255)
            store4(out, Float4{decode8_[in[0]], decode8_[in[1]], decode8_[in[2]], 1.0f});
        else
            store4(out, Float4{decodePremultiplied(in[0], a), decodePremultiplied(in[1], a),
                               decodePremultiplied(in[2], a), a / 255.0f});
    }
}

FILTER_KERNEL_CLONES void SrgbTables::decodeGreyRow(const uint8_t* in, float* out, int n) const {
    for (int x = 0; x < n; ++x, out += 4) {
        const float v = decode8_[in[x]];
        store4(out, Float4{v, v, v, 1.0f});
    }
}

FILTER_KERNEL_CLONES void SrgbTables::bytesToEncoded(const uint8_t* in, float* e, int n) const {
    for (int x = 0; x < n; ++x, in += 4, e += 4) {
        const uint8_t a = in[3];
        const Float4 c{float(in[0]), float(in[1]), float(in[2]), 255.0f};
        // A byte above its alpha is out of gamut: full colour, as decoding reads it.
        const Float4 straight = a == 0 ? Float4{} : c * (1.0f / float(a));
        Float4 v = straight < 1.0f ? straight : 1.0f;
        v[3] = float(a) * (1.0f / 255);
        store4(e, v);
    }
}

FILTER_KERNEL_CLONES void SrgbTables::toEncoded(const float* px, float* e, int n) const {
    for (int x = 0; x < n; ++x, px += 4, e += 4) {
        const Float4 p = load4(px);
        const float a = p[3], inv = a > 0 ? 1.0f / a : 0.0f;
        const Int4 i = indices(p * inv);
        e[0] = encode_[i[0]], e[1] = encode_[i[1]], e[2] = encode_[i[2]], e[3] = a;
    }
}

FILTER_KERNEL_CLONES void SrgbTables::fromEncoded(const float* e, float* px, int n) const {
    for (int x = 0; x < n; ++x, e += 4, px += 4) {
        const Float4 v = load4(e);
        const Int4 i = indices(v);
        const float a = std::max(0.0f, v[3]);
        store4(px, Float4{decode_[i[0]], decode_[i[1]], decode_[i[2]], 1.0f} * a);
    }
}

const SrgbTables& SrgbTables::shared() {
    static const SrgbTables* tables = new SrgbTables();
    return *tables;
}

}  // namespace platform::filters
