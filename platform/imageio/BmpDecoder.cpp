// BMP, read here: the core (12-byte), info (40), V2 (52), V3 (56), V4 (108)
// and V5 (124) headers, rows stored from the bottom or (with a negative
// height) from the top, 1, 2, 4 and 8 bits through a palette, run-length
// coded 8- and 4-bit data, and 16- and 32-bit pixels through their bit
// fields (the standard ones where the file gives none) scaled to the full
// 0..255 range. Alpha is read only where the file states a mask for it;
// elsewhere the fourth byte of a 32-bit pixel is unused, and the picture is
// opaque. Embedded JPEG or PNG data, and the OS/2 2.x header, are not read.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imageio/ByteReader.h"
#include "platform/imageio/Decoders.h"

namespace platform::imageio::decoders {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One channel's bits within a pixel: where they lie and how many values
// they hold.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Field(uint32_t m = 0) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? m >> shift : 0) {}
    // The value scaled to 0..255, rounded; `none` without a mask.
    int value(uint32_t pixel, int none) const {
        if (!max) return none;
        if (max == 255) return int((pixel & mask) >> shift);
        return int((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

struct Layout {
    int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    Field red, green, blue, alpha;
    std::vector<QRgb> palette;
    size_t pixelsAt = 0;
};

QImage failed(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return {};
}

bool readLayout(const Bytes& b, Layout& l, std::string& why) {
    const uint32_t headerSize = b.le(14, 4);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        why = "a BMP header this program does not read (" + std::to_string(headerSize) + " bytes)";
        return false;
    }
    if (!b.has(14, headerSize)) {
        why = "the file is truncated";
        return false;
    }
    l.pixelsAt = b.le(10, 4);
    if (core) {
        l.width = b.le(18, 2);
        l.height = b.le(20, 2);
        l.bits = int(b.le(24, 2));
    } else {
        l.width = int32_t(b.le(18, 4));
        const int32_t h = int32_t(b.le(22, 4));
        l.topDown = h < 0;
        l.height = l.topDown ? -int64_t(h) : h;
        l.bits = int(b.le(28, 2));
        l.compression = b.le(30, 4);
    }
    if (!sizeAllowed(l.width, l.height, &why)) return false;
    const bool indexed = l.bits == 1 || l.bits == 2 || l.bits == 4 || l.bits == 8;
    if (!indexed && l.bits != 16 && l.bits != 24 && l.bits != 32) {
        why = "a BMP of " + std::to_string(l.bits) + " bits per pixel, which this program does not read";
        return false;
    }
    const bool fields = l.compression == kBitFields || l.compression == kAlphaBitFields;
    if (!(l.compression == kRgb || (l.compression == kRle8 && l.bits == 8) || (l.compression == kRle4 && l.bits == 4) ||
          (fields && (l.bits == 16 || l.bits == 32)))) {
        why = l.compression == 4 || l.compression == 5 ? "a BMP holding JPEG or PNG data, which this program does not read"
                                                       : "a BMP compression this program does not read";
        return false;
    }
    if (l.topDown && (l.compression == kRle8 || l.compression == kRle4)) {
        why = "a run-length BMP stored from the top, which the format does not allow";
        return false;
    }
    // Masks: inside V2 and later headers, else just after the info header.
    size_t after = 14 + headerSize;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (fields) {
        const int count = l.compression == kAlphaBitFields ? 4 : 3;
        size_t at = 14 + 40;
        if (headerSize == 40) {
            if (!b.has(after, size_t(count) * 4)) {
                why = "the file is truncated";
                return false;
            }
            after += size_t(count) * 4;
        }
        for (int i = 0; i < count; ++i) masks[i] = b.le(at + 4 * size_t(i), 4);
        // V3 and later headers give an alpha mask of their own.
        if (headerSize >= 56) masks[3] = b.le(at + 12, 4);
        if (l.bits == 16)
            for (uint32_t& m : masks) m &= 0xFFFF;
    } else if (l.bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (l.bits == 24 || l.bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    l.red = Field(masks[0]), l.green = Field(masks[1]), l.blue = Field(masks[2]), l.alpha = Field(masks[3]);
    if (indexed) {
        const size_t entry = core ? 3 : 4;
        const uint32_t used = core ? 0 : b.le(46, 4);
        size_t count = used && used < (1u << l.bits) ? used : size_t(1) << l.bits;
        // A palette never reaches into the pixels (or past the file).
        const size_t end = l.pixelsAt > after && l.pixelsAt <= b.n ? l.pixelsAt : b.n;
        if (end < after) count = 0;
        else count = std::min(count, (end - after) / entry);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = after + i * entry;
            l.palette.push_back(qRgb(b.p[at + 2], b.p[at + 1], b.p[at]));
        }
        if (l.palette.empty()) {
            why = "the BMP's palette is missing";
            return false;
        }
    }
    return true;
}

QRgb entry(const Layout& l, uint32_t index) { return index < l.palette.size() ? l.palette[index] : qRgb(0, 0, 0); }

bool readRows(const Bytes& b, const Layout& l, QImage& out, std::string& why) {
    const int64_t stride = ((l.width * l.bits + 31) / 32) * 4;
    if (l.pixelsAt > b.n || l.height > int64_t(b.n - l.pixelsAt) / stride) {
        why = "the file is truncated";
        return false;
    }
    for (int64_t row = 0; row < l.height; ++row) {
        const uint8_t* s = b.p + l.pixelsAt + size_t(row * stride);
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(int(l.topDown ? row : l.height - 1 - row)));
        for (int64_t x = 0; x < l.width; ++x) {
            if (l.bits <= 8) {
                const int64_t bit = x * l.bits;
                const uint32_t index = (s[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
                d[x] = entry(l, index);
                continue;
            }
            uint32_t pixel = 0;
            const int bytes = l.bits / 8;
            for (int i = 0; i < bytes; ++i) pixel |= uint32_t(s[x * bytes + i]) << (8 * i);
            d[x] = qRgba(l.red.value(pixel, 0), l.green.value(pixel, 0), l.blue.value(pixel, 0), l.alpha.value(pixel, 255));
        }
    }
    return true;
}

// Run-length data: runs of one index (two alternating ones in 4-bit data),
// literal stretches padded to 16 bits, ends of lines, moves, and the end of
// the bitmap; pixels the data skips keep the palette's first colour. Data
// that simply stops ends the picture there.
bool readRunLength(const Bytes& b, const Layout& l, QImage& out, std::string& why) {
    out.fill(entry(l, 0));
    const bool four = l.compression == kRle4;
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    auto set = [&](uint32_t index) {
        if (x < l.width && y < l.height) reinterpret_cast<QRgb*>(out.scanLine(int(l.height - 1 - y)))[x] = entry(l, index);
        ++x;
    };
    for (size_t at = l.pixelsAt; b.has(at, 2) && y < l.height;) {
        const uint8_t count = b.p[at], value = b.p[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) set(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (!b.has(at, 2)) break;
            x += b.p[at], y += b.p[at + 1];
            at += 2;
        } else {
            const size_t length = four ? (size_t(value) + 1) / 2 : value;
            if (!b.has(at, length)) {
                why = "the file is truncated";
                return false;
            }
            for (int i = 0; i < value; ++i) set(four ? (i % 2 ? b.p[at + size_t(i / 2)] & 0x0F : b.p[at + size_t(i / 2)] >> 4) : b.p[at + size_t(i)]);
            at += length + (length % 2);
        }
    }
    return true;
}

}  // namespace

QImage decodeBmp(const QByteArray& bytes, std::string* reason) {
    const Bytes b{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    Layout l;
    std::string why;
    if (!readLayout(b, l, why)) return failed(reason, why);
    QImage out(int(l.width), int(l.height), QImage::Format_ARGB32);
    if (out.isNull()) return failed(reason, "not enough memory for the picture");
    const bool ok = l.compression == kRle8 || l.compression == kRle4 ? readRunLength(b, l, out, why) : readRows(b, l, out, why);
    if (!ok) return failed(reason, why);
    return out;
}

}  // namespace platform::imageio::decoders
