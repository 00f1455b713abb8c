// Every variant of the formats read, written at test time by the format's
// own library (or byte by byte where none writes it), opens through the
// upright loader at its size with the pixels that were written.

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Utils.h"
#include "tests/engine/FormatWriters.h"
#include "tests/support/ImageFiles.h"

using namespace format_writers;

namespace {

constexpr int kWidth = 37, kHeight = 23;  // odd, and not a whole number of blocks or tiles

// One file to write and open. The write function sits unrun in the list and is called inside the
// test, so a writer that fails shows up as that case's failure. The default bounds suit lossless
// coding, where rounding to 8 bits and premultiplying may differ by one; lossy rows raise both.
struct Variant {
    std::string name;  // also the file's name, with the extension
    std::string extension;
    std::function<Written()> write;
    int maxDifference = 1;         // per channel, premultiplied
    double meanDifference = 0.25;  // per channel over the picture
};

// gtest finds this overload by argument lookup and prints the name for a failing case instead of
// dumping the struct's bytes.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// Crosses the bit depths of each colour type with four forms: plain, transparent, interlaced, and
// with gamma and background chunks. Types 0, 2 and 3 have 11 depths in four forms, types 4 and 6
// have 4 depths in three, which with the extra case at the end makes 57 files.
std::vector<Variant> pngVariants() {
    std::vector<Variant> out;
    const std::vector<std::pair<int, std::vector<int>>> depths = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    // Indexed by the colour type number; 1 and 5 are no PNG colour types and only hold their
    // places.
    static const char* const kinds[] = {"grey", "", "rgb", "palette", "greyalpha", "", "rgba"};
    for (const auto& [type, list] : depths)
        for (int depth : list)
            for (int form = 0; form < 4; ++form) {
                PngVariant v{type, depth};
                std::string name = std::string("png_") + kinds[type] + std::to_string(depth);
                if (form == 1) {
                    if (type == 4 || type == 6) continue;  // these carry their own alpha
                    // One flag, two mechanisms: for a palette pngFile writes a list of alphas, for
                    // grey and RGB a single colour that is to be clear, hence the two suffixes.
                    v.key = true, name += type == 3 ? "_alphas" : "_key";
                } else if (form == 2) {
                    v.interlaced = true, name += "_interlaced";
                } else if (form == 3) {
                    v.gammaAndBackground = true, name += "_gamma_background";
                }
                // v is copied into the lambda, because the writer runs long after this pass of the
                // loop has ended.
                out.push_back({name, "png", [v] { return pngFile(v, kWidth, kHeight); }});
            }
    // The loop turns on one option at a time; this row joins the 16-bit colour key with
    // interlacing.
    PngVariant keyedInterlaced{2, 16, true, true};
    out.push_back({"png_rgb16_key_interlaced", "png", [=] { return pngFile(keyedInterlaced, kWidth, kHeight); }});
    return out;
}

std::vector<Variant> bmpVariants() {
    std::vector<Variant> out;
    // The values of a BmpVariant run: header size, bits, compression, top-down, alpha mask, 5-6-5
    // fields. Rows below stop at the last one they need to set.
    auto add = [&](const std::string& name, BmpVariant v, int tolerance = 1) {
        out.push_back({"bmp_" + name, "bmp", [v] { return bmpFile(v, kWidth, kHeight); }, tolerance});
    };
    // The 12-byte core header has no compression field and an unsigned 16-bit height, so it gets
    // neither run-length nor top-down rows.
    for (int bits : {1, 4, 8, 24}) add("core_" + std::to_string(bits), {12, bits});
    add("info_2", {40, 2});
    for (int header : {40, 108, 124}) {
        const std::string h = header == 40 ? "info_" : header == 108 ? "v4_" : "v5_";
        for (int bits : {1, 4, 8, 16, 24, 32})
            for (bool topDown : {false, true}) add(h + std::to_string(bits) + (topDown ? "_topdown" : ""), {header, bits, 0, topDown});
        // Run-length rows have no top-down twin: bmpFile stores them from the last row to the
        // first whatever topDown says.
        add(h + "rle8", {header, 8, 1});
        add(h + "rle4", {header, 4, 2});
        for (bool topDown : {false, true}) {
            const std::string t = topDown ? "_topdown" : "";
            add(h + "16_565" + t, {header, 16, 3, topDown, false, true});
            add(h + "16_555_fields" + t, {header, 16, 3, topDown});
            add(h + "32_fields" + t, {header, 32, 3, topDown});
            // Three masks follow a 40-byte header, with no place for an alpha mask; the longer
            // headers hold four.
            if (header > 40) add(h + "32_alpha" + t, {header, 32, 3, topDown, true});
        }
    }
    return out;
}

std::vector<Variant> tiffVariants() {
    std::vector<Variant> out;
    auto add = [&](const std::string& name, TiffVariant v) {
        out.push_back({"tiff_" + name, "tiff", [v] { return tiffFile(v, kWidth, kHeight); }});
    };
    const std::vector<std::pair<std::string, int>> compressions = {
        {"none", COMPRESSION_NONE}, {"lzw", COMPRESSION_LZW}, {"deflate", COMPRESSION_ADOBE_DEFLATE}, {"packbits", COMPRESSION_PACKBITS}};
    for (const std::string photometric : {"grey", "white", "palette", "rgb", "rgba", "rgba-premultiplied"})
        for (int bits : {8, 16}) {
            // Palettes stop at 8 bits; a 16-bit index would call for 65536 entries per channel.
            if (photometric == "palette" && bits == 16) continue;
            for (const auto& [cname, compression] : compressions)
                for (bool tiled : {false, true}) {
                    const std::string name = photometric + std::to_string(bits) + "_" + cname + (tiled ? "_tiles" : "_strips");
                    add(name, {photometric, bits, compression, tiled});
                }
        }
    add("cmyk8_lzw_strips", {"cmyk", 8, COMPRESSION_LZW});
    add("cmyk8_none_tiles", {"cmyk", 8, COMPRESSION_NONE, true});
    add("palette4_packbits_strips", {"palette", 4, COMPRESSION_PACKBITS});
    add("palette4_none_tiles", {"palette", 4, COMPRESSION_NONE, true});
    add("grey4_lzw_strips", {"grey", 4, COMPRESSION_LZW});
    add("grey2_none_strips", {"grey", 2, COMPRESSION_NONE});
    add("palette2_deflate_tiles", {"palette", 2, COMPRESSION_ADOBE_DEFLATE, true});
    // The three flags after the compression are tiled, planar and predictor, so this row is
    // strips, interleaved samples, with differencing.
    add("rgb8_lzw_predictor_strips", {"rgb", 8, COMPRESSION_LZW, false, false, true});
    add("rgb16_deflate_predictor_tiles", {"rgb", 16, COMPRESSION_ADOBE_DEFLATE, true, false, true});
    add("rgb8_lzw_planes_strips", {"rgb", 8, COMPRESSION_LZW, false, true});
    add("rgba8_deflate_planes_tiles", {"rgba", 8, COMPRESSION_ADOBE_DEFLATE, true, true});
    // Each coding is run in both polarities, so a reader that ignores the photometric tag shows a
    // negative and fails one of the two.
    for (const std::string photometric : {"white", "grey"}) {
        add("bilevel_" + photometric + "_none", {photometric, 1, COMPRESSION_NONE});
        add("bilevel_" + photometric + "_packbits", {photometric, 1, COMPRESSION_PACKBITS});
        add("bilevel_" + photometric + "_ccitt_rle", {photometric, 1, COMPRESSION_CCITTRLE});
        add("bilevel_" + photometric + "_ccitt_g3", {photometric, 1, COMPRESSION_CCITTFAX3});
        add("bilevel_" + photometric + "_ccitt_g4", {photometric, 1, COMPRESSION_CCITTFAX4});
    }
    add("bilevel_white_ccitt_g4_tiles", {"white", 1, COMPRESSION_CCITTFAX4, true});
    return out;
}

// The lossy formats are held to the picture within what their coding loses.
std::vector<Variant> lossyAndOtherVariants() {
    std::vector<Variant> out;
    auto jpg = [&](const std::string& name, JpegVariant v) {
        // The mean bound catches what the wide single-sample bound lets through: a steady shift of
        // 5 in the three colour channels, with alpha exact, averages 15 / 4 = 3.75 and fails,
        // though 5 is far below 24.
        out.push_back({"jpeg_" + name, "jpg", [v] { return jpegFile(v, kWidth, kHeight); }, 24, 3.0});
    };
    for (bool progressive : {false, true}) {
        const std::string p = progressive ? "_progressive" : "_baseline";
        jpg("grey" + p, {1, 1, 1, progressive});
        // The pair is the first component's sampling, with the others at 1 by 1: {2, 1} halves the
        // chroma across, {1, 2} halves it down, {4, 1} quarters it across.
        for (auto [hs, vs, name] : {std::tuple{1, 1, "444"}, {2, 1, "422"}, {2, 2, "420"}, {1, 2, "440"}, {4, 1, "411"}})
            jpg(std::string("ycc") + name + p, {3, hs, vs, progressive});
        jpg("cmyk_adobe" + p, {4, 1, 1, progressive});
        // Without the Adobe segment the same stored bytes mean the opposite amount of ink, so a
        // reader that takes one polarity for both fails here or in the row above.
        jpg("cmyk_plain" + p, {4, 1, 1, progressive, false});
        jpg("ycck" + p, {4, 2, 2, progressive, true, true});
    }
    for (int colors : {2, 4, 16, 256})
        for (bool interlaced : {false, true}) {
            const GifVariant v{colors, interlaced};
            out.push_back({"gif_" + std::to_string(colors) + (interlaced ? "_interlaced" : ""), "gif",
                           [v] { return gifFile(v, kWidth, kHeight); }});
        }
    for (bool interlaced : {false, true}) {
        const GifVariant v{16, interlaced, true};
        out.push_back({std::string("gif_16_transparent") + (interlaced ? "_interlaced" : ""), "gif",
                       [v] { return gifFile(v, kWidth, kHeight); }});
    }
    for (bool lossless : {false, true})
        for (bool alpha : {false, true}) {
            const WebpVariant v{lossless, alpha};
            Variant c{std::string("webp_") + (lossless ? "lossless" : "lossy") + (alpha ? "_alpha" : ""), "webp",
                      [v] { return webpFile(v, kWidth, kHeight); }};
            // Lossless files keep the default bounds, alpha included.
            if (!lossless) c.maxDifference = 24, c.meanDifference = 2.0;
            out.push_back(c);
        }
    for (bool codestream : {false, true})
        for (int components : {1, 3, 4})
            for (int bits : {8, 16}) {
                // Two components are left out: grey with alpha is expected to be refused, in
                // refusedVariants.
                const Jpeg2000Variant v{components, bits, codestream};
                out.push_back({std::string(codestream ? "j2k_" : "jp2_") + std::to_string(components) + "x" + std::to_string(bits),
                               codestream ? "j2k" : "jp2", [v] { return jpeg2000File(v, kWidth, kHeight); }});
            }
    const Jpeg2000Variant lossy{3, 8, false, false};
    out.push_back({"jp2_3x8_lossy", "jp2", [=] { return jpeg2000File(lossy, kWidth, kHeight); }, 24, 3.0});
    for (const std::string kind : {"rgb", "rgba", "palette"})
        out.push_back({"pict_" + kind, "pict", [kind] { return pictFile(kind, kWidth, kHeight); }});
    return out;
}

// Variants the formats allow that are not read: each is refused, with the
// loader's two lines, never shown as some other picture.
struct Refused {
    std::string name;  // also the file's name, with the extension
    std::string extension;
    std::function<QByteArray()> write;
    std::string reason;  // a part of what the loader says
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

// Overwrites bytes in place from offset at and leaves the length alone; the values must fit inside
// the array. It works on its own copy, so one good file can serve several patches.
QByteArray patched(QByteArray bytes, qsizetype at, std::initializer_list<int> values) {
    for (int v : values) bytes[at++] = char(v);
    return bytes;
}

std::vector<Refused> refusedVariants() {
    // Turns a good baseline file into one that claims another coding. It finds the frame header FF
    // C0, changes the marker, puts the two length bytes back as they were and sets the precision
    // behind them: for (0xC1, 12) the start becomes FF C1, length, 0C. The scan data stays as it
    // was.
    auto jpegWithFrame = [](int marker, int precision) {
        QByteArray bytes = jpegFile({3}, kWidth, kHeight).bytes;
        const qsizetype sof = bytes.indexOf("\xFF\xC0");
        return patched(bytes, sof, {0xFF, marker, uchar(bytes[sof + 2]), uchar(bytes[sof + 3]), precision});
    };
    const QByteArray bmp = bmpFile({40, 24}, kWidth, kHeight).bytes;
    // Byte 14 of a BMP is the low byte of the header size, here turned from 40 to 64. Byte 30, 16
    // further on, is the low byte of the compression, where 5 stands for embedded PNG data.
    return {
        {"jpeg_12bit", "jpg", [=] { return jpegWithFrame(0xC1, 12); }, "Image not created"},
        {"jpeg_lossless", "jpg", [=] { return jpegWithFrame(0xC3, 8); }, "Image not created"},
        {"bmp_os2_header", "bmp", [=] { return patched(bmp, 14, {64}); }, "a BMP header this program does not read"},
        {"bmp_png_data", "bmp", [=] { return patched(bmp, 30, {5}); }, "JPEG or PNG data"},
        {"tiff_float32", "tiff", [] { return tiffFile({"rgb", 32, COMPRESSION_NONE}, kWidth, kHeight).bytes; },
         "32-bit samples"},
        {"tiff_grey12", "tiff", [] { return tiffFile({"grey", 12, COMPRESSION_NONE}, kWidth, kHeight).bytes; },
         "12-bit samples"},
        {"tiff_cmyk16", "tiff", [] { return tiffFile({"cmyk", 16, COMPRESSION_LZW}, kWidth, kHeight).bytes; },
         "cannot be decoded"},
        {"jp2_grey_alpha", "jp2", [] { return jpeg2000File({2, 8}, kWidth, kHeight).bytes; }, "cannot be decoded"},
    };
}

class RefusedVariant : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedVariant, IsRefusedWithTheLoadersLines) {
    const Refused& variant = GetParam();
    const QByteArray bytes = variant.write();
    // An empty file would be refused as well, so a writer that failed has to stop the test here
    // and not pass for a refusal.
    ASSERT_FALSE(bytes.isEmpty());
    const std::string path = testing_support::writeTempFile(variant.name + "." + variant.extension, bytes);
    // The capture starts after the file is written, so it holds what is printed during loading. It
    // must be ended by GetCapturedStderr before another can begin.
    testing::internal::CaptureStderr();
    const platform::ImageRef image = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(image);
    EXPECT_NE(said.find("Image not created from image source."), std::string::npos) << said;
    EXPECT_NE(said.find(variant.reason), std::string::npos) << said;
}

class Conformance : public ::testing::TestWithParam<Variant> {};

TEST_P(Conformance, OpensAsWritten) {
    const Variant& variant = GetParam();
    const Written written = variant.write();
    ASSERT_FALSE(written.bytes.isEmpty()) << written.error;
    const std::string path = testing_support::writeTempFile(variant.name + "." + variant.extension, written.bytes);
    const platform::ImageRef image = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path);
    ASSERT_TRUE(image) << path;
    ASSERT_EQ(image->size(), platform::Size(kWidth, kHeight));
    // Both pictures are compared premultiplied, in R, G, B, A byte order, so the colour hidden
    // under a fully clear pixel cannot cause a difference.
    const QImage got = image->bitmap().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // The loop reads both pictures at the same coordinates, so unequal sizes must end the test
    // first.
    ASSERT_EQ(got.size(), written.expected.size());
    int worst = 0, worstX = 0, worstY = 0, worstChannel = 0;
    double sum = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(int(got.constScanLine(y)[4 * x + c]) - int(written.expected.constScanLine(y)[4 * x + c]));
                sum += d;
                // Keeps the first of several equal differences in row order. With no difference at
                // all the position stays (0, 0), which the message below can still read.
                if (d > worst) worst = d, worstX = x, worstY = y, worstChannel = c;
            }
    // Alpha counts as a channel here. At 37 by 23 there are 3404 samples, so a mean of 0.25 lets
    // at most 851 of them be off by one.
    const double mean = sum / (4.0 * got.width() * got.height());
    auto channels = [](const QImage& image, int x, int y) {
        const uchar* p = image.constScanLine(y) + 4 * x;
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
    };
    EXPECT_LE(worst, variant.maxDifference)
        << "at (" << worstX << ", " << worstY << ") channel " << worstChannel << ": got " << channels(got, worstX, worstY)
        << ", written " << channels(written.expected, worstX, worstY);
    EXPECT_LE(mean, variant.meanDifference);
}

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    // gtest accepts letters, digits and underscores in a case name, so
    // tiff_rgba-premultiplied8_lzw_tiles becomes tiff_rgba_premultiplied8_lzw_tiles. Names must
    // still differ after this. The cast is needed because isalnum is undefined for negative char
    // values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The lists are built while gtest registers the tests, before any of them runs; a new variant
// needs only a row in its list.
INSTANTIATE_TEST_SUITE_P(Png, Conformance, ::testing::ValuesIn(pngVariants()), caseName<Variant>);
INSTANTIATE_TEST_SUITE_P(Bmp, Conformance, ::testing::ValuesIn(bmpVariants()), caseName<Variant>);
INSTANTIATE_TEST_SUITE_P(Tiff, Conformance, ::testing::ValuesIn(tiffVariants()), caseName<Variant>);
INSTANTIATE_TEST_SUITE_P(Others, Conformance, ::testing::ValuesIn(lossyAndOtherVariants()), caseName<Variant>);
INSTANTIATE_TEST_SUITE_P(NotRead, RefusedVariant, ::testing::ValuesIn(refusedVariants()), caseName<Refused>);

}  // namespace
