// Image sources, destinations, pixel turns, metadata and the GIF palette.

#include <gtest/gtest.h>

#include <cmath>

#include <QColorSpace>

#include <exiv2/exiv2.hpp>

#include <opencv2/imgproc.hpp>

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "platform/TemporaryDirectory.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/Orientation.h"
#include "platform/imageio/Thumbnail.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"

using namespace platform;
using namespace platform::imageio;
using testing_support::imageFileBytes;
using testing_support::markedImage;
using testing_support::pixelAt;
using testing_support::Rgba;
namespace fs = std::filesystem;

namespace {

// Encodes one picture in memory. The result is empty when the type cannot be written, as the check
// for public.heic shows; `p` may be null for a picture without properties.
QByteArray encoded(const std::string& type, const QImage& image, const PropertyDictionary* p = nullptr) {
    return ImageDestination::encode(type, BitmapImage(image), p);
}

// Null stands for two failures: no source could be made from the bytes, or the source could not
// decode its picture. `reason` is handed to the second step alone, so a test that finds a reason
// also knows that a source was made.
BitmapImageRef decoded(const QByteArray& bytes, std::string* reason = nullptr) {
    auto source = ImageSource::createWithData(bytes);
    return source ? source->createImage(0, reason) : nullptr;
}

// Alpha is compared like the colours, so a wanted alpha of 255 also checks that the decoded
// picture is opaque. `what` names the case in the message, since the tables run many cases through
// one line.
void expectNear(Rgba got, Rgba want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

// The colours the tests look for in markedImage: red near the top left, green near the top right
// and blue further down.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

}  // namespace

// storedTurn takes an upright picture to the form in which a file with that orientation keeps it,
// and uprightTurn takes it back. Going there and back must give the same pixels for each of the
// eight orientations.
TEST(PixelTurn, StoredAndUprightFormsUndoEachOther) {
    QImage u(3, 2, QImage::Format_RGBA8888_Premultiplied);
    // Red counts the columns and green the rows, so each pixel is unique and no wrong turn or
    // mirror can pass. The unequal sides also make swapped dimensions visible.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) u.setPixel(x, y, qRgb(10 * x, 10 * y, 0));
    for (int o = 1; o <= 8; ++o) {
        QImage stored = applyTurn(u, storedTurn(o));
        // Orientations 5 to 8 include a quarter turn, which swaps the sides: 3 × 2 is stored as 2
        // × 3.
        EXPECT_EQ(stored.width(), o >= 5 ? 2 : 3) << o;
        EXPECT_EQ(applyTurn(stored, uprightTurn(o)), u) << o;
    }
    // 6: a quarter turn counter-clockwise, so the top-right pixel leads.
    EXPECT_EQ(applyTurn(u, storedTurn(6)).pixel(0, 0), u.pixel(2, 0));
    // Numbers outside 1 to 8 count as no turn, so a damaged orientation value leaves the picture
    // as stored.
    EXPECT_TRUE(storedTurn(0).isIdentity());
    EXPECT_TRUE(storedTurn(9).isIdentity());
}

TEST(PixelTurn, LargeImagesMatchQtsQuarterTurns) {
    // Brought to a known format first, because two QImages of different formats do not compare
    // equal even when their colours agree.
    QImage u = markedImage(700, 500).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // One odd pixel away from both centre lines, so that a mirrored or shifted result differs
    // there even if the rest of the picture were symmetric.
    u.setPixel(123, 321, qRgb(1, 2, 3));
    // Qt's y axis points down, so positive angles turn clockwise and −90 is the counter-clockwise
    // quarter turn that stores orientation 6. Orientation 8 is the opposite turn, and 3 is the
    // half turn.
    EXPECT_EQ(applyTurn(u, storedTurn(6)), u.transformed(QTransform().rotate(-90)));
    EXPECT_EQ(applyTurn(u, storedTurn(8)), u.transformed(QTransform().rotate(90)));
    EXPECT_EQ(applyTurn(u, storedTurn(3)), u.transformed(QTransform().rotate(180)));
}

TEST(ImageIO, EveryDestinationTypeReadsBackAsItsFormat) {
    const QImage image = markedImage(48, 32);
    struct Case {
        const char* type;
        // The most a channel may be off after the round trip. Zero asks for exact colours; JPEG
        // gets the widest margin because its coding is lossy.
        int tolerance;
    } cases[] = {{"public.jpeg", 24}, {"public.png", 0}, {"public.tiff", 0}, {"com.microsoft.bmp", 0},
                 {"com.compuserve.gif", 0}, {"public.jpeg-2000", 2}};
    for (const Case& c : cases) {
        const QByteArray bytes = encoded(c.type, image);
        auto source = ImageSource::createWithData(bytes);
        ASSERT_TRUE(source) << c.type;
        // The source was given bare bytes without a name or type, so it has to recognise the
        // format from the content.
        EXPECT_EQ(source->typeIdentifier(), c.type);
        EXPECT_EQ(source->pixelSize(0), QSize(48, 32)) << c.type;
        BitmapImageRef back = source->createImage(0);
        ASSERT_TRUE(back) << c.type;
        EXPECT_EQ(back->qImage().format(), QImage::Format_RGBA8888_Premultiplied);
        // Three spots in differently coloured areas catch a flip, a turn or swapped channels,
        // which a single spot could miss.
        expectNear(pixelAt(back->qImage(), 4, 4), kRed, c.tolerance, c.type);
        expectNear(pixelAt(back->qImage(), 44, 4), kGreen, c.tolerance, c.type);
        expectNear(pixelAt(back->qImage(), 24, 24), kBlue, c.tolerance, c.type);
    }
    // A type that cannot be written gives empty bytes and no partial file.
    EXPECT_TRUE(encoded("public.heic", image).isEmpty());
}

// The JPEG writer takes the bitmap's bytes as they are: grey stays grey, a
// skipped or alpha byte is dropped (premultiplied colour is the picture
// over black), the resolution and quality asked for are recorded.
TEST(ImageIO, JpegKeepsTheFormOfThePicture) {
    QImage grey(16, 8, QImage::Format_Grayscale8);
    grey.fill(90);
    QImage halfClear(16, 8, QImage::Format_RGBA8888_Premultiplied);
    // Premultiplied storage turns this into the bytes 128, 0, 0, 128. Dropping the last one leaves
    // the dark red 128, 0, 0, which is what the table expects.
    halfClear.fill(QColor(255, 0, 0, 128));
    auto solid = [](QImage::Format format, QRgb colour) {
        QImage image(16, 8, format);
        image.fill(QColor::fromRgb(colour));  // a QRgb given as is would be raw bytes
        return image;
    };
    const QImage rgbx = solid(QImage::Format_RGBX8888, qRgb(0, 0, 255));
    struct Case {
        const char* name;
        QImage image;
        const char* colorModel;
        Rgba want;
    } cases[] = {{"grey", grey, "Gray", {90, 90, 90, 255}},
                 {"half clear", halfClear, "RGB", {128, 0, 0, 255}},
                 {"rgbx", rgbx, "RGB", kBlue},
                 {"rgb", solid(QImage::Format_RGB888, qRgb(255, 0, 0)), "RGB", kRed}};
    PropertyDictionary dpi;
    // The two resolutions differ on purpose: a writer that recorded one of them for both
    // directions, or swapped them, would fail.
    dpi.set("DPIWidth", 300);
    dpi.set("DPIHeight", 150);
    for (const Case& c : cases) {
        const QByteArray bytes = encoded("public.jpeg", c.image, &dpi);
        auto source = ImageSource::createWithData(bytes);
        ASSERT_TRUE(source) << c.name;
        const auto p = source->copyProperties();
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->string("ColorModel"), c.colorModel) << c.name;
        EXPECT_EQ(p->number("DPIWidth"), 300) << c.name;
        EXPECT_EQ(p->number("DPIHeight"), 150) << c.name;
        BitmapImageRef back = source->createImage(0);
        ASSERT_TRUE(back) << c.name;
        // The tolerance of 6 leaves room for JPEG rounding on a flat colour, yet is far too small
        // to let half-clear red pass as full red, 128 against 255.
        expectNear(pixelAt(back->qImage(), 2, 2), c.want, 6, c.name);
    }
    PropertyDictionary low, high;
    low.set(kLossyCompressionQuality, 0.1);
    high.set(kLossyCompressionQuality, 1.0);
    // A constant seed gives the same noise on every run. Noise in red with ramps in the other
    // channels takes many bytes to code well, so the quality setting shows clearly in the file
    // size.
    std::mt19937 rng(3);
    QImage photo(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) photo.setPixel(x, y, qRgb(int(rng() % 256), 4 * x, 4 * y));
    // The file at quality 0.1 must be less than half as large as the one at 1.0. A writer that
    // ignored the setting would give equal sizes and fail.
    EXPECT_LT(encoded("public.jpeg", photo, &low).size() * 2, encoded("public.jpeg", photo, &high).size());
}

// A lossless JPEG 2000 file at every size, down to a single pixel, with
// grey, colour and straight alpha kept.
TEST(ImageIO, Jpeg2000WritesEverySizeLosslessly) {
    struct Case {
        int width, height;
        QImage::Format format;
        bool holes;  // some pixels fully transparent
    } cases[] = {{1, 1, QImage::Format_RGBA8888_Premultiplied, false},
                 {1, 9, QImage::Format_RGBA8888_Premultiplied, false},
                 {9, 1, QImage::Format_RGB888, false},
                 {31, 31, QImage::Format_RGBA8888_Premultiplied, false},
                 {33, 2, QImage::Format_RGBA8888_Premultiplied, false},
                 {70, 40, QImage::Format_RGBX8888, false},
                 {5, 3, QImage::Format_RGBA8888_Premultiplied, true},
                 {1, 1, QImage::Format_Grayscale8, false},
                 {6, 4, QImage::Format_Grayscale8, false}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " format " +
                                 std::to_string(int(c.format)) + (c.holes ? " with holes" : "");
        QImage image(c.width, c.height, c.format);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Clear pixels alternate with opaque ones like the squares of a chessboard, so
                // alpha changes at every step in both directions.
                const bool hole = c.holes && (x + y) % 2 == 1;
                // The multipliers make neighbours differ in both directions, so a shifted row or
                // column shows up. Holes are written with zero colour because premultiplied pixels
                // keep none under zero alpha.
                image.setPixel(x, y, hole ? qRgba(0, 0, 0, 0) : qRgb((37 * x + 11 * y) % 256, (5 * x + 91 * y) % 256, (x * y) % 256));
            }
        const QByteArray bytes = encoded("public.jpeg-2000", image);
        ASSERT_FALSE(bytes.isEmpty()) << what;
        auto source = ImageSource::createWithData(bytes);
        ASSERT_TRUE(source) << what;
        EXPECT_EQ(source->typeIdentifier(), "public.jpeg-2000") << what;
        EXPECT_EQ(source->pixelSize(0), QSize(c.width, c.height)) << what;
        BitmapImageRef back = source->createImage(0);
        ASSERT_TRUE(back) << what;
        // Stops the test on a wrong size, since the loop below reads the decoded picture at each
        // position of the original.
        ASSERT_EQ(back->qImage().size(), image.size()) << what;
        // The wanted pixels are read back from the image and not computed again: a Grayscale8
        // image has already reduced the colours it was given to grey, and that grey is what must
        // survive.
        const QImage want = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        int differing = 0;
        // Counts the differences instead of checking pixel by pixel, so a broken case reports one
        // number and not a message for each pixel.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) differing += pixelAt(back->qImage(), x, y) != pixelAt(want, x, y);
        EXPECT_EQ(differing, 0) << what;
    }
}

TEST(ImageIO, GreyPaletteSixteenBitAndWebpDecodeToRgba) {
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(100);
    QImage palette(8, 8, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // For an indexed image this sets a palette index and not a colour: entry 1, which is blue.
    palette.fill(1);
    QImage deep(8, 8, QImage::Format_RGBA64);
    // The green value 0x8080 is 128 · 257, so reducing 16 bits to 8 gives 128 exactly.
    deep.fill(QColor::fromRgba64(0xFFFF, 0x8080, 0, 0xFFFF));
    struct Case {
        QImage image;
        const char* format;
        Rgba want;
        const char* colorModel;
        int depth;
    } cases[] = {{grey, "png", {100, 100, 100, 255}, "Gray", 8},
                 {grey, "jpeg", {100, 100, 100, 255}, "Gray", 8},
                 {palette, "png", kBlue, "RGB", 8},
                 {deep, "png", {255, 128, 0, 255}, "RGB", 16},
                 {markedImage(8, 8), "webp", kBlue, "RGB", 8}};
    for (const Case& c : cases) {
        const QByteArray bytes = imageFileBytes(c.image, c.format);
        auto source = ImageSource::createWithData(bytes);
        ASSERT_TRUE(source) << c.format;
        BitmapImageRef back = source->createImage(0);
        ASSERT_TRUE(back) << c.format;
        expectNear(pixelAt(back->qImage(), 6, 6), c.want, 3, c.format);
        auto p = source->copyProperties();
        ASSERT_TRUE(p);
        // The properties describe the file and not the decoded picture. Grey files report Gray and
        // the deep PNG reports 16 bits, although createImage delivers 8-bit RGBA; a palette PNG
        // counts as RGB.
        EXPECT_EQ(p->string("ColorModel"), c.colorModel) << c.format;
        EXPECT_EQ(p->number("Depth"), c.depth) << c.format;
    }
}

namespace {

// A JPEG written by libjpeg in memory: `configure` sets the picture up
// before compression starts, `fill` lays each row before it is written.
QByteArray writtenJpeg(const std::function<void(jpeg_compress_struct&)>& configure, size_t rowBytes,
                       const std::function<void(const jpeg_compress_struct&, std::vector<unsigned char>&)>& fill) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // through it. Its standard handler ends the process on a fatal error, so no failure returns to
    // the code below.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With `mem` null libjpeg allocates the buffer itself and enlarges it as needed. Both
    // variables are final only after jpeg_finish_compress, so they must not be read before that.
    jpeg_mem_dest(&c, &mem, &size);
    // The picture's size, components and colour space must be set here, because
    // jpeg_start_compress takes the parameters as they are and writes the first headers.
    configure(c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(rowBytes);
    // jpeg_write_scanlines moves next_scanline on by the row it takes. That ends the loop, and it
    // also tells `fill` which row it is laying.
    while (c.next_scanline < c.image_height) {
        fill(c, row);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // Frees libjpeg's working memory but not the output buffer, which belongs to the caller. It is
    // copied into the QByteArray first and then released with free.
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(mem), qsizetype(size));
    free(mem);
    return out;
}

// Four-component JPEG of pure red ink (no cyan, full magenta and yellow, no
// black), stored inverted as files with an Adobe segment are.
QByteArray cmykJpeg(bool adobe) {
    return writtenJpeg(
        [adobe](jpeg_compress_struct& c) {
            c.image_width = 16;
            c.image_height = 16;
            c.input_components = 4;
            c.in_color_space = JCS_CMYK;
            jpeg_set_defaults(&c);
            jpeg_set_colorspace(&c, JCS_CMYK);
            // Must follow jpeg_set_colorspace, which turns this marker on for CMYK. Set any
            // earlier, a false here would be overwritten and both files would carry the marker.
            c.write_Adobe_marker = adobe;
            jpeg_set_quality(&c, 95, TRUE);
        },
        16 * 4,
        [adobe](const jpeg_compress_struct&, std::vector<unsigned char>& row) {
            // With the marker the bytes 255, 0, 0, 255 are written, without it 0, 255, 255, 0.
            // Both stand for the same red, so a reader has to look at the marker to know whether
            // to invert; ignoring it turns one of the two files into the wrong colour.
            const unsigned char ink[4] = {0, 255, 255, 0};
            for (int x = 0; x < 16; ++x)
                for (int k = 0; k < 4; ++k) row[size_t(4 * x + k)] = adobe ? 255 - ink[k] : ink[k];
        });
}

}  // namespace

TEST(ImageIO, CmykJpegComesOutInItsColours) {
    for (bool adobe : {true, false}) {
        auto source = ImageSource::createWithData(cmykJpeg(adobe));
        ASSERT_TRUE(source);
        const auto properties = source->copyProperties();
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->string("ColorModel"), "CMYK");
        BitmapImageRef back = source->createImage(0);
        ASSERT_TRUE(back) << adobe;
        // Both files must come out red although their bytes are opposite. The small tolerance is
        // for the lossy coding.
        expectNear(pixelAt(back->qImage(), 8, 8), kRed, 4, adobe ? "Adobe" : "plain");
    }
}

TEST(ImageIO, PropertiesOfATaggedJpeg) {
    const QByteArray bytes = imageFileBytes(
        markedImage(40, 30), "jpeg",
        {{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Acme"}, {"Exif.Photo.FocalLength", "50/1"},
         {"Exif.Photo.ISOSpeedRatings", "100 200"}, {"Exif.Photo.UserComment", "charset=Ascii hello"},
         {"Exif.Photo.ExifVersion", "48 50 51 50"}, {"Exif.Photo.LensModel", "Lens 50"},
         {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"}, {"Exif.GPSInfo.GPSLatitudeRef", "N"},
         {"Exif.GPSInfo.GPSTimeStamp", "12/1 34/1 56/1"}, {"Iptc.Application2.Keywords", "a"},
         {"Iptc.Application2.Keywords", "b"}, {"Iptc.Application2.Caption", "cap"}});
    auto source = ImageSource::createWithData(bytes);
    ASSERT_TRUE(source);
    auto p = source->copyProperties();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->number("PixelWidth"), 40);
    EXPECT_EQ(p->number("PixelHeight"), 30);
    EXPECT_EQ(p->string("ColorModel"), "RGB");
    EXPECT_EQ(p->number("Orientation"), 6);
    EXPECT_EQ(p->number("DPIWidth"), 72);
    const PropertyDictionary* tiff = p->dictionary("{TIFF}");
    const PropertyDictionary* exif = p->dictionary("{Exif}");
    const PropertyDictionary* gps = p->dictionary("{GPS}");
    const PropertyDictionary* iptc = p->dictionary("{IPTC}");
    // Checked together before the pointers are used below. The ISO speeds, lens and comment all go
    // in as Exif.Photo tags, but the lens model comes out in a dictionary of its own, {ExifAux}.
    ASSERT_TRUE(tiff && exif && gps && iptc && p->dictionary("{ExifAux}"));
    EXPECT_EQ(tiff->string("Make"), "Acme");
    EXPECT_EQ(tiff->number("Orientation"), 6);
    EXPECT_EQ(exif->number("FocalLength"), 50);
    // Several numbers in one tag come back as an array, while a single one such as the focal
    // length 50/1 comes back as a plain number.
    EXPECT_EQ(*exif->find("ISOSpeedRatings"), PropertyValue(PropertyValue::Array{100, 200}));
    // The tag holds the character codes 48 50 51 50, which spell 0232. The property gives the
    // version as numbers without the leading zero: 2, 3, 2.
    EXPECT_EQ(*exif->find("ExifVersion"), PropertyValue(PropertyValue::Array{2, 3, 2}));
    // The charset prefix says how the comment is encoded and is not part of its text.
    EXPECT_EQ(exif->string("UserComment"), "hello");
    EXPECT_EQ(p->dictionary("{ExifAux}")->string("LensModel"), "Lens 50");
    // Degrees, minutes and seconds are joined into one number: 52 + 30 / 60 + 0 / 3600 = 52.5. The
    // hemisphere stays apart in LatitudeRef.
    EXPECT_DOUBLE_EQ(*gps->number("Latitude"), 52.5);
    EXPECT_EQ(gps->string("LatitudeRef"), "N");
    EXPECT_EQ(gps->string("TimeStamp"), "12:34:56");
    // A repeated IPTC tag becomes one array in the order of the file; a caption that occurs once
    // stays a string.
    EXPECT_EQ(*iptc->find("Keywords"), PropertyValue(PropertyValue::Array{"a", "b"}));
    EXPECT_EQ(iptc->string("Caption/Abstract"), "cap");

    auto pngSource = ImageSource::createWithData(imageFileBytes(markedImage(4, 4), "png"));
    ASSERT_TRUE(pngSource);
    auto png = pngSource->copyProperties();
    ASSERT_TRUE(png);
    // Without such metadata the dictionary is absent, not empty, and no orientation of 1 is made
    // up, so callers have to handle null.
    EXPECT_FALSE(png->dictionary("{TIFF}"));
    EXPECT_FALSE(png->contains("Orientation"));
}

TEST(ImageIO, MetadataWrittenBackIsTrueOfTheNewPixels) {
    const QByteArray source = imageFileBytes(
        markedImage(40, 30), "jpeg",
        {{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Acme"}, {"Exif.Photo.DateTimeOriginal", "2020:01:02 03:04:05"},
         {"Exif.Photo.PixelXDimension", "40"}, {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"},
         {"Iptc.Application2.Keywords", "a"}},
        true);
    // Makes the later check meaningful: if the source had no thumbnail, finding none in the output
    // would prove nothing.
    ASSERT_TRUE(testing_support::hasExifThumbnail(source));
    auto tagged = ImageSource::createWithData(source);
    ASSERT_TRUE(tagged);
    auto p = tagged->copyProperties();
    ASSERT_TRUE(p);
    const QByteArray icc = QColorSpace(QColorSpace::SRgb).iccProfile();
    // The profile is added by hand, so that what the output files report can only have come
    // through the property dictionary.
    p->set("ICCProfileData", PropertyData{{icc.begin(), icc.end()}});
    p->dictionaryForWriting("{TIFF}").set("Compression", 5);

    const QImage edited = markedImage(20, 10);  // stored form, as the export turns it back
    for (const char* type : {"public.jpeg", "public.tiff", "public.png"}) {
        const QByteArray out = encoded(type, edited, p.get());
        // JPEG and TIFF keep the pixels as stored, with the orientation tag beside them. PNG gets
        // the pixels turned upright and the tag set to 1, so the 20 × 10 picture with orientation
        // 6 becomes 10 × 20 there.
        const bool recorded = std::string(type) != "public.png";
        EXPECT_EQ(testing_support::exivValue(out, "Exif.Image.Make"), "Acme") << type;
        EXPECT_EQ(testing_support::exivValue(out, "Exif.Photo.DateTimeOriginal"), "2020:01:02 03:04:05") << type;
        EXPECT_EQ(testing_support::exivValue(out, "Exif.GPSInfo.GPSLatitude"), "52/1 30/1 0/1") << type;
        EXPECT_EQ(testing_support::exivValue(out, "Iptc.Application2.Keywords"), "a") << type;
        EXPECT_EQ(testing_support::exivValue(out, "Exif.Image.Orientation"), recorded ? "6" : "1") << type;
        // The recorded width follows the pixels really written, 20 as stored or 10 once upright.
        // The source's 40 would be wrong in either case.
        EXPECT_EQ(testing_support::exivValue(out, "Exif.Photo.PixelXDimension"), recorded ? "20" : "10") << type;
        // The old thumbnail shows the picture before the edit, so it must not be carried along
        // with the other tags.
        EXPECT_FALSE(testing_support::hasExifThumbnail(out)) << type;
        auto back = ImageSource::createWithData(out);
        ASSERT_TRUE(back) << type;
        EXPECT_EQ(back->pixelSize(0), recorded ? QSize(20, 10) : QSize(10, 20)) << type;
        const auto backProperties = back->copyProperties();
        ASSERT_TRUE(backProperties) << type;
        const PropertyValue* profile = backProperties->find("ICCProfileData");
        ASSERT_TRUE(profile && profile->isData()) << type;
        EXPECT_EQ(profile->data().bytes.size(), size_t(icc.size())) << type;
        EXPECT_EQ(backProperties->string("ProfileName"), "sRGB") << type;
    }
    EXPECT_EQ(testing_support::exivValue(encoded("public.tiff", edited, p.get()), "Exif.Image.Compression"), "5");
    // Formats without an orientation tag get the picture upright.
    for (const char* type : {"com.microsoft.bmp", "com.compuserve.gif"}) {
        auto back = decoded(encoded(type, edited, p.get()));
        ASSERT_TRUE(back) << type;
        EXPECT_EQ(back->qImage().size(), QSize(10, 20)) << type;
        expectNear(pixelAt(back->qImage(), 8, 1), kRed, 0, type);  // 6: the stored top-left shows top right
    }
}

namespace {

// Writes the low `len` bytes of `v` from position `at`, highest byte first, over bytes that must
// already exist. For example, 70000 in four bytes becomes 00 01 11 70.
void putBE(QByteArray& b, int at, uint32_t v, int len) {
    for (int i = 0; i < len; ++i) b[at + i] = char((v >> (8 * (len - 1 - i))) & 0xFF);
}
// The same with the lowest byte first, as GIF and BMP store numbers: 100000 in four bytes becomes
// A0 86 01 00.
void putLE(QByteArray& b, int at, uint32_t v, int len) {
    for (int i = 0; i < len; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray pngOfSize(uint32_t w, uint32_t h) {
    QByteArray b = imageFileBytes(markedImage(8, 8), "png");
    // The header chunk comes first in a PNG: 8 bytes of signature, 4 of length and 4 of type put
    // the width at 16 and the height at 20.
    putBE(b, 16, w, 4);
    putBE(b, 20, h, 4);
    // The CRC covers the type and the 13 data bytes, 17 bytes from position 12, and is stored
    // right after them at 29. It must be computed after both sizes are changed, or the file would
    // be refused for its CRC and not for its size.
    putBE(b, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.constData()) + 12, 17)), 4);
    return b;
}

QByteArray jpegOfSize(uint32_t w, uint32_t h) {
    QByteArray b = imageFileBytes(markedImage(8, 8), "jpeg");
    // FF C0 starts a baseline frame header. The marker and the length take two bytes each and the
    // precision one, so the height is at +5 and the width at +7. Two bytes hold 65535 at most.
    const int sof = int(b.indexOf("\xFF\xC0"));
    if (sof < 0) return {};  // fails the case that uses it
    putBE(b, sof + 5, h, 2);
    putBE(b, sof + 7, w, 2);
    return b;
}

}  // namespace

TEST(ImageIO, BadInputGivesNoImageWithAReason) {
    std::mt19937 rng(7);
    QByteArray noise(4096, 0);
    for (char& c : noise) c = char(rng());
    QByteArray gif = encoded("com.compuserve.gif", markedImage(64, 64));
    // A GIF keeps the width and height of its screen at bytes 6 and 8, two bytes each, so 65535 is
    // the largest claim it can make.
    QByteArray bigGif = gif;
    putLE(bigGif, 6, 65535, 2);
    putLE(bigGif, 8, 65535, 2);
    QByteArray bmp = encoded("com.microsoft.bmp", markedImage(64, 64));
    QByteArray wideBmp = bmp;
    // The width field of the BMP header; the pixel data keeps its old length.
    putLE(wideBmp, 18, 100000, 4);
    QByteArray jp2 = encoded("public.jpeg-2000", markedImage(64, 64));
    QByteArray bigJp2 = jp2;
    // The start marker of a JPEG 2000 codestream directly followed by its size segment. Searching
    // for all four bytes skips the boxes in front of the codestream.
    const int siz = int(bigJp2.indexOf("\xFF\x4F\xFF\x51"));
    ASSERT_GE(siz, 0);
    // Two markers, the segment length and a capability field take two bytes each, so the four-byte
    // width starts at +8.
    putBE(bigJp2, siz + 8, 70000, 4);
    auto half = [](const QByteArray& b) { return b.left(b.size() / 2); };
    // A four-component JPEG whose error comes only after its pixels: a
    // second frame header before the end.
    QByteArray lateCmyk = cmykJpeg(true);
    const int sof = int(lateCmyk.indexOf("\xFF\xC0")), end = int(lateCmyk.lastIndexOf("\xFF\xD9"));
    ASSERT_GE(sof, 0);
    ASSERT_GT(end, sof);
    // Copies the whole frame header: the two marker bytes plus the length stored behind them,
    // which counts itself. Placed just before the end marker, it is met only after all rows have
    // been decoded, so a reader that ignored errors at that point would wrongly hand out the
    // picture.
    lateCmyk.insert(end, lateCmyk.mid(sof, 2 + (uchar(lateCmyk[sof + 2]) << 8 | uchar(lateCmyk[sof + 3]))));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"random bytes", noise, "not in an image format"},
        {"truncated JPEG", half(imageFileBytes(markedImage(64, 64), "jpeg")), "truncated"},
        {"truncated PNG", half(imageFileBytes(markedImage(64, 64), "png")), "truncated"},
        {"truncated TIFF", half(imageFileBytes(markedImage(64, 64), "tiff")), ""},
        {"truncated WebP", half(imageFileBytes(markedImage(64, 64), "webp")), ""},
        {"truncated BMP", half(bmp), "truncated"},
        {"truncated GIF", half(gif), "truncated"},
        {"truncated JPEG 2000", half(jp2), ""},
        {"PNG bomb", pngOfSize(70000, 10), "too large"},
        {"JPEG bomb", jpegOfSize(60000, 60000), "too large"},
        {"GIF bomb", bigGif, "too large"},
        {"BMP bomb", wideBmp, "too large"},
        {"JPEG 2000 bomb", bigJp2, "too large"},
        {"CMYK JPEG failing late", lateCmyk, "two SOF markers"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(decoded(c.bytes, &reason)) << c.name;
        // The reason must name the actual cause. Without this check a size bomb refused for some
        // other damage, such as a CRC, would pass unnoticed.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
    // Empty data gives no source at all, while each damaged file above gives a source whose
    // picture then fails with a reason.
    EXPECT_FALSE(ImageSource::createWithData(QByteArray()));
}

namespace {

// A PNG's chunks, each with its CRC made right again after an edit (unless
// the edit is to the CRC itself).
struct PngChunk {
    // Neither the length nor the CRC is kept. pngOf derives both from these fields, so an edit may
    // change the size of `data` freely.
    QByteArray type, data;
    bool breakCrc = false;
};

std::vector<PngChunk> pngChunks(const QByteArray& png) {
    std::vector<PngChunk> chunks;
    // Starts behind the 8-byte signature. Length, type and CRC make 12 bytes, the size of an empty
    // chunk, so the loop stops once not even that much is left. The stored CRCs are skipped
    // without being checked, so the input should be a well-formed file.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qsizetype(uchar(png[at]) << 24 | uchar(png[at + 1]) << 16 | uchar(png[at + 2]) << 8 | uchar(png[at + 3]));
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

QByteArray pngOf(const std::vector<PngChunk>& chunks) {
    QByteArray out("\x89PNG\r\n\x1A\n", 8);
    for (const PngChunk& c : chunks) {
        QByteArray length(4, '\0');
        putBE(length, 0, uint32_t(c.data.size()), 4);
        // The CRC covers the type and the data but not the length, so these two are joined first.
        const QByteArray body = c.type + c.data;
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        // One flipped bit is enough for the CRC not to match, while the chunk's content stays
        // intact.
        if (c.breakCrc) crc ^= 1;
        QByteArray tail(4, '\0');
        putBE(tail, 0, crc, 4);
        out += length + body + tail;
    }
    return out;
}

}  // namespace

// Image data that fails its own checks is refused like a cut file, what
// libpng would only warn about included; a damaged chunk beside the image
// data is passed over, as is data after the whole picture.
TEST(ImageIO, PngImageDataMustPassItsChecks) {
    const std::vector<PngChunk> whole = pngChunks(imageFileBytes(markedImage(40, 30), "png"));
    // Each edit works on a copy of its own, so no case affects another. The case with an empty
    // edit shows that taking the file apart and joining it again does no damage by itself.
    auto edited = [&](const std::function<void(std::vector<PngChunk>&)>& edit) {
        std::vector<PngChunk> chunks = whole;
        edit(chunks);
        return pngOf(chunks);
    };
    // Gives a reference to the first image data chunk, so that edits change it in place. There
    // must be one, because the result of the search is used without a check.
    auto idat = [](std::vector<PngChunk>& chunks) -> PngChunk& {
        return *std::find_if(chunks.begin(), chunks.end(), [](const PngChunk& c) { return c.type == "IDAT"; });
    };
    const QByteArray note = "Comment\0a note";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;  // null: the picture opens
    } cases[] = {
        {"whole", edited([](auto&) {}), nullptr},
        {"the data check fails", edited([&](auto& c) { idat(c).data[idat(c).data.size() - 1] ^= 0x5A; }), "damaged"},
        {"the data check fails in a chunk of its own", edited([&](auto& c) {
             // The compressed data ends with a four-byte checksum of the rows. Moved into a second
             // chunk with one byte altered, it arrives after all pixels have been unpacked, so a
             // reader that stops at the last row would never see it. The CRCs are made right
             // again, which leaves this checksum as the only thing wrong.
             QByteArray& data = idat(c).data;
             QByteArray check = data.right(4);
             check[3] = char(check[3] ^ 0x5A);
             // Has to happen before the insert: that may move the vector's elements, after which
             // the reference `data` would no longer be valid.
             data.chop(4);
             c.insert(std::find_if(c.begin(), c.end(), [](const PngChunk& k) { return k.type == "IEND"; }),
                      PngChunk{"IDAT", check});
         }),
         "damaged"},
        {"the image data's CRC is wrong", edited([&](auto& c) { idat(c).breakCrc = true; }), "CRC"},
        {"a text chunk's CRC is wrong",
         edited([&](auto& c) { c.insert(c.begin() + 1, PngChunk{"tEXt", note, true}); }), nullptr},
        {"an empty image data chunk follows", edited([&](auto& c) { c.insert(c.end() - 1, PngChunk{"IDAT", {}}); }), nullptr},
    };
    for (const Case& c : cases) {
        std::string reason;
        const BitmapImageRef image = decoded(c.bytes, &reason);
        if (!c.reason) {
            ASSERT_TRUE(image) << c.name << ": " << reason;
            // PNG is lossless, so the colours must match exactly: a chunk that is passed over may
            // not disturb the picture.
            expectNear(pixelAt(image->qImage(), 4, 4), kRed, 0, c.name);
            expectNear(pixelAt(image->qImage(), 20, 20), kBlue, 0, c.name);
        } else {
            EXPECT_FALSE(image) << c.name;
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        }
    }
}

namespace {

// A JPEG written by libjpeg: a photo-like ramp, or one flat grey (the
// least data a picture can take, with tables made for it).
QByteArray jpegPicture(int w, int h, int components, bool progressive, bool flat) {
    return writtenJpeg(
        [&](jpeg_compress_struct& c) {
            c.image_width = JDIMENSION(w);
            c.image_height = JDIMENSION(h);
            c.input_components = components;
            c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_set_defaults(&c);
            // Builds the Huffman tables from the picture itself. This is what makes the flat
            // picture as small as it can be.
            c.optimize_coding = TRUE;
            // Must come after jpeg_set_defaults, which clears any list of scans. The list made
            // here splits the data into several scans, and the cuts below rely on them.
            if (progressive) jpeg_simple_progression(&c);
        },
        size_t(w) * size_t(components),
        [flat](const jpeg_compress_struct& c, std::vector<unsigned char>& row) {
            // The ramp rises by 7 a byte and 3 a row, wraps at 256 and has a small irregular part,
            // so its blocks carry real detail. The flat value 128 is zero after JPEG's level
            // shift, so each block codes nothing but zeros.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = flat ? 128 : uchar((i * 7 + c.next_scanline * 3 + (i * c.next_scanline) % 17) & 0xFF);
        });
}

// The JPEG with its frame header claiming another size.
QByteArray claimingSize(QByteArray jpeg, uint32_t w, uint32_t h) {
    // FF C0 begins a baseline frame and FF C2 a progressive one; the marker that is not found is
    // skipped. Only the two sizes change, and the coded data stays that of the small picture.
    for (const char* sof : {"\xFF\xC0", "\xFF\xC2"}) {
        const int at = int(jpeg.indexOf(sof));
        if (at < 0) continue;
        putBE(jpeg, at + 5, h, 2);
        putBE(jpeg, at + 7, w, 2);
    }
    return jpeg;
}

// The JPEG cut after its nth scan's data (or inside it, at a fraction of
// it), with the end marker after the cut.
QByteArray cutAtScan(const QByteArray& jpeg, int scan, double fraction = 1.0) {
    // Starting at −1 lets the first search begin at position 0. Each round then looks for the next
    // FF DA, the start of a scan, beyond the last one found.
    int start = -1;
    for (int i = 0; i < scan; ++i) start = int(jpeg.indexOf("\xFF\xDA", start + 1));
    if (start < 0) return {};
    // A scan is taken to reach to the start of the next one, or to the end marker if it is the
    // last. If it runs from 600 to 1000, a fraction of 0.5 cuts at 600 + 200 = 800.
    int next = int(jpeg.indexOf("\xFF\xDA", start + 1));
    if (next < 0) next = int(jpeg.lastIndexOf("\xFF\xD9"));
    const int cut = start + int((next - start) * fraction);
    // With the end marker in place the file looks finished, so it cannot be refused merely for
    // lacking one. The length is given because the array is built from raw bytes.
    return jpeg.left(cut) + QByteArray("\xFF\xD9", 2);
}

}  // namespace

// A damaged frame header that claims a far larger picture than the coded
// data holds is refused before the picture is made; pictures whose data,
// however little or cut, codes every block still open.
TEST(ImageIO, JpegDataFarTooShortForItsFrameIsRefused) {
    // A claim of 30000 × 30000 means about 14 million blocks of 8 × 8 for brightness alone. At one
    // bit or more each for the first scan that is over 1.7 MB, whereas this picture takes only 150
    // · 103 · 3 = 46350 bytes even uncompressed. Neither side is a multiple of 8, so the edge
    // blocks are only partly used.
    const QByteArray photo = jpegPicture(150, 103, 3, false, false);
    const QByteArray progressive = jpegPicture(150, 103, 3, true, false);
    const QByteArray grey = jpegPicture(150, 103, 1, false, false);
    // The opposite extreme: a large frame with hardly any data, which is nonetheless complete. A
    // limit based on bytes per pixel that is set too high would refuse it.
    const QByteArray flatProgressive = jpegPicture(2000, 1600, 3, true, true);
    ASSERT_GT(photo.size(), 1000);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;  // null: the picture opens
        // Read only where the picture opens; the refused cases leave them at 0.
        int width = 0, height = 0;
    } cases[] = {
        {"30000 x 30000 claimed", claimingSize(photo, 30000, 30000), "far too short"},
        {"65500 x 16000 claimed", claimingSize(photo, 65500, 16000), "far too short"},
        {"progressive, 30000 x 30000 claimed", claimingSize(progressive, 30000, 30000), "far too short"},
        {"grey, 65500 x 16000 claimed", claimingSize(grey, 65500, 16000), "far too short"},
        {"progressive, first scan only, 30000 x 30000 claimed", claimingSize(cutAtScan(progressive, 1), 30000, 30000),
         "far too short"},
        {"whole", photo, nullptr, 150, 103},
        {"progressive, cut after its first scan", cutAtScan(progressive, 1), nullptr, 150, 103},
        {"progressive, cut inside its third scan", cutAtScan(progressive, 3, 0.5), nullptr, 150, 103},
        {"baseline, cut at two thirds of its data", cutAtScan(photo, 1, 0.66), nullptr, 150, 103},
        {"one flat grey, progressive", flatProgressive, nullptr, 2000, 1600},
        {"one flat grey, progressive, cut after its DC scans", cutAtScan(flatProgressive, 2), nullptr, 2000, 1600},
    };
    for (const Case& c : cases) {
        // cutAtScan gives an empty array when it finds no such scan. Passed on, that would be
        // refused too, but not for the reason under test.
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        std::string reason;
        const BitmapImageRef image = decoded(c.bytes, &reason);
        if (c.reason) {
            EXPECT_FALSE(image) << c.name;
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        } else {
            ASSERT_TRUE(image) << c.name << ": " << reason;
            // A cut file still opens at the full size of its frame and not just at the rows that
            // have data.
            EXPECT_EQ(image->qImage().size(), QSize(c.width, c.height)) << c.name;
        }
    }
}

namespace {

// A PNG of `depth`-bit palette indices (one row after another, each row
// packed from the high bits down) over a palette of `colours` entries.
QByteArray palettePng(int depth, int colours, int w, const std::vector<std::vector<int>>& rows) {
    // The 13 bytes are width, height, depth and colour type, then compression, filter and
    // interlace method, which stay 0. Type 3 means that pixels are indices into a palette.
    QByteArray header(13, '\0');
    putBE(header, 0, uint32_t(w), 4);
    putBE(header, 4, uint32_t(rows.size()), 4);
    header[8] = char(depth);
    header[9] = 3;
    QByteArray palette;
    // Each entry has its own colour, and char keeps only the low byte: entry 7 has red 280, stored
    // as 24. The test computes the wanted colours by the same formula, so the two must be changed
    // together.
    for (int i = 0; i < colours; ++i) palette.append(char(i * 40)).append(char(255 - i)).append(char(i % 7 * 30));
    QByteArray raw;
    for (const std::vector<int>& row : rows) {
        // A row is one filter byte followed by its bits, rounded up to whole bytes: five pixels of
        // 2 bits are 10 bits, so 2 bytes and the filter byte.
        QByteArray packed(1 + (w * depth + 7) / 8, '\0');  // filter 0
        for (int x = 0; x < w; ++x) {
            const int bit = x * depth;
            // Places the index from the high end of its byte. At 2 bits, pixel 1 starts at bit 2
            // and is shifted by 8 − 2 − 2 = 4, behind pixel 0 in the top two bits. OR keeps the
            // pixels already packed there.
            packed[1 + bit / 8] = char(uchar(packed[1 + bit / 8]) | uchar(row[size_t(x)] << (8 - depth - bit % 8)));
        }
        raw += packed;
    }
    // compressBound gives the largest size the output can have. compress then replaces `size` with
    // the real one, and the array is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray data(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    data.resize(qsizetype(size));
    return pngOf({{"IHDR", header}, {"PLTE", palette}, {"IDAT", data}, {"IEND", {}}});
}

}  // namespace

// An index past the palette is damage, refused like the rest; an index
// inside it gives its colour.
TEST(ImageIO, PngPaletteIndexPastThePaletteIsRefused) {
    constexpr int kWidth = 5;  // rows end inside a byte at every depth below 8
    for (int depth : {1, 2, 4, 8}) {
        // One colour fewer than the depth can express, so that an index past the palette still
        // fits into its bits: 2-bit pixels get 3 colours, and index 3 has none.
        const int colours = depth == 8 ? 255 : (1 << depth) - 1;
        // The last index with a colour, which must open, and the first without one, which must
        // not.
        for (int last : {colours - 1, colours}) {
            // Every index in turn, and the tested one last of the last row.
            std::vector<std::vector<int>> rows(3, std::vector<int>(kWidth));
            for (size_t y = 0; y < rows.size(); ++y)
                for (int x = 0; x < kWidth; ++x) rows[y][size_t(x)] = int((y * kWidth + size_t(x)) % size_t(colours));
            // The tested index is the very last pixel, so the check has to cover the picture to
            // its end. As the rows end inside a byte at the lower depths, it must also look at
            // pixels and not at the unused bits behind them.
            rows.back().back() = last;
            const std::string name = std::to_string(depth) + "-bit, index " + std::to_string(last) + " of " +
                                     std::to_string(colours);
            std::string reason;
            const BitmapImageRef image = decoded(palettePng(depth, colours, kWidth, rows), &reason);
            if (last >= colours) {
                EXPECT_FALSE(image) << name;
                // The message has to give the index itself, which shows that the right pixel was
                // found and unpacked correctly.
                EXPECT_NE(reason.find("palette index " + std::to_string(last)), std::string::npos) << name << ": " << reason;
                EXPECT_NE(reason.find("damaged"), std::string::npos) << name << ": " << reason;
                continue;
            }
            ASSERT_TRUE(image) << name << ": " << reason;
            for (size_t y = 0; y < rows.size(); ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const int i = rows[y][size_t(x)];
                    expectNear(pixelAt(image->qImage(), x, int(y)), Rgba{(i * 40) & 0xFF, 255 - i, i % 7 * 30, 255}, 0,
                               name + " at " + std::to_string(x) + "," + std::to_string(y));
                }
        }
    }
}

TEST(ImageIO, GifKeepsPhotoGradientsSmooth) {
    // A photo-like picture: smooth colour ramps in both directions, far
    // more colours than a palette holds.
    QImage photo(256, 128, QImage::Format_RGB32);
    // Red follows x and green follows y, so the 256 · 128 pixels all differ: 32768 colours for a
    // palette of at most 256. The largest blue is (255 + 254) / 3 = 169, so no channel overflows.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x, 2 * y, (x + 2 * y) / 3));
    auto back = decoded(encoded("com.compuserve.gif", photo));
    ASSERT_TRUE(back);
    auto mat = [](const QImage& img) {
        QImage rgb = img.convertToFormat(QImage::Format_RGB888);
        // The matrix only borrows the bytes of `rgb`, with its row length passed along because Qt
        // may pad rows. The conversion to float makes a copy of its own, so returning `f` is valid
        // after `rgb` is gone.
        cv::Mat m(rgb.height(), rgb.width(), CV_8UC3, rgb.bits(), size_t(rgb.bytesPerLine()));
        cv::Mat f;
        m.convertTo(f, CV_32FC3);
        // With a size of 0 OpenCV derives the kernel from the sigma of 1.5. Working in float keeps
        // the fractions that rounding to bytes would lose.
        cv::GaussianBlur(f, f, cv::Size(0, 0), 1.5);
        return f;
    };
    cv::Mat diff;
    cv::absdiff(mat(photo), mat(back->qImage()), diff);
    const cv::Scalar mean = cv::mean(diff);
    double maxDiff = 0;
    // minMaxLoc takes a single channel, so reshape lays the three channels side by side, and the
    // maximum is the worst error of any one of them. The outer 4 pixels are left out because the
    // blur there also uses invented neighbours beyond the edge.
    cv::minMaxLoc(diff(cv::Rect(4, 4, diff.cols - 8, diff.rows - 8)).clone().reshape(1), nullptr, &maxDiff);
    // Seen through a slight blur, as an eye sees dithering, the picture is
    // the original: no bands (a palette without dithering is off by about 6
    // on average and 5.3 at worst here).
    EXPECT_LT(mean[0] + mean[1] + mean[2], 3.0);
    EXPECT_LT(maxDiff, 5.0);

    QImage clear(8, 8, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    clear.setPixel(1, 1, qRgba(255, 0, 0, 255));
    auto clearBack = decoded(encoded("com.compuserve.gif", clear));
    ASSERT_TRUE(clearBack);
    // Clear pixels must stay clear and the single opaque one must keep its exact colour, so
    // transparency may not cost a colour its place in the palette.
    EXPECT_EQ(pixelAt(clearBack->qImage(), 5, 5).a, 0);
    EXPECT_EQ(pixelAt(clearBack->qImage(), 1, 1), kRed);
}

TEST(ImageDestination, WritesThroughATemporaryFileAndNeverHarmsTheOldFile) {
    const std::string dir = temporaryFilePath("destination");
    fs::create_directories(dir);
    const std::string path = dir + "/picture.png";
    testing_support::writeFile(path, "old");
    auto bitmap = std::make_shared<BitmapImage>(markedImage(8, 8));

    auto unfinished = ImageDestination::createWithFile(path, "public.png");
    ASSERT_TRUE(unfinished);
    // Finalizing without an image is a failure, and up to that point nothing may have touched the
    // target. Resetting the destination before the file is read brings its clean-up under the
    // check as well.
    EXPECT_EQ(unfinished->finalize(), ImageDestination::Result::Failed);  // no image
    unfinished.reset();
    EXPECT_EQ(testing_support::readFile(path), "old");

    auto dest = ImageDestination::createWithFile(path, "public.png");
    ASSERT_TRUE(dest);
    dest->addImage(bitmap);
    EXPECT_EQ(dest->finalize(), ImageDestination::Result::Written);
    EXPECT_TRUE(testing_support::readFile(path).startsWith("\x89PNG"));
    // The folder holds picture.png alone, so the temporary file was renamed or removed in both the
    // failed and the successful run.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left

    // All four are refused on creation, before any picture is handed over: a folder that does not
    // exist, a path that is itself a folder, a parent that is a file, and a type that cannot be
    // written.
    EXPECT_FALSE(ImageDestination::createWithFile(dir + "/missing/x.png", "public.png"));
    EXPECT_FALSE(ImageDestination::createWithFile(dir, "public.png"));
    EXPECT_FALSE(ImageDestination::createWithFile(path + "/x.png", "public.png"));
    EXPECT_FALSE(ImageDestination::createWithFile(dir + "/x.heic", "public.heic"));
    fs::remove_all(dir);
}

// Metadata that cannot go into the file (an XMP packet beyond the 64 KB of
// a JPEG segment) leaves the picture written and says so.
TEST(ImageDestination, MetadataThatCannotBeWrittenIsReported) {
    PropertyDictionary fits;
    fits.dictionaryForWriting("{TIFF}").set("Make", "Acme");
    // A copy of the small set plus the packet, so the oversized packet is the only difference
    // between the two runs.
    PropertyDictionary tooLarge = fits;
    tooLarge.set("XMPPacket", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:source>" +
                                  std::string(70000, 'd') + "</dc:source></rdf:Description></rdf:RDF></x:xmpmeta>");
    const BitmapImage bitmap(markedImage(16, 16));

    // Starts as true, so the check for false shows that encode sets the flag on success as well
    // and does not merely leave it alone.
    bool leftOut = true;
    const QByteArray written = ImageDestination::encode("public.jpeg", bitmap, &fits, &leftOut);
    EXPECT_FALSE(leftOut);
    EXPECT_EQ(testing_support::exivValue(written, "Exif.Image.Make"), "Acme");
    const QByteArray without = ImageDestination::encode("public.jpeg", bitmap, &tooLarge, &leftOut);
    EXPECT_TRUE(leftOut);
    // The flag reports lost metadata and not a lost picture: the bytes still decode.
    EXPECT_TRUE(decoded(without));
    EXPECT_EQ(testing_support::exivValue(without, "Exif.Image.Make"), "");

    const std::string dir = temporaryFilePath("metadata-report");
    fs::create_directories(dir);
    const struct {
        const PropertyDictionary* properties;
        ImageDestination::Result result;
    } cases[] = {{&fits, ImageDestination::Result::Written},
                 {&tooLarge, ImageDestination::Result::WrittenWithoutMetadata},
                 {nullptr, ImageDestination::Result::Written}};
    for (const auto& c : cases) {
        // The rounds share one path, so from the second on finalize replaces a file that is
        // already there. Without properties there is nothing to leave out, and the result is plain
        // Written.
        const std::string path = dir + "/picture.jpg";
        auto dest = ImageDestination::createWithFile(path, "public.jpeg");
        ASSERT_TRUE(dest);
        dest->addImage(std::make_shared<BitmapImage>(bitmap), c.properties);
        // The capture starts right before finalize and is read right after it, so only what
        // finalize prints is compared.
        testing::internal::CaptureStderr();
        EXPECT_EQ(dest->finalize(), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the caller decides what to tell
        EXPECT_TRUE(decoded(testing_support::readFile(path)));
    }
    fs::remove_all(dir);
}

TEST(Thumbnail, UprightAndFittedToTheMaximumSize) {
    const std::string path = testing_support::writeTempFile(
        "thumb.jpg", imageFileBytes(markedImage(40, 20), "jpeg", {{"Exif.Image.Orientation", "8"}}));
    BitmapImageRef full = createThumbnail(path, Size(1000, 1000));
    ASSERT_TRUE(full);
    // Orientation 8 includes a quarter turn, so 40 × 20 is shown as 20 × 40. The limit of 1000 is
    // not a target: a smaller picture is not enlarged.
    EXPECT_EQ(full->qImage().size(), QSize(20, 40));
    // 8: the stored top-left corner (red) is shown at the bottom left.
    expectNear(pixelAt(full->qImage(), 2, 37), kRed, 40, "turned");
    BitmapImageRef small = createThumbnail(path, Size(10, 10));
    ASSERT_TRUE(small);
    // The limit applies to the upright picture, and its longer side decides: 10 / 40 is a quarter,
    // so 20 × 40 becomes 5 × 10.
    EXPECT_EQ(small->qImage().size(), QSize(5, 10));
    EXPECT_FALSE(createThumbnail(testing_support::writeTempFile("figure.eps", "%!PS-Adobe-3.0 EPSF-3.0\n"), Size(10, 10)));
}

namespace {

// Numbers no byte or digit can hold, as damaged or hand-made properties
// carry them, are clamped on their way into the file's EXIF.
TEST(ImageDestination, NumbersBeyondTheirTagsAreClamped) {
    PropertyDictionary properties;
    PropertyDictionary& exif = properties.dictionaryForWriting("{Exif}");
    // Each component is one byte in the tag, so 300 becomes 255 and −1 becomes 0, while 1 and 2
    // pass unchanged.
    exif.set("ComponentsConfiguration", PropertyValue(PropertyValue::Array{1, 2, 300, -1}));
    // The version is written as four digits, two for the first number and one for each of the
    // others. 1e12 is held to 99, and −3 and the NaN both become 0, which spells 9900 in character
    // codes.
    exif.set("ExifVersion", PropertyValue(PropertyValue::Array{1e12, -3, std::nan("")}));
    const BitmapImage bitmap(markedImage(8, 8));
    const QByteArray written = ImageDestination::encode("public.jpeg", bitmap, &properties);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(testing_support::exivValue(written, "Exif.Photo.ComponentsConfiguration"), "1 2 255 0");
    EXPECT_EQ(testing_support::exivValue(written, "Exif.Photo.ExifVersion"), "57 57 48 48");  // "9900"
}

}  // namespace

namespace {

struct MakerNoteCase {
    const char* name;
    testing_support::Tags tags;  // the camera's tags, maker note included
};

// Every tag exiv2 reads in the maker note's and the interoperability
// directories of a file, with its value as text; where the maker note
// starts in the file is left out.
std::map<std::string, std::string> makerAndInteropTags(const QByteArray& bytes) {
    std::map<std::string, std::string> tags;
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    // exifData stays empty until the metadata has been read, so this has to come first.
    file->readMetadata();
    for (const Exiv2::Exifdatum& d : file->exifData()) {
        const std::string group = d.groupName();
        // This entry depends on the layout of the file, so it may differ between two files whose
        // notes are the same.
        if (d.key() == "Exif.MakerNote.Offset") continue;
        // Sorting by key makes the comparison independent of the order in which a file stores its
        // tags. If a key occurs twice, the last value counts.
        if (group == "Iop" || group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group)) tags[d.key()] = d.toString();
    }
    return tags;
}

using testing_support::PrintTo;

class MakerNotes : public ::testing::TestWithParam<MakerNoteCase> {};

}  // namespace

// A camera's maker note and interoperability directory read back from the
// saved file as they were in the source, in every format that holds EXIF.
TEST_P(MakerNotes, ReadBackUnchangedFromTheSavedFile) {
    const QByteArray source = imageFileBytes(markedImage(40, 30), "jpeg", GetParam().tags);
    const std::map<std::string, std::string> before = makerAndInteropTags(source);
    // A lower limit on the source, so that the comparison below cannot succeed merely because both
    // maps are empty.
    ASSERT_GE(before.size(), 6u);
    auto tagged = ImageSource::createWithData(source);
    ASSERT_TRUE(tagged);
    auto p = tagged->copyProperties();
    ASSERT_TRUE(p);
    for (const char* type : {"public.jpeg", "public.tiff", "public.png"}) {
        // The new picture has another size and, in two of the formats, another container, so the
        // note lands at a new position. It must be laid out again there and cannot just be copied.
        const QByteArray out = encoded(type, markedImage(20, 10), p.get());
        EXPECT_EQ(makerAndInteropTags(out), before) << type;
    }
}

// Two cameras with different note layouts, each with the two interoperability tags. The last
// argument names each test after its case; GoogleTest needs these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cameras, MakerNotes,
    ::testing::Values(
        MakerNoteCase{"canon",
                      {{"Exif.Image.Make", "Canon"},
                       {"Exif.Image.Model", "Canon EOS 400D DIGITAL"},
                       {"Exif.Canon.ImageType", "Canon EOS 400D DIGITAL"},
                       {"Exif.Canon.FirmwareVersion", "Firmware 1.1.1"},
                       {"Exif.Canon.OwnerName", "A. Photographer"},
                       {"Exif.Canon.SerialNumber", "1234567890"},
                       {"Exif.Canon.ModelID", "2147484214"},
                       {"Exif.Canon.LensModel", "EF-S18-55mm f/3.5-5.6"},
                       {"Exif.CanonCs.LensType", "45"},
                       {"Exif.CanonCs.Quality", "3"},
                       {"Exif.Iop.InteroperabilityIndex", "R98"},
                       {"Exif.Iop.InteroperabilityVersion", "48 49 48 48"}}},
        MakerNoteCase{"nikon",
                      {{"Exif.Image.Make", "NIKON CORPORATION"},
                       {"Exif.Image.Model", "NIKON D90"},
                       {"Exif.Nikon3.Version", "48 50 49 48"},
                       {"Exif.Nikon3.Quality", "FINE   "},
                       {"Exif.Nikon3.WhiteBalance", "AUTO        "},
                       {"Exif.Nikon3.SerialNumber", "3001234"},
                       {"Exif.Nikon3.ShutterCount", "4242"},
                       {"Exif.Nikon3.Lens", "180/10 550/10 35/10 56/10"},
                       {"Exif.Iop.InteroperabilityIndex", "R98"},
                       {"Exif.Iop.InteroperabilityVersion", "48 49 48 48"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A maker note exiv2 cannot lay out again is only bytes whose offsets would
// point elsewhere once moved: it is left out. One too large for a JPEG's
// EXIF segment is left out too, and the rest of the metadata still goes in.
TEST(MakerNotesLeftOut, UnknownOrTooLargeMakerNotesGoWithoutTheRest) {
    const struct {
        const char* name;
        testing_support::Tags tags;
        const char* gone;  // the maker note's key, missing from the saved file
    } cases[] = {
        {"unknown maker", {{"Exif.Image.Make", "Acme"}, {"Exif.Photo.MakerNote", "1 2 3 4 5 6 7 8"}}, "Exif.Photo.MakerNote"},
        {"too large",
         {{"Exif.Image.Make", "Canon"}, {"Exif.Canon.OwnerName", std::string(70000, 'x')}},
         "Exif.Canon.OwnerName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::Tags tags = c.tags;
        // An ordinary tag added to both cases, to show that only the maker note is dropped and the
        // rest of the metadata still arrives.
        tags.push_back({"Exif.Photo.DateTimeOriginal", "2020:01:02 03:04:05"});
        // exiv2 itself refuses a JPEG segment that large; a TIFF holds it.
        const QByteArray source = imageFileBytes(markedImage(40, 30), std::string(c.name) == "too large" ? "tiff" : "jpeg", tags);
        ASSERT_NE(testing_support::exivValue(source, c.gone), "");
        auto p = ImageSource::createWithData(source)->copyProperties();
        ASSERT_TRUE(p);
        bool leftOut = true;
        const QByteArray out = ImageDestination::encode("public.jpeg", BitmapImage(markedImage(20, 10)), p.get(), &leftOut);
        // Dropping a maker note is not reported as metadata left out; the flag stands for the loss
        // of the whole. It starts as true, so encode must clear it.
        EXPECT_FALSE(leftOut);
        EXPECT_EQ(testing_support::exivValue(out, c.gone), "");
        EXPECT_EQ(testing_support::exivValue(out, "Exif.Photo.DateTimeOriginal"), "2020:01:02 03:04:05");
        // Both tag lists begin with the camera's make, so front() gives the value that the saved
        // file has to repeat.
        EXPECT_EQ(testing_support::exivValue(out, "Exif.Image.Make"), c.tags.front().second);
    }
}
