// The loader on damaged files (what it refuses and the reason it gives)
// and a TIFF's properties, read by the program's own TIFF reader.

#include <gtest/gtest.h>

#include <tiffio.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/ExifInfo.h"
#include "engine/Utils.h"
#include "platform/imageio/ImageSource.h"
#include "tests/engine/FormatWriters.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"

using namespace format_writers;
using platform::imageio::ImageSource;
using platform::imageio::PropertyDictionary;
using testing_support::writeTempFile;

namespace {

void putLE(QByteArray& b, int at, uint32_t v, int len) {
    for (int i = 0; i < len; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A 4 × 2 grey TIFF of one uncompressed strip whose byte count says 0, as
// some writers leave it: libtiff warns and reckons the strip's size itself.
QByteArray tiffWithBogusStripByteCounts() {
    const uint16_t entries[][3] = {{256, 3, 4}, {257, 3, 2}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                                   {273, 4, 0}, {277, 3, 1}, {278, 3, 2}, {279, 4, 0}};
    const int count = int(std::size(entries)), dataAt = 8 + 2 + 12 * count + 4;
    QByteArray b(dataAt, '\0');
    b[0] = 'I', b[1] = 'I';
    putLE(b, 2, 42, 2);
    putLE(b, 4, 8, 4);
    putLE(b, 8, uint32_t(count), 2);
    for (int i = 0; i < count; ++i) {
        const int at = 10 + 12 * i;
        putLE(b, at, entries[i][0], 2);
        putLE(b, at + 2, entries[i][1], 2);
        putLE(b, at + 4, 1, 4);
        putLE(b, at + 8, entries[i][0] == 273 ? uint32_t(dataAt) : entries[i][2], entries[i][1] == 3 ? 2 : 4);
    }
    for (int v : {10, 20, 30, 40, 50, 60, 70, 80}) b.append(char(v));
    return b;
}

void putBE(QByteArray& b, int at, uint32_t v, int len) {
    for (int i = 0; i < len; ++i) b[at + i] = char((v >> (8 * (len - 1 - i))) & 0xFF);
}

// The PNG with its palette cut to `entries` colours (its CRC made right).
QByteArray withPaletteCut(QByteArray png, int entries) {
    const int at = int(png.indexOf("PLTE")) - 4;
    if (at < 0) return {};
    const int length = int(uchar(png[at]) << 24 | uchar(png[at + 1]) << 16 | uchar(png[at + 2]) << 8 | uchar(png[at + 3]));
    QByteArray chunk = png.mid(at + 4, 4 + 3 * entries);
    QByteArray head(4, '\0'), tail(4, '\0');
    putBE(head, 0, uint32_t(3 * entries), 4);
    putBE(tail, 0, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))), 4);
    return png.left(at) + head + chunk + tail + png.mid(at + 12 + length);
}

// The JPEG with its frame header claiming another size.
QByteArray claimingSize(QByteArray jpeg, uint32_t w, uint32_t h) {
    const int at = int(jpeg.indexOf("\xFF\xC0"));
    if (at < 0) return {};
    putBE(jpeg, at + 5, h, 2);
    putBE(jpeg, at + 7, w, 2);
    return jpeg;
}

// What the loader prints while opening the file, and its picture.
struct Load {
    platform::ImageRef image;
    std::string said;
};
Load load(const std::string& path) {
    testing::internal::CaptureStderr();
    Load l;
    l.image = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path);
    l.said = testing::internal::GetCapturedStderr();
    return l;
}

}  // namespace

// libtiff's warnings about a file go to the program's own reader, which
// keeps them with the file: no second reader prints them on the way.
TEST(TiffFile, ItsWarningsAreNotPrintedOnTheWay) {
    const std::string path = writeTempFile("bogus-strip.tiff", tiffWithBogusStripByteCounts());
    const Load l = load(path);
    ASSERT_TRUE(l.image) << l.said;
    EXPECT_EQ(l.said.find("StripByteCounts"), std::string::npos) << l.said;
    EXPECT_EQ(l.image->size(), platform::Size(4, 2));
    EXPECT_EQ(testing_support::pixelAt(*l.image, 3, 1), (testing_support::Rgba{80, 80, 80, 255}));
    const engine::ExifInfo info = engine::ExifInfo::initWithFile(path);
    EXPECT_EQ(info.colorModel, engine::ExifInfo::Value("Gray"));
    EXPECT_EQ(info.pixelWidth, 4);
    EXPECT_EQ(info.pixelHeight, 2);
}

// A TIFF's layout as the properties give it, for each kind of page; the
// size, orientation and resolution of a tagged one.
TEST(TiffFile, PropertiesOfEachLayout) {
    struct Case {
        TiffVariant variant;
        int depth;
        const char* colorModel;
        int hasAlpha;
    } cases[] = {
        {{"grey", 1, COMPRESSION_NONE}, 1, "Gray", 0},
        {{"white", 1, COMPRESSION_CCITTFAX4, true}, 1, "Gray", 0},
        {{"grey", 2, COMPRESSION_LZW, true}, 8, "RGB", 0},
        {{"grey", 4, COMPRESSION_LZW}, 8, "RGB", 0},
        {{"grey", 8, COMPRESSION_LZW, true}, 8, "Gray", 0},
        {{"white", 8, COMPRESSION_LZW}, 8, "RGB", 0},
        {{"grey", 12, COMPRESSION_NONE}, 8, "RGB", 0},
        {{"grey", 16, COMPRESSION_ADOBE_DEFLATE}, 16, "Gray", 0},
        {{"white", 16, COMPRESSION_LZW, true}, 8, "RGB", 0},
        {{"palette", 2, COMPRESSION_PACKBITS}, 8, "RGB", 0},
        {{"palette", 8, COMPRESSION_LZW, true}, 8, "RGB", 0},
        {{"rgb", 8, COMPRESSION_LZW, false, true}, 8, "RGB", 0},
        {{"rgb", 16, COMPRESSION_ADOBE_DEFLATE, true}, 16, "RGB", 0},
        {{"rgb", 32, COMPRESSION_NONE}, 8, "RGB", 0},
        {{"rgba", 8, COMPRESSION_ADOBE_DEFLATE, true, true}, 8, "RGB", 1},
        {{"rgba", 16, COMPRESSION_LZW}, 16, "RGB", 1},
        {{"rgba-premultiplied", 8, COMPRESSION_PACKBITS, true}, 8, "RGB", 1},
        {{"rgba-premultiplied", 16, COMPRESSION_NONE}, 16, "RGB", 1},
        // Four inks and no extra sample: no alpha.
        {{"cmyk", 8, COMPRESSION_LZW}, 8, "RGB", 0},
        {{"cmyk", 16, COMPRESSION_LZW, true}, 8, "RGB", 0},
    };
    for (const Case& c : cases) {
        const TiffVariant& v = c.variant;
        const std::string name = v.photometric + std::to_string(v.bits) + (v.tiled ? " tiles" : " strips") +
                                 (v.planar ? " planes" : "");
        const Written written = tiffFile(v, 37, 23);
        ASSERT_FALSE(written.bytes.isEmpty()) << name << ": " << written.error;
        const auto source = ImageSource::createWithData(written.bytes);
        const auto p = source ? source->copyProperties() : nullptr;
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(p->number("PixelWidth"), 37) << name;
        EXPECT_EQ(p->number("PixelHeight"), 23) << name;
        EXPECT_EQ(p->number("Depth"), c.depth) << name;
        EXPECT_EQ(p->string("ColorModel"), c.colorModel) << name;
        EXPECT_EQ(p->number("HasAlpha"), c.hasAlpha) << name;
    }

    QImage picture = testing_support::markedImage(40, 30);
    picture.setDotsPerMeterX(5906);  // 150 dpi
    picture.setDotsPerMeterY(5906);
    const QByteArray tagged = testing_support::imageFileBytes(picture, "tiff", {{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Acme"}});
    const auto p = ImageSource::createWithData(tagged)->copyProperties();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->number("PixelWidth"), 40);
    EXPECT_EQ(p->number("PixelHeight"), 30);
    EXPECT_EQ(p->number("Orientation"), 6);
    EXPECT_EQ(p->number("DPIWidth"), 150);
    EXPECT_EQ(p->number("DPIHeight"), 150);
    ASSERT_TRUE(p->dictionary("{TIFF}"));
    EXPECT_EQ(p->dictionary("{TIFF}")->string("Make"), "Acme");
}

// Damage found before decoding is refused with the loader's two lines.
TEST(DamagedFile, IsRefusedWithTheReasonSaid) {
    const QByteArray palette = pngFile({3, 8}, 37, 23).bytes;  // 200 colours, every one used
    const QByteArray jpeg = jpegFile({3}, 37, 23).bytes;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"palette.png", withPaletteCut(palette, 100), "palette index"},
        {"claimed.jpg", claimingSize(jpeg, 30000, 30000), "far too short"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const Load l = load(writeTempFile(c.name, c.bytes));
        EXPECT_FALSE(l.image) << c.name;
        EXPECT_NE(l.said.find(c.reason), std::string::npos) << c.name << ": " << l.said;
        EXPECT_NE(l.said.find("Image not created from image source."), std::string::npos) << c.name << ": " << l.said;
    }
    // The same palette whole opens.
    EXPECT_TRUE(load(writeTempFile("whole-palette.png", palette)).image);
}
