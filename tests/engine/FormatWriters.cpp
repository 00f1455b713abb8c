/*
 * Builds image files in eight formats from generated pixels and returns, with the bytes, the
 * picture a reader should show. A writer makes its samples, from seeded noise or, where coding
 * loses detail, from a smooth gradient, and puts the same values into the picture and into the
 * format's own layout, so the expected result never comes from decoding. A library or, for BMP,
 * code here turns that layout into bytes, in memory or through a scratch file. Success ends in
 * done(), which premultiplies the picture; failure ends in failed(), whose empty bytes are the
 * sign callers check.
 */
#include "tests/engine/FormatWriters.h"

#include <QFile>

#include <gif_lib.h>
#include <jpeglib.h>
#include <magick/api.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "platform/TemporaryDirectory.h"
#include "tests/support/ImageFiles.h"

namespace format_writers {

namespace {

// Samples drawn from one fixed seed, so every run writes the same files.
struct Noise {
    // The C++ standard fixes this generator's sequence, which it does not do for the library's
    // distributions. Each writer starts its own, so a file does not depend on which tests ran
    // before it.
    std::mt19937 rng{52};
    // Gives 0 to n - 1; n must be above zero. An added or removed call shifts all samples drawn
    // after it.
    int below(int n) { return int(rng() % uint32_t(n)); }
};

QImage straight(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    return image;
}

// Takes straight, not premultiplied, values and keeps their low 8 bits. The coordinates are not
// checked.
void put(QImage& image, int x, int y, int r, int g, int b, int a = 255) {
    uchar* p = image.scanLine(y) + 4 * x;
    p[0] = uchar(r), p[1] = uchar(g), p[2] = uchar(b), p[3] = uchar(a);
}

// Premultiplying sets the colour of fully clear pixels to zero, so writers need not care what they
// put there.
Written done(QByteArray bytes, const QImage& picture) {
    return {std::move(bytes), picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied), {}};
}

Written failed(const std::string& why) { return {{}, {}, why}; }

// A sample of so many bits scaled to 0..255, rounded.
int to8(int v, int bits) {
    // Adding half of max before dividing rounds to nearest: the 5-bit value 16 gives (16 * 255 +
    // 15) / 31 = 132. The largest 16-bit product is below 17 million and fits an int.
    const int max = (1 << bits) - 1;
    return (v * 255 + max / 2) / max;
}

// A smooth picture for the lossy formats: red grows to the right, green
// downwards, blue across; any turn, mirror or channel swap shows.
void gradient(int w, int h, int x, int y, int& r, int& g, int& b) {
    // The divisors are kept at 1 or more for pictures one pixel wide or high. Red runs from 20 to
    // 235, green from 30 to 230 and blue from 200 down to 50; the middle of a 37 by 23 picture is
    // (127, 130, 125).
    r = 20 + 215 * x / std::max(1, w - 1);
    g = 30 + 200 * y / std::max(1, h - 1);
    b = 200 - 150 * (x + y) / std::max(1, w + h - 2);
}

// Deletes the file after reading it, so a later writer that uses the same name cannot pick up
// these bytes.
QByteArray fileBytes(const std::string& path) {
    const QByteArray bytes = testing_support::readFile(path);
    QFile::remove(QString::fromStdString(path));
    return bytes;
}

std::string scratchPath(const std::string& name) { return platform::temporaryFilePath("writer-" + name); }

// ---- PNG

void pngOut(png_structp png, png_bytep data, size_t n) {
    // The pointer is the QByteArray given to png_set_write_fn; libpng hands over the file in
    // pieces, in order.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(n));
}
// There is nothing to flush in memory. It is given because libpng would otherwise use its own
// flush, which takes the pointer for a FILE.
void pngFlush(png_structp) {}

}  // namespace

Written pngFile(const PngVariant& v, int w, int h) {
    // Samples per pixel by colour type; the zeros at 1 and 5 stand where PNG has no type.
    static const int channelsOf[] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = channelsOf[v.colorType], max = (1 << v.depth) - 1;
    Noise noise;
    // The palette: fewer entries than the depth allows, alphas for the
    // first half of them when keyed.
    const int entries = v.colorType == 3 ? std::min(max + 1, 200) : 0;
    std::vector<png_color> palette(static_cast<size_t>(entries));
    // With 200 entries the first 100 get an alpha, with 2 entries the first one; without a palette
    // both lists are empty.
    std::vector<png_byte> alphas(size_t(entries / 2));
    for (png_color& c : palette) c = {png_byte(noise.below(256)), png_byte(noise.below(256)), png_byte(noise.below(256))};
    for (png_byte& a : alphas) a = png_byte(noise.below(256));

    // One entry per pixel, row by row, at the file's own depth. The expected picture and the
    // packed rows are both made from it.
    std::vector<std::vector<int>> samples(size_t(w) * h, std::vector<int>(size_t(channels)));
    for (auto& s : samples)
        for (int& c : s) c = v.colorType == 3 ? noise.below(entries) : noise.below(max + 1);
    // Every fourth pixel wears the key exactly.
    const std::vector<int> key = samples[0];
    // Noise alone would almost never repeat a 16-bit RGB colour, so the key is planted to give the
    // reader something to clear.
    if (v.key && (v.colorType == 0 || v.colorType == 2))
        for (size_t i = 0; i < samples.size(); i += 4) samples[i] = key;

    QImage picture = straight(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::vector<int>& s = samples[size_t(y) * w + x];
            // Compares all samples at full depth, so pixels that equal the key by chance are clear
            // too, while a 16-bit colour that matches only after reduction to 8 bits stays opaque.
            const bool keyed = v.key && (v.colorType == 0 || v.colorType == 2) && s == key;
            switch (v.colorType) {
                case 0: put(picture, x, y, to8(s[0], v.depth), to8(s[0], v.depth), to8(s[0], v.depth), keyed ? 0 : 255); break;
                case 2:
                    put(picture, x, y, to8(s[0], v.depth), to8(s[1], v.depth), to8(s[2], v.depth), keyed ? 0 : 255);
                    break;
                case 3: {
                    const png_color& c = palette[size_t(s[0])];
                    // A palette's alpha list may be shorter than the palette; the entries past its
                    // end are opaque.
                    const int a = v.key && size_t(s[0]) < alphas.size() ? alphas[size_t(s[0])] : 255;
                    put(picture, x, y, c.red, c.green, c.blue, a);
                    break;
                }
                case 4: put(picture, x, y, to8(s[0], v.depth), to8(s[0], v.depth), to8(s[0], v.depth), to8(s[1], v.depth)); break;
                case 6:
                    put(picture, x, y, to8(s[0], v.depth), to8(s[1], v.depth), to8(s[2], v.depth), to8(s[3], v.depth));
                    break;
            }
        }

    // Rows packed as the format stores them: small samples from the high
    // bits down, 16-bit ones big-endian.
    const size_t rowBytes = (size_t(w) * channels * v.depth + 7) / 8;
    // Rows start zeroed, since small samples are put in with OR, and the spare bits at the end
    // stay zero: 37 one-bit pixels take 5 bytes with 3 bits over.
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h), std::vector<png_byte>(rowBytes));
    for (int y = 0; y < h; ++y) {
        // The bit position starts again for each row, as PNG rows begin on a byte.
        size_t bit = 0;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const int s = samples[size_t(y) * w + x][size_t(c)];
                if (v.depth == 16) {
                    rows[size_t(y)][bit / 8] = png_byte(s >> 8);
                    rows[size_t(y)][bit / 8 + 1] = png_byte(s & 0xFF);
                } else if (v.depth == 8) {
                    rows[size_t(y)][bit / 8] = png_byte(s);
                } else {
                    // Puts the first pixel highest: at depth 2 the third pixel has bit = 4 and is
                    // shifted by 8 - 2 - 4 = 2. Depths 1, 2 and 4 divide 8, so a sample never
                    // crosses into the next byte.
                    rows[size_t(y)][bit / 8] |= png_byte(s << (8 - v.depth - bit % 8));
                }
                bit += size_t(v.depth);
            }
    }

    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this stands before the first call that sets
    // up the file. The bytes written so far are dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return failed("libpng refused the variant");
    }
    png_set_write_fn(png, &out, pngOut, pngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), v.depth, v.colorType,
                 v.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (v.colorType == 3) {
        png_set_PLTE(png, info, palette.data(), entries);
        if (v.key) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (v.key) {
        // The key is given at the file's own depth, not scaled to 8 bits. Colour types 4 and 6
        // must not come here with key set, as PNG allows them no such chunk.
        png_color_16 colour{};
        if (v.colorType == 0) colour.gray = png_uint_16(key[0]);
        else colour.red = png_uint_16(key[0]), colour.green = png_uint_16(key[1]), colour.blue = png_uint_16(key[2]);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (v.gammaAndBackground) {
        // The expected picture takes no account of either chunk: a reader that corrects for this
        // gamma, or lays clear pixels on the background, gives other colours.
        png_set_gAMA(png, info, 1 / 1.8);
        png_color_16 background{};
        // For a palette the background is an index, and 1 exists even in the two-entry palette.
        // Otherwise it is a mid grey at the file's depth, 127 for 8 bits.
        if (v.colorType == 3) background.index = 1;
        else background.gray = background.red = background.green = background.blue = png_uint_16(max / 2);
        png_set_bKGD(png, info, &background);
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_info(png, info);
    // Takes the whole picture at once, so libpng can make the interlacing passes itself; the rows
    // must stay alive until it returns.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return done(out, picture);
}

// ---- BMP

namespace {

// Appends numbers lowest byte first whatever the machine's order: 2835, or 0x0B13, as a u32
// becomes 13 0B 00 00. setU32 overwrites four bytes already there, for sizes known only at the
// end.
struct LittleEndian {
    QByteArray bytes;
    void u8(int v) { bytes.append(char(v & 0xFF)); }
    void u16(int v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
    void setU32(int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    }
};

// Runs of one index, as RLE8 and RLE4 store them, with one stretch in the
// absolute mode in every row, and the end-of-line and end-of-bitmap codes.
QByteArray runLength(const std::vector<std::vector<int>>& rows, int bits) {
    // Expects the rows in the order they are stored, at least one of them, and each at least three
    // pixels wide.
    QByteArray out;
    for (const std::vector<int>& row : rows) {
        const int w = int(row.size());
        // The first pixels literally (at least three: fewer would be codes).
        const int literal = std::min(w, 5);
        // A zero and a count of three or more announce that many literal indices; the count is in
        // pixels, not bytes.
        out.append(char(0)), out.append(char(literal));
        QByteArray lit;
        if (bits == 8) {
            for (int i = 0; i < literal; ++i) lit.append(char(row[size_t(i)]));
        } else {
            // Two indices share a byte, the first in the high half. Five indices a to e become ab
            // cd e0, and the padding below makes that four bytes.
            for (int i = 0; i < literal; i += 2)
                lit.append(char((row[size_t(i)] << 4) | (i + 1 < literal ? row[size_t(i + 1)] : 0)));
        }
        if (lit.size() % 2) lit.append(char(0));  // to a 16-bit boundary
        out += lit;
        // The rest of the row goes as pairs of count and value. A count must fit one byte, so a
        // run ends at 255, at a change or at the row's end. RLE4 alternates between the two halves
        // of the value, so both hold the same index: seven pixels of index 3 are 07 33.
        for (int x = literal; x < w;) {
            int n = 1;
            while (x + n < w && n < 255 && row[size_t(x + n)] == row[size_t(x)]) ++n;
            out.append(char(n));
            out.append(char(bits == 8 ? row[size_t(x)] : (row[size_t(x)] << 4) | row[size_t(x)]));
            x += n;
        }
        out.append(char(0)), out.append(char(0));
    }
    out[out.size() - 1] = char(1);  // the last end of line ends the bitmap
    return out;
}

}  // namespace

// Lays out file header, info header, masks, palette and pixels by hand. Compression is 0 for plain
// rows, 1 for RLE8, 2 for RLE4 and 3 for bit fields; 1 and 2 must be paired with 8 and 4 bits.
Written bmpFile(const BmpVariant& v, int w, int h) {
    Noise noise;
    const bool paletted = v.bits <= 8;
    // An info header may say it uses fewer entries; a core header has them all.
    const int entries = paletted ? (v.bits == 8 && v.headerSize != 12 ? 100 : 1 << v.bits) : 0;
    // An 8-bit file has 256 entries under a core header and 100 under the others, which state the
    // number; smaller depths have two to the power of their bits.
    std::vector<QRgb> palette(static_cast<size_t>(entries));
    for (QRgb& c : palette) c = qRgb(noise.below(256), noise.below(256), noise.below(256));

    QImage picture = straight(w, h);
    // Paletted depths fill indices, the others fill words; the pixel packing below reads the one
    // that belongs to the depth.
    std::vector<std::vector<int>> indices(static_cast<size_t>(h), std::vector<int>(size_t(w)));
    std::vector<std::vector<uint32_t>> words(static_cast<size_t>(h), std::vector<uint32_t>(size_t(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (paletted) {
                // Runs of a few pixels, so that run-length data has runs.
                const int i = (x % 3 == 0 || x < 5) ? noise.below(entries) : indices[size_t(y)][size_t(x - 1)];
                // The first five pixels are each drawn afresh, which gives the literal stretch of
                // runLength varied data; after that pixels 6, 7 and 8 share an index, then 9, 10
                // and 11.
                indices[size_t(y)][size_t(x)] = i;
                put(picture, x, y, qRed(palette[size_t(i)]), qGreen(palette[size_t(i)]), qBlue(palette[size_t(i)]));
            } else if (v.bits == 16) {
                const int r = noise.below(32), g = noise.below(v.fields565 ? 64 : 32), b = noise.below(32);
                // In the 5-5-5 layout the top bit belongs to no channel and is set at random, so a
                // reader that takes it for part of a colour or for alpha is caught.
                words[size_t(y)][size_t(x)] =
                    v.fields565 ? uint32_t(r << 11 | g << 5 | b) : uint32_t(r << 10 | g << 5 | b | (noise.below(2) << 15));
                put(picture, x, y, to8(r, 5), to8(g, v.fields565 ? 6 : 5), to8(b, 5));
            } else {
                const int r = noise.below(256), g = noise.below(256), b = noise.below(256);
                const int a = v.alphaMask ? noise.below(256) : 255;
                // Without an alpha mask the fourth byte is unused: zero, as most files have it.
                words[size_t(y)][size_t(x)] = uint32_t(v.alphaMask ? a : 0) << 24 | uint32_t(r << 16 | g << 8 | b);
                // Without an alpha mask the picture is opaque although the stored byte is zero: a
                // reader that used that byte as alpha would show nothing.
                put(picture, x, y, r, g, b, a);
            }
        }

    QByteArray pixels;
    // This branch does not look at topDown, yet the header below would still state a negative
    // height, so the two must not be combined.
    if (v.compression == 1 || v.compression == 2) {
        std::vector<std::vector<int>> stored(indices.rbegin(), indices.rend());  // bottom-up
        pixels = runLength(stored, v.bits);
    } else {
        // Rows are padded to four bytes: 37 pixels of 24 bits fill 111 bytes and take 112, 37 of
        // one bit fill 5 and take 8.
        const int stride = ((w * v.bits + 31) / 32) * 4;
        for (int row = 0; row < h; ++row) {
            const int y = v.topDown ? row : h - 1 - row;
            QByteArray line(stride, '\0');
            for (int x = 0; x < w; ++x) {
                if (paletted) {
                    const int bit = x * v.bits;
                    // The cast to uchar keeps a byte above 127 from being sign-extended before the
                    // OR. At 8 bits the shift is zero.
                    line[bit / 8] = char(uchar(line[bit / 8]) | (indices[size_t(y)][size_t(x)] << (8 - v.bits - bit % 8)));
                } else {
                    const uint32_t word = words[size_t(y)][size_t(x)];
                    const int bytesPer = v.bits / 8;
                    if (v.bits == 24) {
                        // The word is 0x00RRGGBB, so lowest byte first gives the blue, green, red
                        // order of the format.
                        line[3 * x] = char(word & 0xFF), line[3 * x + 1] = char((word >> 8) & 0xFF);
                        line[3 * x + 2] = char((word >> 16) & 0xFF);
                    } else {
                        for (int i = 0; i < bytesPer; ++i) line[bytesPer * x + i] = char((word >> (8 * i)) & 0xFF);
                    }
                }
            }
            pixels += line;
        }
    }

    // Bit fields: after a 40-byte header the three masks follow it; V4 and
    // V5 headers hold them (and the alpha mask) inside.
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, v.alphaMask ? 0xFF000000 : 0};
    // The word layouts made above: 5-6-5 uses all 16 bits, 5-5-5 leaves the top one out of the
    // masks. Neither has alpha.
    if (v.bits == 16) {
        if (v.fields565) masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
        else masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        masks[3] = 0;
    }
    LittleEndian f;
    // The 14-byte file header. The file size at offset 2 and the pixel offset at 10 are zero for
    // now and filled in at the end.
    f.u8('B'), f.u8('M'), f.u32(0), f.u32(0), f.u32(0);
    f.u32(uint32_t(v.headerSize));
    if (v.headerSize == 12) {
        f.u16(w), f.u16(h), f.u16(1), f.u16(v.bits);
    } else {
        // A negative height means the top row comes first; -23 is stored as 0xFFFFFFE9.
        f.u32(uint32_t(w)), f.u32(uint32_t(v.topDown ? -h : h)), f.u16(1), f.u16(v.bits);
        f.u32(uint32_t(v.compression)), f.u32(uint32_t(pixels.size())), f.u32(2835), f.u32(2835);
        f.u32(uint32_t(entries)), f.u32(0);
        if (v.headerSize >= 108) {
            // The four mask fields are part of the longer headers, so they are written as zeros
            // when the compression does not use them; leaving them out would shift what follows.
            for (uint32_t m : masks) f.u32(v.compression == 3 ? m : 0);
            f.u32(0x73524742);  // 'sRGB'
            // These 48 bytes bring the header to 40 + 16 + 4 + 48 = 108, and the four fields after
            // them to 124.
            for (int i = 0; i < 9 + 3; ++i) f.u32(0);  // end points, gamma
            if (v.headerSize == 124) f.u32(4), f.u32(0), f.u32(0), f.u32(0);  // intent, profile, reserved
        } else if (v.compression == 3) {
            // These 12 bytes come after the header and are not counted in its stated size.
            for (int i = 0; i < 3; ++i) f.u32(masks[i]);
        }
    }
    // Entries are blue, green, red; a core header has three bytes for each, the others a fourth
    // that is zero.
    for (QRgb c : palette) {
        f.u8(qBlue(c)), f.u8(qGreen(c)), f.u8(qRed(c));
        if (v.headerSize != 12) f.u8(0);
    }
    // Taken before the pixels are added, so it is where they start: an 8-bit file with a 40-byte
    // header has 14 + 40 + 400 = 454.
    const int offset = int(f.bytes.size());
    f.bytes += pixels;
    f.setU32(2, uint32_t(f.bytes.size()));
    f.setU32(10, uint32_t(offset));
    return done(f.bytes, picture);
}

// ---- TIFF

Written tiffFile(const TiffVariant& v, int w, int h) {
    Noise noise;
    const bool grey = v.photometric == "grey" || v.photometric == "white";
    const bool palette = v.photometric == "palette";
    // rfind with position 0 tests how the name begins, so alpha is true for both rgba kinds.
    const bool alpha = v.photometric.rfind("rgba", 0) == 0, premultiplied = v.photometric == "rgba-premultiplied";
    const bool cmyk = v.photometric == "cmyk", floating = v.bits == 32;
    const int samples = grey || palette ? 1 : alpha || cmyk ? 4 : 3;
    // Depths below 16 use their full range, so 12 bits reach 4095. Floating-point files are drawn
    // as 16-bit numbers too, which is why sampleBits is 16 for them.
    const int max = v.bits >= 16 ? 65535 : (1 << v.bits) - 1;  // floating-point samples: a fraction of this
    const int entries = palette ? 1 << v.bits : 0;
    const int sampleBits = floating ? 16 : v.bits;
    std::vector<uint16_t> map[3];
    // TIFF colour maps hold 16-bit values. Multiplying by 257 spreads a byte over the full range,
    // 200 to 51400, and dividing by 257 below gets it back exactly.
    for (auto& m : map)
        for (int i = 0; palette && i < entries; ++i) m.push_back(uint16_t(noise.below(256) * 257));

    QImage picture = straight(w, h);
    std::vector<std::vector<int>> data(static_cast<size_t>(h), std::vector<int>(size_t(w) * samples));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int* s = &data[size_t(y)][size_t(x) * samples];
            for (int c = 0; c < samples; ++c) s[c] = noise.below(max + 1);
            // Bilevel and palette pixels repeat in groups of four, so that the compressors meet
            // runs: pixels 5, 6 and 7 copy pixel 4.
            if (v.bits == 1 || (palette && x % 4)) s[0] = x % 4 && x > 0 ? data[size_t(y)][size_t(x - 1) * samples] : s[0];
            // A premultiplied colour cannot exceed its alpha, so the remainder brings it into 0 to
            // alpha, and alpha 0 forces it to 0.
            if (premultiplied)
                for (int c = 0; c < 3; ++c) s[c] = s[3] ? s[c] % (s[3] + 1) : 0;
            if (grey) {
                const int g = to8(v.photometric == "white" ? max - s[0] : s[0], sampleBits);
                put(picture, x, y, g, g, g);
            } else if (palette) {
                put(picture, x, y, map[0][size_t(s[0])] / 257, map[1][size_t(s[0])] / 257, map[2][size_t(s[0])] / 257);
            } else if (cmyk) {
                // What is left of the paper under the ink.
                auto paper = [&](int c) { return to8(int(int64_t(max - c) * (max - s[3]) / max), sampleBits); };
                // With 8-bit samples, ink 51 and black 51 leave 204 * 204 / 255 = 163. The product
                // is taken in 64 bits, as 65535 * 65535 does not fit an int.
                put(picture, x, y, paper(s[0]), paper(s[1]), paper(s[2]));
            } else {
                const int a = alpha ? to8(s[3], sampleBits) : 255;
                int r = to8(s[0], sampleBits), g = to8(s[1], sampleBits), b = to8(s[2], sampleBits);
                // done() will premultiply again, so the division has to come first: stored 50 with
                // alpha 100 becomes 128, which premultiplies back to 50. Alpha 0 is left out to
                // avoid dividing by zero.
                if (premultiplied && a > 0) {
                    // Stored premultiplied; the straight colour that premultiplies back to it.
                    r = std::min(255, (r * 255 + a / 2) / a), g = std::min(255, (g * 255 + a / 2) / a);
                    b = std::min(255, (b * 255 + a / 2) / a);
                }
                put(picture, x, y, r, g, b, a);
            }
        }

    const std::string path = scratchPath("variant.tiff");
    // This handler is global to libtiff, so warnings stay off for the rest of the process.
    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return failed("libtiff could not open its file");
    // The tags go in before the first tile or scanline, and some depend on earlier ones: the
    // colour map's length comes from the bits per sample, and the extra samples are checked
    // against the samples per pixel.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(v.bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 uint16_t(v.photometric == "white" ? PHOTOMETRIC_MINISWHITE
                          : grey                   ? PHOTOMETRIC_MINISBLACK
                          : palette                ? PHOTOMETRIC_PALETTE
                          : cmyk                   ? PHOTOMETRIC_SEPARATED
                                                   : PHOTOMETRIC_RGB));
    if (cmyk) TIFFSetField(t, TIFFTAG_INKSET, uint16_t(INKSET_CMYK));
    if (floating) TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(v.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(v.compression));
    TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    // libtiff knows this tag only once a compression that has a predictor is chosen, so it must
    // follow TIFFTAG_COMPRESSION.
    if (v.predictor) TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    if (alpha) {
        const uint16_t extra = premultiplied ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (palette) TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    // TIFF wants tile sides in multiples of 16. A 37 by 23 picture takes three tiles across and
    // two down, the outer ones partly empty.
    const int tile = 16;
    if (v.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(tile));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(tile));
    } else {
        // 23 rows make four full strips and a last one of three rows.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(5));
    }
    // One row of one plane (or of all samples), packed.
    auto packed = [&](int y, int x0, int count, int plane) {
        // In separate planes a row holds one sample per pixel, otherwise all of them side by side.
        const int per = v.planar ? 1 : samples;
        std::vector<uint8_t> out((size_t(count) * per * v.bits + 7) / 8);
        size_t bit = 0;
        for (int x = x0; x < x0 + count; ++x)
            for (int c = 0; c < per; ++c) {
                // Tiles reach past the right and lower edges; samples out there are zero.
                const int s = x < w && y < h ? data[size_t(y)][size_t(x) * samples + (v.planar ? plane : c)] : 0;
                if (floating) {
                    const float f = float(s) / float(max);
                    std::memcpy(&out[bit / 8], &f, 4);
                } else if (v.bits == 16) {
                    std::memcpy(&out[bit / 8], &s, 2);  // the machine's order, as libtiff takes it
                } else if (v.bits == 8) {
                    out[bit / 8] = uint8_t(s);
                } else {
                    // Bits from the highest down, across bytes.
                    for (int b = v.bits - 1; b >= 0; --b, ++bit)
                        if ((s >> b) & 1) out[bit / 8] |= uint8_t(0x80 >> (bit % 8));
                    // The loop above has already moved the bit position on, so the step below must
                    // be skipped.
                    continue;
                }
                bit += size_t(v.bits);
            }
        return out;
    };
    bool ok = true;
    // Separate planes are written one after another, each complete before the next begins.
    for (int plane = 0; plane < (v.planar ? samples : 1); ++plane) {
        if (v.tiled) {
            for (int ty = 0; ty < h; ty += tile)
                for (int tx = 0; tx < w; tx += tile) {
                    std::vector<uint8_t> block;
                    // Each tile row is packed on its own and so begins on a whole byte; a tile
                    // must be full size even at the edges.
                    for (int y = ty; y < ty + tile; ++y) {
                        const std::vector<uint8_t> row = packed(y, tx, tile, plane);
                        block.insert(block.end(), row.begin(), row.end());
                    }
                    ok &= TIFFWriteTile(t, block.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(plane)) >= 0;
                }
        } else {
            for (int y = 0; y < h; ++y) {
                std::vector<uint8_t> row = packed(y, 0, w, plane);
                ok &= TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(plane)) >= 0;
            }
        }
    }
    // Closing writes the directory, without which the file cannot be read, so it comes before
    // fileBytes. The bytes are fetched even after a failed write, which also removes the scratch
    // file.
    TIFFClose(t);
    QByteArray bytes = fileBytes(path);
    if (!ok || bytes.isEmpty()) return failed("libtiff refused the variant");
    return done(bytes, picture);
}

// ---- JPEG

namespace {

// manager must stay the first member: jpegFailed gets a pointer to it and casts that back to the
// whole struct.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires its error handler not to return, and the default one ends the process; jumping
// lets the test report a failure instead.
[[noreturn]] void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

}  // namespace

Written jpegFile(const JpegVariant& v, int w, int h) {
    const int n = v.components;
    std::vector<JSAMPLE> stored(size_t(w) * h * n);
    QImage picture = straight(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            gradient(w, h, x, y, r, g, b);
            JSAMPLE* s = &stored[(size_t(y) * w + x) * n];
            // A grey file carries the gradient's green, which changes from row to row.
            if (n == 1) {
                s[0] = JSAMPLE(g);
                put(picture, x, y, g, g, g);
            } else if (n == 3) {
                s[0] = JSAMPLE(r), s[1] = JSAMPLE(g), s[2] = JSAMPLE(b);
                put(picture, x, y, r, g, b);
            } else {
                // Ink as the stored values say: with Adobe's segment a stored
                // 255 is no ink (as such files are written), without it full ink.
                const int k = 255 - (x * 60) / std::max(1, w - 1);
                s[0] = JSAMPLE(r), s[1] = JSAMPLE(g), s[2] = JSAMPLE(b), s[3] = JSAMPLE(k);
                // The two readings lie far apart: in the middle column of 37, red is 127 and k is
                // 225, which shows as 112 with the Adobe segment and as 15 without.
                auto paper = [&](int c) { return v.adobe ? (c * k + 127) / 255 : ((255 - c) * (255 - k) + 127) / 255; };
                put(picture, x, y, paper(r), paper(g), paper(b));
            }
        }
    jpeg_compress_struct info{};
    JpegFailure errors{};
    // jpeg_std_error fills in all handlers, so the own error_exit is set after it; both come
    // before jpeg_create_compress, which can itself report an error.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    // Starting from null makes libjpeg allocate the buffer, which is then freed here.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return failed("libjpeg refused the variant");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = n;
    info.in_color_space = n == 1 ? JCS_GRAYSCALE : n == 3 ? JCS_RGB : JCS_CMYK;
    // Works from in_color_space, which must be set by now, and resets the other settings, so the
    // choices below come after it.
    jpeg_set_defaults(&info);
    if (v.ycck) jpeg_set_colorspace(&info, JCS_YCCK);
    // jpeg_set_colorspace and the defaults decide on this segment and the sampling themselves, so
    // both are set again from here on. Three-component files do not get the segment.
    info.write_Adobe_marker = v.adobe && n == 4;
    jpeg_set_quality(&info, 95, TRUE);
    info.comp_info[0].h_samp_factor = v.hSampling;
    info.comp_info[0].v_samp_factor = v.vSampling;
    // With four components the black plane is at 1 by 1 too, so in the 2 by 2 case it is halved
    // like the chroma.
    for (int c = 1; c < n; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    // Builds its list of scans from the number of components and the colour space, so these must
    // be final.
    if (v.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &stored[size_t(info.next_scanline) * w * n];
        jpeg_write_scanlines(&info, &row, 1);
    }
    // The last bytes, and the final values of buffer and size, are there only after this call;
    // they are copied before the buffer is freed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    free(buffer);
    return done(bytes, picture);
}

// ---- GIF

namespace {

// Returning n tells giflib that all bytes were taken; another number counts as a write error.
int gifOut(GifFileType* file, const GifByteType* data, int n) {
    static_cast<QByteArray*>(file->UserData)->append(reinterpret_cast<const char*>(data), n);
    return n;
}

}  // namespace

Written gifFile(const GifVariant& v, int w, int h) {
    Noise noise;
    std::vector<GifColorType> colours(static_cast<size_t>(v.colors));
    for (GifColorType& c : colours)
        c = {GifByteType(noise.below(256)), GifByteType(noise.below(256)), GifByteType(noise.below(256))};
    // The last colour is the clear one; -1 equals no index, so without transparency no pixel is
    // cleared.
    const int clearIndex = v.transparent ? v.colors - 1 : -1;
    std::vector<std::vector<GifPixelType>> rows(static_cast<size_t>(h), std::vector<GifPixelType>(size_t(w)));
    QImage picture = straight(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = noise.below(v.colors);
            rows[size_t(y)][size_t(x)] = GifPixelType(i);
            const GifColorType& c = colours[size_t(i)];
            if (i == clearIndex) put(picture, x, y, 0, 0, 0, 0);
            else put(picture, x, y, c.Red, c.Green, c.Blue);
        }
    QByteArray out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, gifOut, &error);
    if (!file) return failed("giflib could not start");
    // giflib wants a map whose length is a power of two, and it reads that many entries from
    // colours, so v.colors must be such a number itself: 16 gives 4 bits.
    int bits = 1;
    while ((1 << bits) < v.colors) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    bool ok = map && EGifPutScreenDesc(file, w, h, bits, 0, map) == GIF_OK;
    if (ok && v.transparent) {
        EGifSetGifVersion(file, true);
        const GifByteType control[4] = {1, 0, 0, GifByteType(clearIndex)};  // transparent colour given
        // The extension applies to the image that follows, so it goes before the image descriptor.
        // Its bytes are the transparency flag, two of zero delay, and the index, 15 for 16
        // colours.
        ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(file, 0, 0, w, h, v.interlaced, nullptr) == GIF_OK;
    // Interlaced rows go in the four passes' order.
    std::vector<int> order;
    // giflib stores lines in the order given, so the reordering is done here. For 23 rows it is 0,
    // 8, 16, then 4, 12, 20, then 2, 6 and on to 22, then the odd rows.
    if (v.interlaced) {
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < h; y += step) order.push_back(y);
    } else {
        for (int y = 0; y < h; ++y) order.push_back(y);
    }
    for (int y : order) ok = ok && EGifPutLine(file, rows[size_t(y)].data(), w) == GIF_OK;
    // Closing writes the end marker through gifOut, so the bytes are complete only now. The map
    // made above is still owned here and is freed after it.
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    if (!ok) return failed("giflib refused the variant");
    return done(out, picture);
}

// ---- WebP

Written webpFile(const WebpVariant& v, int w, int h) {
    Noise noise;
    const int n = v.alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(w) * h * n);
    QImage picture = straight(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            // Noise would be blurred by the lossy coder beyond any useful bound, so that one gets
            // the gradient.
            if (v.lossless) r = noise.below(256), g = noise.below(256), b = noise.below(256);
            else gradient(w, h, x, y, r, g, b);
            // The lossy alpha is a ramp from clear at the top to opaque at the bottom; row 11 of
            // 23 has 255 * 11 / 22 = 127.
            const int a = v.alpha ? (v.lossless ? noise.below(256) : 255 * y / std::max(1, h - 1)) : 255;
            uint8_t* p = &pixels[(size_t(y) * w + x) * n];
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
            if (v.alpha) p[3] = uint8_t(a);
            put(picture, x, y, r, g, b, a);
        }
    uint8_t* out = nullptr;
    // The lossless encoder may change the colour of fully clear pixels, which premultiplying
    // hides. 95 is the quality of the lossy ones. A failed call returns 0, which leaves the bytes
    // empty.
    const size_t size = v.lossless ? (v.alpha ? WebPEncodeLosslessRGBA(pixels.data(), w, h, w * n, &out)
                                              : WebPEncodeLosslessRGB(pixels.data(), w, h, w * n, &out))
                                   : (v.alpha ? WebPEncodeRGBA(pixels.data(), w, h, w * n, 95, &out)
                                              : WebPEncodeRGB(pixels.data(), w, h, w * n, 95, &out));
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    WebPFree(out);
    if (bytes.isEmpty()) return failed("libwebp refused the variant");
    return done(bytes, picture);
}

// ---- JPEG 2000

Written jpeg2000File(const Jpeg2000Variant& v, int w, int h) {
    Noise noise;
    const int n = v.components, max = (1 << v.bits) - 1;
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(n));
    // Components at full resolution, unsigned, each with its own plane of samples.
    for (opj_image_cmptparm_t& p : parameters) {
        p = {};
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(w), p.h = OPJ_UINT32(h);
        p.prec = OPJ_UINT32(v.bits);
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(n), parameters.data(), n < 3 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!image) return failed("OpenJPEG could not make an image");
    // The picture's area on the reference grid has to be filled in by hand; creating the image
    // sets up only the components.
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(w), image->y1 = OPJ_UINT32(h);
    // Marks the last component as alpha, which a JP2 file records beside the codestream. A raw
    // codestream has no place for this, yet the picture below still counts the fourth as alpha.
    if (n == 4 || n == 2) image->comps[n - 1].alpha = 1;
    QImage picture = straight(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int s[4] = {};
            if (v.lossless) {
                for (int c = 0; c < n; ++c) s[c] = noise.below(max + 1);
            } else {
                int r, g, b;
                gradient(w, h, x, y, r, g, b);
                // Scales 0..255 to the file's depth, which leaves 8-bit values as they are. One
                // component takes the green, four get full alpha.
                s[0] = r * max / 255, s[1] = g * max / 255, s[2] = b * max / 255;
                if (n == 1) s[0] = s[1];
                if (n == 4) s[3] = max;
            }
            for (int c = 0; c < n; ++c) image->comps[c].data[size_t(y) * w + x] = s[c];
            if (n == 1) put(picture, x, y, to8(s[0], v.bits), to8(s[0], v.bits), to8(s[0], v.bits));
            else put(picture, x, y, to8(s[0], v.bits), to8(s[1], v.bits), to8(s[2], v.bits), n == 4 ? to8(s[3], v.bits) : 255);
        }
    opj_cparameters_t p;
    // Fills the whole struct, so the settings follow it.
    opj_set_default_encoder_parameters(&p);
    p.numresolution = 3;  // as many as a small picture has
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
    // A rate of 0 keeps everything, 8 asks for an eighth of the raw size. The lossy case also
    // needs the irreversible wavelet below; the colour transform works on three components and is
    // off for fewer.
    p.tcp_rates[0] = v.lossless ? 0 : 8;
    p.irreversible = v.lossless ? 0 : 1;
    p.tcp_mct = n >= 3 ? 1 : 0;
    const std::string path = scratchPath(v.codestream ? "variant.j2k" : "variant.jp2");
    opj_codec_t* codec = opj_create_compress(v.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    bool ok = opj_setup_encoder(codec, &p, image);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
    // Each step runs only if the one before it worked. Destroying the stream afterwards closes the
    // file, which must happen before it is read back.
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    if (stream) opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    QByteArray bytes = fileBytes(path);
    if (!ok || bytes.isEmpty()) return failed("OpenJPEG refused the variant");
    return done(bytes, picture);
}

// ---- PICT

Written pictFile(const std::string& kind, int w, int h) {
    Noise noise;
    // Only the rgba kind gives the encoder a source with an alpha channel.
    QImage source(w, h, kind == "rgba" ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage picture = straight(w, h);
    std::vector<QRgb> colours;
    for (int i = 0; i < 7; ++i) colours.push_back(qRgb(noise.below(256), noise.below(256), noise.below(256)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The seven colours come in runs of three pixels, moved on by one colour in each row:
            // row 0 begins with colour 0, row 1 with colour 1.
            const QRgb c = kind == "palette" ? colours[size_t((x / 3 + y) % 7)]
                                             : qRgb(noise.below(256), noise.below(256), noise.below(256));
            const int a = kind == "rgba" ? noise.below(256) : 255;
            source.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), a));
            // A picture is drawn opaque: the fourth channel holds no transparency.
            put(picture, x, y, qRed(c), qGreen(c), qBlue(c));
        }
    // Seven colours fit a 256-entry table, so no colour has to be approximated, and this dither
    // mode does not spread errors to neighbouring pixels.
    if (kind == "palette") source = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QByteArray bytes = testing_support::pictFileBytes(source);
    if (bytes.isEmpty()) return failed("GraphicsMagick refused the variant");
    return done(bytes, picture);
}

}  // namespace format_writers
