// BMP files made byte by byte here: uncompressed rows of 24 and 32 bits in
// every header that holds masks, and run-length data with its moves, early
// ends and small files that claim large pictures.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/imageio/ImageSource.h"
#include "tests/support/CaseNames.h"

using namespace platform;
using namespace platform::imageio;

namespace {

using testing_support::PrintTo;

struct Writer {
    QByteArray bytes;
    void u8(int v) { bytes.append(char(v & 0xFF)); }
    void u16(int v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
};

// A BMP of the given info header size (40, 52, 56, 108 or 124): masks
// inside the header from 52 bytes on, after it for a 40-byte header with
// bit fields; then the palette and the pixel data.
QByteArray bmp(int headerSize, int width, int height, int bits, int compression, const std::vector<uint32_t>& masks,
               const std::vector<QRgb>& palette, const QByteArray& pixels) {
    Writer w;
    const int after40 = headerSize == 40 && (compression == 3 || compression == 6) ? int(masks.size()) * 4 : 0;
    const int pixelsAt = 14 + headerSize + after40 + int(palette.size()) * 4;
    w.u8('B'), w.u8('M'), w.u32(uint32_t(pixelsAt + pixels.size())), w.u32(0), w.u32(uint32_t(pixelsAt));
    w.u32(uint32_t(headerSize)), w.u32(uint32_t(width)), w.u32(uint32_t(height)), w.u16(1), w.u16(bits);
    w.u32(uint32_t(compression)), w.u32(uint32_t(pixels.size())), w.u32(2835), w.u32(2835);
    w.u32(uint32_t(palette.size())), w.u32(0);
    for (int i = 0; i < (headerSize - 40) / 4; ++i) w.u32(i < int(masks.size()) && i < 4 ? masks[size_t(i)] : 0);
    if (after40)
        for (uint32_t m : masks) w.u32(m);
    for (QRgb c : palette) w.u8(qBlue(c)), w.u8(qGreen(c)), w.u8(qRed(c)), w.u8(0);
    return w.bytes + pixels;
}

BitmapImageRef decoded(const QByteArray& bytes, std::string* reason = nullptr) {
    auto source = ImageSource::createWithData(bytes);
    return source ? source->createImage(0, reason) : nullptr;
}

// The stored bytes of a pixel: premultiplied red, green, blue, alpha.
std::string bytesAt(const QImage& image, int x, int y) {
    const uchar* p = image.constScanLine(y) + 4 * x;
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// ---- Uncompressed 24- and 32-bit rows

struct RowCase {
    const char* name;
    int headerSize, bits, compression;
    std::vector<uint32_t> masks;  // red, green, blue[, alpha]
    bool topDown;
    int width;
    bool alpha;  // the fourth byte is the pixel's alpha
};

const uint32_t R = 0x00FF0000, G = 0x0000FF00, B = 0x000000FF, A = 0xFF000000;

const RowCase kRowCases[] = {
    {"rgb24_odd_width", 40, 24, 0, {}, false, 301, false},
    {"rgb24_top_down", 40, 24, 0, {}, true, 299, false},
    {"rgb32_fourth_byte_unused", 40, 32, 0, {}, false, 301, false},
    {"rgb32_top_down", 124, 32, 0, {}, true, 300, false},
    {"fields_info_header", 40, 32, 3, {R, G, B}, false, 301, false},
    {"fields_v2_header_no_alpha", 52, 32, 3, {R, G, B}, false, 301, false},
    {"fields_v3_header_alpha", 56, 32, 3, {R, G, B, A}, false, 301, true},
    {"fields_v3_header_alpha_top_down", 56, 32, 3, {R, G, B, A}, true, 301, true},
    {"alpha_fields_info_header", 40, 32, 6, {R, G, B, A}, false, 301, true},
    {"fields_v4_header_alpha", 108, 32, 3, {R, G, B, A}, false, 300, true},
    {"fields_v5_header_alpha_top_down", 124, 32, 3, {R, G, B, A}, true, 301, true},
    // Masks of their own take the general road.
    {"fields_swapped_red_blue", 56, 32, 3, {B, G, R, A}, false, 301, true},
};

class BmpRows : public ::testing::TestWithParam<RowCase> {};

// Enough rows that the picture is read in several bands; the expected
// picture holds the written straight colours times alpha, rounded.
TEST_P(BmpRows, OpenAsStored) {
    const RowCase& c = GetParam();
    const int w = c.width, h = 160;
    std::mt19937 rng(58);
    std::uniform_int_distribution<int> byte(0, 255);
    const int stride = ((w * c.bits + 31) / 32) * 4;
    QByteArray pixels(stride * h, '\0');
    QImage want(w, h, QImage::Format_RGBA8888_Premultiplied);
    const bool swapped = !c.masks.empty() && c.masks[0] == B;
    for (int row = 0; row < h; ++row) {
        const int y = c.topDown ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            const int b0 = byte(rng), b1 = byte(rng), b2 = byte(rng), b3 = byte(rng);
            char* p = pixels.data() + row * stride + x * (c.bits / 8);
            p[0] = char(b0), p[1] = char(b1), p[2] = char(b2);
            if (c.bits == 32) p[3] = char(b3);
            const int red = swapped ? b0 : b2, blue = swapped ? b2 : b0;
            const int alpha = c.alpha ? b3 : 255;
            auto times = [&](int v) { return uchar(std::lround(v * alpha / 255.0)); };
            uchar* q = want.scanLine(y) + 4 * x;
            q[0] = times(red), q[1] = times(b1), q[2] = times(blue), q[3] = uchar(alpha);
        }
        // Padding bytes hold something too: none of it may show.
        for (int at = w * (c.bits / 8); at < stride; ++at) pixels[row * stride + at] = char(0xA5);
    }
    const int height = c.topDown ? -h : h;
    std::string reason;
    const BitmapImageRef image = decoded(bmp(c.headerSize, w, height, c.bits, c.compression, c.masks, {}, pixels), &reason);
    ASSERT_TRUE(image) << reason;
    const QImage& got = image->qImage();
    ASSERT_EQ(got.format(), QImage::Format_RGBA8888_Premultiplied);
    ASSERT_EQ(got.size(), QSize(w, h));
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bytesAt(got, x, y) != bytesAt(want, x, y) && ++wrong <= 3)
                ADD_FAILURE() << "at (" << x << ", " << y << "): got " << bytesAt(got, x, y) << ", want " << bytesAt(want, x, y);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpRows, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Run-length data

const QRgb kBlank = qRgb(10, 20, 30), kOne = qRgb(200, 0, 0), kTwo = qRgb(0, 200, 0), kThree = qRgb(0, 0, 200);
const std::vector<QRgb> kPalette = {kBlank, kOne, kTwo, kThree};

QByteArray codes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

struct RunCase {
    const char* name;
    int bits, width, height;
    QByteArray data;
    // Pixels with a colour, as (x, row from the bottom, palette index);
    // all others take the palette's first colour.
    std::vector<std::array<int, 3>> set;
};

const RunCase kRunCases[] = {
    // Two pixels, a move three right and two up, one pixel: swapped moves
    // would put it elsewhere.
    {"rle8_delta", 8, 6, 4, codes({2, 1, 0, 2, 3, 2, 1, 2, 0, 1}), {{0, 0, 1}, {1, 0, 1}, {5, 2, 2}}},
    {"rle4_delta", 4, 6, 4, codes({3, 0x12, 0, 2, 1, 3, 2, 0x33, 0, 1}),
     {{0, 0, 1}, {1, 0, 2}, {2, 0, 1}, {4, 3, 3}, {5, 3, 3}}},
    // The end of the bitmap after one row: the rest is left unset.
    {"rle8_early_end", 8, 5, 4, codes({5, 3, 0, 1}), {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}, {3, 0, 3}, {4, 0, 3}}},
    // Ends of lines skip the rest of a row; a run past the width is cut,
    // not carried to the next row; a literal stretch with its padding.
    {"rle8_lines_and_literal", 8, 4, 3, codes({1, 2, 0, 0, 6, 1, 0, 0, 0, 3, 3, 2, 1, 0, 0, 1}),
     {{0, 0, 2}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {0, 2, 3}, {1, 2, 2}, {2, 2, 1}}},
    // Data that stops past half its picture ends the picture there.
    {"rle8_stops_late", 8, 4, 3, codes({4, 1, 0, 0, 4, 2, 0, 0, 1, 1}), {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1},
                                                                        {0, 1, 2}, {1, 1, 2}, {2, 1, 2}, {3, 1, 2}, {0, 2, 1}}},
};

class BmpRunLength : public ::testing::TestWithParam<RunCase> {};

TEST_P(BmpRunLength, OpensWithUnsetPixelsBlank) {
    const RunCase& c = GetParam();
    std::string reason;
    const BitmapImageRef image = decoded(bmp(40, c.width, c.height, c.bits, c.bits == 8 ? 1 : 2, {}, kPalette, c.data), &reason);
    ASSERT_TRUE(image) << reason;
    const QImage& got = image->qImage();
    ASSERT_EQ(got.size(), QSize(c.width, c.height));
    QImage want(c.width, c.height, QImage::Format_RGBA8888_Premultiplied);
    want.fill(QColor(kBlank));
    for (const auto& [x, fromBottom, index] : c.set) want.setPixelColor(x, c.height - 1 - fromBottom, QColor(kPalette[size_t(index)]));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(bytesAt(got, x, y), bytesAt(want, x, y)) << "at (" << x << ", " << y << " from the top)";
}

INSTANTIATE_TEST_SUITE_P(Codes, BmpRunLength, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

long peakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Small files whose run-length data holds little of the picture they
// claim are refused before the picture is allocated: the process's peak
// memory does not grow by the gigabyte such a picture would take.
TEST(BmpRunLengthLimits, SmallFilesClaimingLargePicturesAreRefused) {
    const int side = 16000;
    QByteArray moves;  // moves of 255 rows each, past the top
    for (int i = 0; i < side / 255 + 1; ++i) moves += codes({0, 2, 0, 255});
    QByteArray lines;  // every row ended at once
    for (int i = 0; i < side; ++i) lines += codes({0, 0});
    const QByteArray runs = codes({255, 1, 255, 2, 255, 3, 0, 0, 255, 1});
    const struct {
        const char* name;
        QByteArray data;
        const char* reason;
    } cases[] = {
        {"runs then the end", runs + codes({0, 1}), "too little"},
        {"runs then nothing", runs, "truncated"},
        {"moves over everything", moves + codes({0, 1}), "too little"},
        {"empty rows", lines, "too little"},
        {"no data", QByteArray(), "truncated"},
    };
    const long before = peakMemoryKilobytes();
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(decoded(bmp(40, side, side, 8, 1, {}, kPalette, c.data), &reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    EXPECT_LT(peakMemoryKilobytes() - before, 200 * 1024) << "kilobytes more at the peak";
    // A small picture whose data stops before half of it is truncated too.
    std::string reason;
    EXPECT_FALSE(decoded(bmp(40, 4, 3, 8, 1, {}, kPalette, codes({4, 1, 0, 0, 1, 2})), &reason));
    EXPECT_NE(reason.find("truncated"), std::string::npos) << reason;
}

// Within the limits, a picture the data codes in full opens however small
// its file, and so does one whose moves leave a modest part unset.
TEST(BmpRunLengthLimits, FullOrModestlySkippedPicturesOpen) {
    const int w = 2550, h = 1200;
    QByteArray full;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 255) full += codes({255, 1 + (y + x / 255) % 3});
        full += codes({0, 0});
    }
    full += codes({0, 1});
    const struct {
        const char* name;
        QByteArray data;
        QRgb bottomLeft, topRight;
    } cases[] = {
        {"coded in full", full, kOne, kPalette[size_t(1 + (h - 1 + 9) % 3)]},
        {"one run, the rest unset", codes({255, 2, 0, 1}), kTwo, kBlank},
    };
    for (const auto& c : cases) {
        std::string reason;
        const BitmapImageRef image = decoded(bmp(40, w, h, 8, 1, {}, kPalette, c.data), &reason);
        ASSERT_TRUE(image) << c.name << ": " << reason;
        EXPECT_EQ(image->qImage().pixel(0, h - 1), c.bottomLeft) << c.name;
        EXPECT_EQ(image->qImage().pixel(w - 1, 0), c.topRight) << c.name;
    }
}

}  // namespace
