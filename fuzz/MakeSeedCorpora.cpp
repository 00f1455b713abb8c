// Writes the fuzzers' seed corpora, as kept in fuzz/corpus/: loader/ holds
// one small valid file per format and layout, some with camera metadata;
// eps/ and pict/ hold small drawings of the two formats read by extension;
// archive/ holds the archived records a saved session holds.
//   fuzzer_seeds <folder>

#include <QDir>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/BlendObject.h"
#include "engine/CoreFilterObject.h"
#include "engine/CropObject.h"
#include "platform/imageio/ImageDestination.h"
#include "tests/support/ImageFiles.h"

using testing_support::imageFileBytes;

namespace {

// Painted once in ARGB32 and then converted, so each format holds the same scene: a translucent
// blue ground with an opaque red upper-left quarter, which tells a turned or mirrored decode from
// an upright one.
QImage picture(int w, int h, QImage::Format format) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 160, 200));
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 40, 20));
    p.end();
    return image.convertToFormat(format);
}

// Orientation 6 calls for a quarter turn on display, the speed tag carries two values instead of
// one, and the latitude is three rationals: 52 degrees and 30 minutes, or 52.5 north.
const testing_support::Tags kCameraTags = {
    {"Exif.Image.Orientation", "6"},        {"Exif.Image.Make", "Acme"},
    {"Exif.Photo.ISOSpeedRatings", "100 200"}, {"Exif.Photo.FocalLength", "50/1"},
    {"Exif.Photo.UserComment", "charset=Ascii seed"}, {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"},
    {"Exif.GPSInfo.GPSLatitudeRef", "N"},   {"Iptc.Application2.Keywords", "seed"},
};

// A BMP byte by byte, for the layouts Qt's writer does not make: an info
// header of the given size with the masks inside it (from 52 bytes on) or
// after it (40 bytes with bit fields), then the palette and the pixels.
QByteArray bmpBytes(int headerSize, int width, int height, int bits, int compression,
                    const std::vector<uint32_t>& masks, int paletteSize, const QByteArray& pixels) {
    QByteArray out;
    auto u8 = [&](int v) { out.append(char(v & 0xFF)); };
    // BMP fields are little-endian. The comma operator fixes the order, low byte first:
    // u32(0x07E0) appends E0 07 00 00.
    auto u16 = [&](int v) { u8(v), u8(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
    // Only a 40-byte header has its masks behind it, and the pixel offset must count them. Three
    // masks and no palette give 14 + 40 + 12 = 66; a four-colour palette without masks gives 14 +
    // 40 + 16 = 70.
    const int after = headerSize == 40 && (compression == 3 || compression == 6) ? int(masks.size()) * 4 : 0;
    const int pixelsAt = 14 + headerSize + after + paletteSize * 4;
    u8('B'), u8('M'), u32(uint32_t(pixelsAt + pixels.size())), u32(0), u32(uint32_t(pixelsAt));
    // A negative height keeps its two's complement bits through the cast, so -5 is written as FB
    // FF FF FF and marks rows stored from the top down.
    u32(uint32_t(headerSize)), u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(bits);
    u32(uint32_t(compression)), u32(uint32_t(pixels.size())), u32(2835), u32(2835), u32(uint32_t(paletteSize)), u32(0);
    // Fills the header up to its stated size, which must be at least 40. A 56-byte header has room
    // for four masks; a 124-byte one has 21 words left, the masks first and zeros after them.
    for (int i = 0; i < (headerSize - 40) / 4; ++i) u32(i < int(masks.size()) ? masks[size_t(i)] : 0);
    if (after)
        for (uint32_t m : masks) u32(m);
    // Entries are blue, green, red and a zero byte; entry 1 is 40, 225, 80, 0.
    for (int i = 0; i < paletteSize; ++i) u8(40 * i), u8(255 - 30 * i), u8(60 + 20 * i), u8(0);
    return out + pixels;
}

QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// Pixels of `bytesPer` bytes each, rows padded to four bytes.
QByteArray rowsOf(int width, int height, int bytesPer) {
    // Rounds up to a multiple of four: seven pixels of three bytes take 21 bytes and get a stride
    // of 24, while seven of four bytes stay at 28. The padding keeps the zeros the array starts
    // with.
    const int stride = (width * bytesPer + 3) / 4 * 4;
    QByteArray out(stride * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * bytesPer; ++i) out[y * stride + i] = char((y * 37 + i * 11) & 0xFF);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/loader";
    // Makes missing parent folders too, and an existing folder is no error, so the corpora can be
    // written over an earlier set.
    QDir().mkpath(QString::fromStdString(dir));
    auto save = [&](const std::string& name, const QByteArray& bytes) { testing_support::writeFile(dir + "/" + name, bytes); };
    const QImage rgb = picture(12, 9, QImage::Format_RGB32);
    save("rgb.jpg", imageFileBytes(rgb, "jpeg"));
    save("tagged.jpg", imageFileBytes(rgb, "jpeg", kCameraTags, true));
    save("grey.jpg", imageFileBytes(picture(12, 9, QImage::Format_Grayscale8), "jpeg"));
    save("alpha.png", imageFileBytes(picture(12, 9, QImage::Format_ARGB32), "png"));
    save("tagged.png", imageFileBytes(rgb, "png", kCameraTags));
    save("deep.png", imageFileBytes(picture(12, 9, QImage::Format_RGBA64), "png"));
    save("palette.png", imageFileBytes(picture(12, 9, QImage::Format_Indexed8), "png"));
    save("rgb.tiff", imageFileBytes(rgb, "tiff"));
    save("tagged.tiff", imageFileBytes(rgb, "tiff", kCameraTags));
    save("rgb.bmp", imageFileBytes(rgb, "bmp"));
    // Run-length data with runs, a literal stretch, ends of lines, a move
    // and the end of the bitmap; bit fields in the headers that hold them.
    save("rle8.bmp", bmpBytes(40, 8, 6, 8, 1, {}, 4,
                              bytesOf({3, 1, 0, 4, 2, 3, 1, 0, 1, 2, 0, 0, 8, 3, 0, 0, 0, 2, 2, 1, 4, 2, 0, 0, 2, 1, 0, 1})));
    // In four-bit runs the two halves of a byte alternate: 5, 0x12 gives 1 2 1 2 1. The literal
    // stretch then adds 3 1 2 from two bytes, whose last half is filler, and completes the
    // eight-pixel row.
    save("rle4.bmp", bmpBytes(40, 8, 6, 4, 2, {}, 4,
                              bytesOf({5, 0x12, 0, 3, 0x31, 0x20, 0, 0, 8, 0x33, 0, 2, 2, 1, 4, 0x21, 0, 0, 0, 1})));
    save("fields16.bmp", bmpBytes(40, 7, 5, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, rowsOf(7, 5, 2)));
    // The masks lie inside this 56-byte header, and in the next file behind a 40-byte one. Both
    // place the pixels at byte 70, so the two differ in how the masks are announced, not in where
    // the data starts.
    save("fields32_v3_alpha.bmp", bmpBytes(56, 7, 5, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0, rowsOf(7, 5, 4)));
    save("alphafields32.bmp", bmpBytes(40, 7, 5, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0, rowsOf(7, 5, 4)));
    // The height is negative only in the header; rowsOf needs the true row count of 5.
    save("v5_alpha_topdown.bmp",
         bmpBytes(124, 7, -5, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0, rowsOf(7, 5, 4)));
    save("rgb24_odd.bmp", bmpBytes(40, 7, 5, 24, 0, {}, 0, rowsOf(7, 5, 3)));
    save("rgb.webp", imageFileBytes(rgb, "webp"));
    const platform::BitmapImage bitmap(picture(32, 32, QImage::Format_ARGB32));
    save("rgb.gif", platform::imageio::ImageDestination::encode("com.compuserve.gif", bitmap, nullptr));
    save("rgb.jp2", platform::imageio::ImageDestination::encode("public.jpeg-2000", bitmap, nullptr));

    const std::string eps = std::string(argv[1]) + "/eps";
    QDir().mkpath(QString::fromStdString(eps));
    auto saveEps = [&](const std::string& name, const QByteArray& bytes) { testing_support::writeFile(eps + "/" + name, bytes); };
    // The bounding box starts away from the origin, at 10 20, and spans 40 by 30 points, so a
    // reader has to shift the drawing as well as size it.
    const QByteArray drawing = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 50 50\n%%EndComments\n"
                               "1 0 0 setrgbcolor 10 20 40 15 rectfill\n"
                               "0 0 1 setrgbcolor 15 30 moveto 45 48 lineto 2 setlinewidth stroke\n"
                               "newpath 30 35 8 0 360 arc 0 1 0 setrgbcolor fill\nshowpage\n%%EOF\n";
    saveEps("drawing.eps", drawing);
    // The same behind the binary header some programs write.
    QByteArray header(30, '\0');
    const unsigned char magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    for (int i = 0; i < 4; ++i) header[i] = char(magic[i]);
    // The PostScript section starts at byte 30, right behind the header. Offset and length are
    // little-endian, and the bytes not set here stay zero.
    header[4] = 30;
    header[8] = char(drawing.size() & 0xFF);
    // Two bytes hold the length only while the drawing is shorter than 65536 bytes.
    header[9] = char(drawing.size() >> 8);
    // A checksum field of FFFF tells readers to ignore it.
    header[28] = header[29] = char(0xFF);
    saveEps("binary.eps", header + drawing);
    // Eight by four pixels of three bytes need 96 bytes, and the procedure yields 48 per call, so
    // it runs twice and rows three and four repeat the first two. The matrix's negative height
    // puts the first row at the top.
    saveEps("image.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 4\n"
                         "gsave 8 4 scale 8 4 8 [8 0 0 -4 0 4] "
                         "{<ff0000ff0000ff0000ff0000 00ff0000ff0000ff0000ff00 0000ff0000ff0000ff0000ff "
                         "ffffff000000ffffff000000>} false 3 colorimage grestore\nshowpage\n");
    // The header defers the bounding box to the trailer, so the size is known only after reading
    // to the end.
    saveEps("atend.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n0.5 setgray 0 0 12 9 rectfill\n"
                         "%%Trailer\n%%BoundingBox: 0 0 12 9\n");

    const std::string pict = std::string(argv[1]) + "/pict";
    QDir().mkpath(QString::fromStdString(pict));
    auto savePict = [&](const std::string& name, const QImage& image) {
        testing_support::writeFile(pict + "/" + name, testing_support::pictFileBytes(image));
    };
    savePict("rgb.pict", picture(24, 16, QImage::Format_RGB32));
    savePict("alpha.pict", picture(24, 16, QImage::Format_ARGB32));
    savePict("palette.pict", picture(24, 16, QImage::Format_Indexed8));

    const std::string archives = std::string(argv[1]) + "/archive";
    QDir().mkpath(QString::fromStdString(archives));
    // Takes each record type that has encodeWithCoder, and writes the encoder's bytes unchanged,
    // so the file is what KeyedUnarchiver::fromData expects as input.
    auto archive = [&](const std::string& name, const auto& record) {
        platform::KeyedArchiver coder;
        record.encodeWithCoder(coder);
        const std::vector<unsigned char> bytes = coder.encodedData();
        testing_support::writeFile(archives + "/" + name,
                                   QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    };
    engine::CropObject crop;
    crop.cropRatioIndex = 3;
    crop.cropOrinetationIndex = 1;
    crop.cropRect = platform::Rect(10, 20, 300, 200);
    crop.cropContanerSize = platform::Size(800, 600);
    archive("crop", crop);
    engine::BlendObject blend;
    // One positive and one negative amount, both exact in binary, so the stored values carry no
    // rounding.
    blend.topExposureAmount = 0.5f;
    blend.bottomWarmthAmount = -0.25f;
    archive("blend", blend);
    // Sets one text, one boxed number and one boxed flag over the allAbsent() record, so the seed
    // mixes fields given here with fields left as they were.
    engine::CoreFilterObject filter = engine::CoreFilterObject::allAbsent();
    filter.dateString = "2026-01-01";
    filter.blurAmount = engine::BoxedFloat(12.5f);
    filter.isFavouriteOn = engine::BoxedBool(true);
    archive("filter", filter);
    return 0;
}
