// BMP, read here: the core (12-byte), info (40), V2 (52), V3 (56), V4 (108)
// and V5 (124) headers, rows stored from the bottom or (with a negative
// height) from the top, 1, 2, 4 and 8 bits through a palette, run-length
// coded 8- and 4-bit data, and 16- and 32-bit pixels through their bit
// fields (the standard ones where the file gives none) scaled to the full
// 0..255 range. Alpha is read only where the file states a mask for it;
// elsewhere the fourth byte of a 32-bit pixel is unused, and the picture is
// opaque. Embedded JPEG or PNG data, and the OS/2 2.x header, are not read.
// Pixels land in premultiplied RGBA, the picture's own format, in one pass:
// uncompressed rows in bands across the pool, 24 bits and the standard
// 32-bit masks without the general bit-field code.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/filters/PixelBuffers.h"
#include "platform/imageio/ByteReader.h"
#include "platform/imageio/Decoders.h"

namespace platform::imageio::decoders {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// A pixel as premultiplied RGBA lays it out in memory.
uint32_t packed(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// c * a / 255, rounded.
inline uint8_t premultiplied(uint32_t c, uint32_t a) {
    const uint32_t t = c * a + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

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
    std::vector<uint32_t> palette;  // premultiplied RGBA, as stored in the picture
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
            l.palette.push_back(packed(b.p[at + 2], b.p[at + 1], b.p[at], 255));
        }
        if (l.palette.empty()) {
            why = "the BMP's palette is missing";
            return false;
        }
    }
    return true;
}

uint32_t entry(const Layout& l, uint32_t index) { return index < l.palette.size() ? l.palette[index] : packed(0, 0, 0, 255); }

// Rows the common layouts take without the general bit-field code.
enum class RowKind { Indexed, Bgr24, Bgrx32, Bgra32, Fields };

RowKind rowKind(const Layout& l) {
    if (l.bits <= 8) return RowKind::Indexed;
    if (l.bits == 24) return RowKind::Bgr24;
    const bool standard = l.red.mask == 0xFF0000 && l.green.mask == 0xFF00 && l.blue.mask == 0xFF;
    if (l.bits == 32 && standard && l.alpha.mask == 0) return RowKind::Bgrx32;
    if (l.bits == 32 && standard && l.alpha.mask == 0xFF000000) return RowKind::Bgra32;
    return RowKind::Fields;
}

void readRow(const Layout& l, RowKind kind, const uint8_t* s, uint8_t* d) {
    const int64_t w = l.width;
    switch (kind) {
        case RowKind::Indexed:
            for (int64_t x = 0; x < w; ++x) {
                const int64_t bit = x * l.bits;
                const uint32_t index = (s[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
                const uint32_t v = entry(l, index);
                std::memcpy(d + 4 * x, &v, 4);
            }
            return;
        case RowKind::Bgr24:
            for (int64_t x = 0; x < w; ++x, s += 3, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
            return;
        case RowKind::Bgrx32:
            for (int64_t x = 0; x < w; ++x, s += 4, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
            return;
        case RowKind::Bgra32:
            for (int64_t x = 0; x < w; ++x, s += 4, d += 4) {
                const uint32_t a = s[3];
                d[0] = premultiplied(s[2], a), d[1] = premultiplied(s[1], a), d[2] = premultiplied(s[0], a), d[3] = uint8_t(a);
            }
            return;
        case RowKind::Fields: {
            const int bytes = l.bits / 8;
            for (int64_t x = 0; x < w; ++x, s += bytes, d += 4) {
                uint32_t pixel = 0;
                for (int i = 0; i < bytes; ++i) pixel |= uint32_t(s[i]) << (8 * i);
                const uint32_t a = uint32_t(l.alpha.value(pixel, 255));
                d[0] = premultiplied(uint32_t(l.red.value(pixel, 0)), a);
                d[1] = premultiplied(uint32_t(l.green.value(pixel, 0)), a);
                d[2] = premultiplied(uint32_t(l.blue.value(pixel, 0)), a);
                d[3] = uint8_t(a);
            }
            return;
        }
    }
}

// Uncompressed rows, each independent of the others: in bands across the pool.
bool readRows(const Bytes& b, const Layout& l, QImage& out, std::string& why) {
    const int64_t stride = ((l.width * l.bits + 31) / 32) * 4;
    if (l.pixelsAt > b.n || l.height > int64_t(b.n - l.pixelsAt) / stride) {
        why = "the file is truncated";
        return false;
    }
    const RowKind kind = rowKind(l);
    const uint8_t* pixels = b.p + l.pixelsAt;
    uint8_t* first = out.bits();
    const size_t line = size_t(out.bytesPerLine());
    dispatch::parallelRows(int(l.height), int(l.width), [&](int begin, int end) {
        for (int64_t row = begin; row < end; ++row)
            readRow(l, kind, pixels + size_t(row * stride), first + size_t(l.topDown ? row : l.height - 1 - row) * line);
    });
    return true;
}

// Run-length data: runs of one index (two alternating ones in 4-bit data),
// literal stretches padded to 16 bits, ends of lines, moves, and the end of
// the bitmap. Rows count from the bottom; the position only moves on, in
// the order the rows are stored. The sink is given the pixels inside the
// picture: run(x, y, n, first, second) or literal(x, y, n, data).
enum class RunLengthEnd { Complete, RanOut, Truncated };

template <typename Sink>
RunLengthEnd walkRunLength(const Bytes& b, const Layout& l, Sink& sink, int64_t& x, int64_t& y) {
    const bool four = l.compression == kRle4;
    auto inside = [&](int64_t n) { return y < l.height && x < l.width ? std::min(n, l.width - x) : 0; };
    x = 0, y = 0;
    for (size_t at = l.pixelsAt; y < l.height;) {
        if (!b.has(at, 2)) return RunLengthEnd::RanOut;
        const uint8_t count = b.p[at], value = b.p[at + 1];
        at += 2;
        if (count > 0) {
            if (const int64_t n = inside(count))
                sink.run(x, y, n, four ? uint32_t(value >> 4) : value, four ? uint32_t(value & 0x0F) : value);
            x += count;
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            return RunLengthEnd::Complete;
        } else if (value == 2) {
            if (!b.has(at, 2)) return RunLengthEnd::RanOut;
            x += b.p[at], y += b.p[at + 1];
            at += 2;
        } else {
            const size_t length = four ? (size_t(value) + 1) / 2 : value;
            if (!b.has(at, length)) return RunLengthEnd::Truncated;
            if (const int64_t n = inside(value)) sink.literal(x, y, n, b.p + at);
            x += value;
            at += length + (length % 2);
        }
    }
    return RunLengthEnd::Complete;
}

// Pixels the data leaves unset take the palette's first colour: they cost
// memory and time the file does not pay for. Data that stops before half
// of its picture is truncated; data that gives a value to fewer than one
// pixel in 16 while leaving more than this many unset (a small file
// claiming a large picture) is refused too. Either is known before the
// picture is allocated; an early end or moves over a modest part open.
constexpr int64_t kUnsetAllowed = int64_t(1) << 24;

bool checkRunLength(const Bytes& b, const Layout& l, std::string& why) {
    struct Counter {
        int64_t coded = 0;
        void run(int64_t, int64_t, int64_t n, uint32_t, uint32_t) { coded += n; }
        void literal(int64_t, int64_t, int64_t n, const uint8_t*) { coded += n; }
    } counter;
    int64_t x, y;
    const RunLengthEnd end = walkRunLength(b, l, counter, x, y);
    const int64_t total = l.width * l.height;
    const int64_t reached = y >= l.height ? total : y * l.width + std::min(x, l.width);
    if (end == RunLengthEnd::Truncated || (end == RunLengthEnd::RanOut && 2 * reached < total)) {
        why = "the file is truncated";
        return false;
    }
    if (total - counter.coded > kUnsetAllowed && counter.coded * 16 < total) {
        why = "the run-length data holds too little of its picture (" + std::to_string(counter.coded) + " of " +
              std::to_string(total) + " pixels)";
        return false;
    }
    return true;
}

void readRunLength(const Bytes& b, const Layout& l, QImage& out) {
    struct Writer {
        const Layout& l;
        uint8_t* first;
        size_t line;
        const uint32_t blank;
        int64_t fx = 0, fy = 0;  // every pixel before this one has its value
        uint32_t* row(int64_t y) const { return reinterpret_cast<uint32_t*>(first + size_t(l.height - 1 - y) * line); }
        // The pixels skipped up to (x, y) take the blank colour.
        void fillTo(int64_t x, int64_t y) {
            for (; fy < y; ++fy, fx = 0) std::fill(row(fy) + fx, row(fy) + l.width, blank);
            if (fy < l.height && fx < x) std::fill(row(fy) + fx, row(fy) + x, blank);
            fx = std::max(fx, x);
        }
        void run(int64_t x, int64_t y, int64_t n, uint32_t a, uint32_t b) {
            fillTo(x, y);
            uint32_t* d = row(y) + x;
            const uint32_t pa = entry(l, a), pb = entry(l, b);
            for (int64_t i = 0; i < n; ++i) d[i] = i % 2 ? pb : pa;
            fx = x + n;
        }
        void literal(int64_t x, int64_t y, int64_t n, const uint8_t* s) {
            fillTo(x, y);
            uint32_t* d = row(y) + x;
            if (l.compression == kRle4)
                for (int64_t i = 0; i < n; ++i) d[i] = entry(l, i % 2 ? s[i / 2] & 0x0F : s[i / 2] >> 4);
            else
                for (int64_t i = 0; i < n; ++i) d[i] = entry(l, s[i]);
            fx = x + n;
        }
    } writer{l, out.bits(), size_t(out.bytesPerLine()), entry(l, 0)};
    int64_t x, y;
    walkRunLength(b, l, writer, x, y);
    writer.fillTo(0, l.height);
}

}  // namespace

QImage decodeBmp(const QByteArray& bytes, std::string* reason) {
    const Bytes b{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    Layout l;
    std::string why;
    if (!readLayout(b, l, why)) return failed(reason, why);
    const bool runLength = l.compression == kRle8 || l.compression == kRle4;
    if (runLength && !checkRunLength(b, l, why)) return failed(reason, why);
    QImage out = filters::newBitmap(int(l.width), int(l.height), Image::kFormat);
    if (out.isNull()) return failed(reason, "not enough memory for the picture");
    if (runLength)
        readRunLength(b, l, out);
    else if (!readRows(b, l, out, why))
        return failed(reason, why);
    return out;
}

}  // namespace platform::imageio::decoders
