// EPS files rendered by Ghostscript in its safe mode and PICT files read by
// GraphicsMagick, each only under its own extensions; the fixtures are made
// here (an EPS file is plain text, a PICT file is written by GraphicsMagick).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/TemporaryDirectory.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/Thumbnail.h"
#include "tests/support/ImageFiles.h"

using namespace platform;
using imageio::ImageSource;
using imageio::ImageType;
using testing_support::writeTempFile;

namespace {

// A 40 × 30 point picture, its bounding box away from the origin: red in
// the lower half, blue in the upper half.
const QByteArray kEps =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 10 20 50 50\n"
    "%%EndComments\n"
    "1 0 0 setrgbcolor 10 20 40 15 rectfill\n"
    "0 0 1 setrgbcolor 10 35 40 15 rectfill\n"
    "showpage\n";

// The same PostScript behind the binary header some programs write.
QByteArray binaryEps() {
    QByteArray header(30, '\0');
    const unsigned char magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    std::memcpy(header.data(), magic, 4);
    auto le32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    le32(4, 30);
    le32(8, uint32_t(kEps.size()));
    header[28] = char(0xFF);
    header[29] = char(0xFF);
    return header + kEps;
}

QByteArray epsWithBody(const QByteArray& body) {
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n" + body + "\nshowpage\n";
}

// Red over green over blue, in three bands from the top.
QImage bands(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, y < h / 3 ? QColor(255, 0, 0) : y < 2 * h / 3 ? QColor(0, 255, 0) : QColor(0, 0, 255));
    return image;
}

QColor at(const BitmapImageRef& bitmap, int x, int y) {
    return bitmap->qImage().convertToFormat(QImage::Format_RGBA8888).pixelColor(x, y);
}

}  // namespace

TEST(PostScript, RendersItsBoundingBoxAtAPixelAPoint) {
    for (const QByteArray& bytes : {kEps, binaryEps()}) {
        const auto source = ImageSource::createWithFile(writeTempFile("drawing.eps", bytes));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), ImageType::EPS);
        EXPECT_EQ(source->pixelSize(0), QSize(40, 30));
        const auto properties = source->copyProperties();
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->number("PixelWidth"), 40);
        EXPECT_EQ(properties->number("PixelHeight"), 30);
        std::string reason;
        const BitmapImageRef bitmap = source->createImage(0, &reason);
        ASSERT_TRUE(bitmap) << reason;
        EXPECT_EQ(bitmap->width(), 40);
        EXPECT_EQ(bitmap->height(), 30);
        EXPECT_EQ(at(bitmap, 20, 5), QColor(0, 0, 255));   // upper half
        EXPECT_EQ(at(bitmap, 20, 25), QColor(255, 0, 0));  // lower half
    }
}

// Only the extension that names the format reads it, in any letter case;
// the same bytes under another name, or without one, are no picture.
TEST(PostScript, ReadOnlyUnderItsOwnExtension) {
    for (const char* name : {"named.eps", "named.EPS", "named.Eps"})
        EXPECT_EQ(ImageSource::createWithFile(writeTempFile(name, kEps))->type(), ImageType::EPS) << name;
    for (const char* name : {"named.ps", "named.epsf", "named.png", "named"}) {
        const auto source = ImageSource::createWithFile(writeTempFile(name, kEps));
        ASSERT_TRUE(source) << name;
        EXPECT_EQ(source->type(), ImageType::Unknown) << name;
        EXPECT_FALSE(source->createImage(0)) << name;
    }
    EXPECT_EQ(ImageSource::createWithData(kEps)->type(), ImageType::Unknown);
    // PostScript that is not encapsulated is not taken for a picture.
    EXPECT_EQ(ImageSource::createWithFile(writeTempFile("page.eps", "%!PS-Adobe-3.0\nshowpage\n"))->type(),
              ImageType::Unknown);
}

TEST(PostScript, DamagedFilesGiveAReasonAndNoPicture) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no bounding box", "%!PS-Adobe-3.0 EPSF-3.0\n1 0 0 setrgbcolor 0 0 5 5 rectfill\n"},
        {"an empty bounding box", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 5 5 5 9\n"},
        {"a program error", epsWithBody("1 0 0 setrgbcolor 0 0 moveto lineto stroke")},
        // The interpreter has written a page when it fails: its failure counts.
        {"an error after a page", epsWithBody("0 0 1 setrgbcolor 0 0 20 20 rectfill systemdict /showpage get exec "
                                              "no-such-operator")},
        {"cut short", epsWithBody("0 0 1 setrgbcolor 0 0 20 20 rectfill {").left(70)},
        {"a binary header past the end", binaryEps().left(20)},
        {"too large", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 70000 10\n"},
    };
    for (const Case& c : cases) {
        const auto source = ImageSource::createWithFile(writeTempFile("damaged.eps", c.bytes));
        ASSERT_TRUE(source) << c.name;
        std::string reason;
        EXPECT_FALSE(source->createImage(0, &reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_FALSE(imageio::createThumbnail(writeTempFile("damaged.eps", c.bytes), Size(100, 100))) << c.name;
    }
}

// The safe mode: the PostScript can neither read nor write a file.
TEST(PostScript, TheProgramTouchesNoFile) {
    const std::string secret = writeTempFile("secret.txt", "not for PostScript");
    const std::string written = temporaryFilePath("written-by-postscript.txt");
    std::filesystem::remove(written);
    const QByteArray reads = epsWithBody(("(" + secret + ") (r) file 100 string readstring pop pop").c_str());
    const QByteArray writes = epsWithBody(("(" + written + ") (w) file (owned) writestring").c_str());
    for (const QByteArray& bytes : {reads, writes}) {
        const auto source = ImageSource::createWithFile(writeTempFile("nosy.eps", bytes));
        ASSERT_TRUE(source);
        std::string reason;
        EXPECT_FALSE(source->createImage(0, &reason));
    }
    EXPECT_FALSE(std::filesystem::exists(written));
}

// A program that takes more memory than its limit (here 800 MB of strings
// before it draws) ends with an error, and gives no picture. Filling the
// memory takes Ghostscript a few seconds; on a machine so busy that it cannot
// reach the limit within the time limit, the time limit stops it first.
TEST(PostScript, AProgramThatHoardsMemoryIsStopped) {
    const auto source = ImageSource::createWithFile(
        writeTempFile("hoard.eps", epsWithBody("[ 0 1 49 { pop 16000000 string } for ] pop 1 0 0 setrgbcolor 0 0 20 20 rectfill")));
    ASSERT_TRUE(source);
    std::string reason;
    EXPECT_FALSE(source->createImage(0, &reason));
    EXPECT_THAT(reason, testing::AnyOf("the PostScript could not be rendered", "the PostScript did not finish in time"));
}

// A program that never ends is stopped, and gives no picture.
TEST(PostScript, AProgramThatNeverEndsIsStopped) {
    const auto source = ImageSource::createWithFile(writeTempFile("loop.eps", epsWithBody("{} loop")));
    ASSERT_TRUE(source);
    std::string reason;
    EXPECT_FALSE(source->createImage(0, &reason));
    EXPECT_NE(reason.find("time"), std::string::npos) << reason;
}

TEST(Pict, ReadsWhatGraphicsMagickWrote) {
    const QByteArray bytes = testing_support::pictFileBytes(bands(24, 18));
    ASSERT_GT(bytes.size(), 528);
    for (const char* name : {"bands.pict", "bands.PICT", "bands.Pict", "bands.pct", "bands.PCT", "bands.Pct"}) {
        const auto source = ImageSource::createWithFile(writeTempFile(name, bytes));
        ASSERT_TRUE(source) << name;
        EXPECT_EQ(source->type(), ImageType::PICT) << name;
        EXPECT_EQ(source->pixelSize(0), QSize(24, 18)) << name;
        std::string reason;
        const BitmapImageRef bitmap = source->createImage(0, &reason);
        ASSERT_TRUE(bitmap) << name << ": " << reason;
        EXPECT_EQ(bitmap->width(), 24);
        EXPECT_EQ(bitmap->height(), 18);
        EXPECT_EQ(at(bitmap, 12, 2), QColor(255, 0, 0)) << name;
        EXPECT_EQ(at(bitmap, 12, 9), QColor(0, 255, 0)) << name;
        EXPECT_EQ(at(bitmap, 12, 16), QColor(0, 0, 255)) << name;
    }
    for (const char* name : {"bands.pic", "bands.jpg", "bands"})
        EXPECT_EQ(ImageSource::createWithFile(writeTempFile(name, bytes))->type(), ImageType::Unknown) << name;
}

TEST(Pict, DamagedFilesGiveAReasonAndNoPicture) {
    const QByteArray bytes = testing_support::pictFileBytes(bands(24, 18));
    ASSERT_GT(bytes.size(), 600);
    QByteArray noisy = bytes;
    for (qsizetype i = 530; i < noisy.size(); i += 3) noisy[i] = char(0xA5);
    QByteArray hugeFrame = bytes;
    hugeFrame[518] = char(0x7F);  // bottom: 32,767 rows
    hugeFrame[520] = char(0x7F);  // right
    // Noise may still make some picture; it must not crash or fail silently.
    {
        const auto source = ImageSource::createWithFile(writeTempFile("noisy.pict", noisy));
        ASSERT_TRUE(source);
        std::string reason;
        if (!source->createImage(0, &reason)) {
            EXPECT_FALSE(reason.empty());
        }
    }
    // Cut short, or a frame of a gigapixel over a few hundred bytes: none.
    for (const QByteArray& c : {bytes.left(540), hugeFrame}) {
        const auto source = ImageSource::createWithFile(writeTempFile("damaged.pict", c));
        ASSERT_TRUE(source);
        std::string reason;
        EXPECT_FALSE(source->createImage(0, &reason));
        EXPECT_FALSE(reason.empty());
    }
}

// A picture without a transparency channel opens opaque, whatever the
// memory the library's pixels are made in held before.
TEST(Pict, APictureWithoutAlphaOpensOpaque) {
    const std::string path = writeTempFile("opaque.pict", testing_support::pictFileBytes(bands(24, 18)));
    const size_t cacheBytes = 24 * 18 * 8;  // the library's 16-bit RGBA pixels
    for (int round = 0; round < 20; ++round) {
        // Freed memory the next picture may be made in, full of a pattern.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 32; ++i) {
            blocks.emplace_back(new char[cacheBytes]);
            std::memset(blocks.back().get(), 0x5A, cacheBytes);
        }
        blocks.clear();
        const auto source = ImageSource::createWithFile(path);
        ASSERT_TRUE(source);
        const BitmapImageRef bitmap = source->createImage(0);
        ASSERT_TRUE(bitmap);
        const QImage pixels = bitmap->qImage().convertToFormat(QImage::Format_RGBA8888);
        int clear = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) clear += pixels.pixelColor(x, y).alpha() != 255;
        ASSERT_EQ(clear, 0) << "round " << round;
        EXPECT_EQ(at(bitmap, 12, 16), QColor(0, 0, 255));
    }
}

// PICT pictures are read up to 32 megapixels; a frame above that is
// refused as too large before anything is decoded.
TEST(Pict, PicturesAreReadUpTo32Megapixels) {
    QImage plain(6400, 5000, QImage::Format_RGB32);  // 32,000,000 pixels
    plain.fill(QColor(30, 140, 90));
    const std::string largest = writeTempFile("largest.pict", testing_support::pictFileBytes(plain));
    const auto source = ImageSource::createWithFile(largest);
    ASSERT_TRUE(source);
    std::string reason;
    const BitmapImageRef bitmap = source->createImage(0, &reason);
    ASSERT_TRUE(bitmap) << reason;
    EXPECT_EQ(bitmap->width(), 6400);
    EXPECT_EQ(at(bitmap, 6399, 4999), QColor(30, 140, 90));

    QByteArray above = testing_support::pictFileBytes(bands(24, 18));
    above[518] = char(0x13), above[519] = char(0x89);  // bottom: 5001 rows
    above[520] = char(0x19), above[521] = char(0x00);  // right: 6400 columns
    reason.clear();
    EXPECT_FALSE(ImageSource::createWithFile(writeTempFile("above.pict", above))->createImage(0, &reason));
    EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
    EXPECT_NE(reason.find("32 megapixels"), std::string::npos) << reason;
}
