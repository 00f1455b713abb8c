// Upright loading, the writer by format index, turning back to the file
// orientation, image properties and the file record.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <QDir>
#include <QImageWriter>

#include <filesystem>
#include <random>
#include <regex>

#include "engine/ExifInfo.h"
#include "engine/NSImageFixOrientation.h"
#include "engine/PhotoFile.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"

using namespace engine;
using namespace platform;
using testing_support::imageFileBytes;
using testing_support::markedImage;
using testing_support::pixelAt;
using testing_support::Rgba;
using testing_support::writeTempFile;
namespace fs = std::filesystem;

namespace {

// The tests reach the loader and the writer through this one shared instance, so state it keeps
// would carry over from one test to the next.
Utils& U() { return Utils::sharedUtils(); }

// Compares the three colour channels one by one and leaves alpha out. JPEG coding and rescaling
// shift colours a little, so the callers pass 40: a 255 may come back as 215, while red, green and
// blue still cannot be taken for one another.
bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The marks of the test picture: red top left, green top right, blue below. Three spots are enough
// to tell all eight orientations apart, since each turn or flip moves at least one colour away
// from its spot.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// The stored form of an upright picture for an EXIF orientation, made with
// Qt's own transforms: the file shows `upright` once its tag is applied.
QImage storedForm(const QImage& upright, int orientation) {
    // Each case is the inverse of what a viewer does for that tag. 2, 3, 4, 5 and 7 undo
    // themselves, so there the viewer's own transform serves. 6 and 8 do not: tag 6 asks for a
    // clockwise quarter turn, so the stored form is turned by -90, and 8 the other way round.
    switch (orientation) {
        case 2: return upright.mirrored(true, false);
        case 3: return upright.mirrored(true, true);
        case 4: return upright.mirrored(false, true);
        // The matrix swaps the axes (x' = y, y' = x): pixel (6, 5) is stored at (5, 6), and 64 ×
        // 48 becomes 48 × 64.
        case 5: return upright.transformed(QTransform(0, 1, 1, 0, 0, 0));
        case 6: return upright.transformed(QTransform().rotate(-90));
        // Here x' = -y and y' = -x, the flip about the other diagonal. The coordinates turn
        // negative, but QImage::transformed moves the result back to the origin, so the matrix
        // needs no offset.
        case 7: return upright.transformed(QTransform(0, -1, -1, 0, 0, 0));
        case 8: return upright.transformed(QTransform().rotate(90));
        // Orientation 1, and any number outside 2 to 8, is stored as it is.
        default: return upright;
    }
}

}  // namespace

// A TIFF's orientation is its own tag, applied once, by the loader.
TEST(Loading, EveryOrientationOpensUpright) {
    // The sides differ, so a quarter turn that is missed or done twice shows in the size alone,
    // before a pixel is read.
    const QImage upright = markedImage(64, 48);
    for (const char* format : {"jpeg", "tiff"}) {
        for (int o = 1; o <= 8; ++o) {
            // The pixels are turned to fit the tag written with them, so all sixteen files show
            // the same picture. Format and orientation both go into the name, which keeps one case
            // from reading the file of another.
            const std::string path = writeTempFile("orientation" + std::to_string(o) + "." + format,
                                                   imageFileBytes(storedForm(upright, o), format,
                                                                  {{"Exif.Image.Orientation", std::to_string(o)}}));
            // For orientations 5 to 8 the file holds 48 × 64. The size query must swap the sides
            // by the tag, just as the loader does, or the two would disagree about the same file.
            EXPECT_EQ(U().getImageOriginalSizeAtFilePathUrl(path), Size(64, 48)) << format << " " << o;
            ImageRef image = U().getImageWithFixedOrientionFromUrl(path);
            ASSERT_TRUE(image) << format << " " << o;
            EXPECT_EQ(image->size(), Size(64, 48)) << format << " " << o;
            // The size the image reports and the size of its pixels are checked apart. This one is
            // an ASSERT because the reads below use fixed coordinates that need a bitmap of 64 ×
            // 48.
            ASSERT_EQ(image->bitmap().size(), QSize(64, 48)) << format << " " << o;
            EXPECT_TRUE(near(pixelAt(*image, 6, 5), kRed, 40)) << format << " " << o;
            EXPECT_TRUE(near(pixelAt(*image, 58, 5), kGreen, 40)) << format << " " << o;
            EXPECT_TRUE(near(pixelAt(*image, 32, 40), kBlue, 40)) << format << " " << o;
        }
    }
}

// The thumbnail road (any orientation but 1, a file without one too) fits
// the upright picture to the width asked for, keeping its aspect; the
// direct road gives the file's own pixels whatever width is asked.
TEST(Loading, FromFileFitsTheThumbnailRoadToTheWidthAsked) {
    const QImage upright = markedImage(64, 48);
    struct Case {
        const char* name;
        const char* format;
        int orientation;  // 0: no tag
        float width;
        Size expected;
    };
    // The width decides the scale: 32 / 64 = 0.5 takes the height from 48 to 24, and 40 / 64 =
    // 0.625 takes it to 30. The last case carries a tag of 1, so it keeps 64 × 48 although 32 is
    // asked for.
    for (const Case& c : {Case{"turned-jpeg", "jpeg", 6, 32, Size(32, 24)}, Case{"plain-png", "png", 0, 40, Size(40, 30)},
                          Case{"upright-jpeg", "jpeg", 1, 32, Size(64, 48)}}) {
        // An orientation of 0 leaves the list empty, so the file gets no orientation tag. Its
        // pixels are stored unturned, exactly as for 1; what sends the two down different roads is
        // whether the tag is there.
        testing_support::Tags tags;
        if (c.orientation) tags = {{"Exif.Image.Orientation", std::to_string(c.orientation)}};
        const std::string path = writeTempFile(std::string("from-file-") + c.name + "." + c.format,
                                               imageFileBytes(storedForm(upright, std::max(c.orientation, 1)), c.format, tags));
        // The height asked for keeps the picture's own 4 : 3 shape (32 × 0.75 = 24), so width and
        // height never pull the fit in different directions.
        const ImageRef image = U().getImageFromFile(path, c.width, c.width * 0.75f);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), c.expected) << c.name;
        // The spots to sample are worked out from the result's size, since the cases differ. At 32
        // × 24, red is read at (3, 2), green at (28, 2) and blue at (16, 19).
        const int w = int(c.expected.width), h = int(c.expected.height);
        ASSERT_EQ(image->bitmap().size(), QSize(w, h)) << c.name;
        // Upright: red top left, green top right, blue below.
        EXPECT_TRUE(near(pixelAt(*image, w / 10, h / 10), kRed, 40)) << c.name;
        EXPECT_TRUE(near(pixelAt(*image, w - 1 - w / 10, h / 10), kGreen, 40)) << c.name;
        EXPECT_TRUE(near(pixelAt(*image, w / 2, h - 1 - h / 6), kBlue, 40)) << c.name;
    }
}

TEST(Loading, RotateWithExifGivesTheStoredFormBack) {
    // The results are compared with QImage's ==, which wants equal formats as well as equal
    // pixels, so the picture is brought into premultiplied RGBA before either side turns it. The
    // sides are 6 and 4 so that quarter turns change the size.
    const QImage upright = markedImage(6, 4).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    auto bitmap = std::make_shared<BitmapImage>(upright);
    for (int o = 2; o <= 8; ++o) {
        BitmapImageRef stored = NSImageFixOrientation::RotateWithEXIF(nullptr, bitmap, o);
        ASSERT_TRUE(stored) << o;
        // This compares pointers: a turned picture is a new object. The same input serves every
        // pass of the loop, so a turn made in place would also spoil the passes after it.
        EXPECT_NE(stored, bitmap);
        // No tolerance here, because flips and quarter turns only move pixels and never blend
        // them.
        EXPECT_EQ(stored->qImage(), storedForm(upright, o)) << o;
    }
    // Orientation 1 and numbers outside 1 to 8 give back the very same object, not a copy. A
    // caller can therefore hold two references to one bitmap after the call.
    for (int o : {1, 0, -3, 9}) EXPECT_EQ(NSImageFixOrientation::RotateWithEXIF(nullptr, bitmap, o), bitmap);
    // An angle of 45 gives a null result, so callers have to check for it. With 90 the sides are
    // swapped and 6 × 4 becomes 4 × 6.
    EXPECT_FALSE(NSImageFixOrientation::RotateAndFlipCGImage(bitmap, false, false, 45));
    BitmapImageRef turned = NSImageFixOrientation::RotateAndFlipCGImage(bitmap, false, false, 90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->qImage().size(), QSize(4, 6));
}

TEST(Loading, GreyFilesComeBackInColour) {
    QImage grey(12, 8, QImage::Format_Grayscale8);
    grey.fill(90);
    const std::string path = writeTempFile("grey.png", imageFileBytes(grey, "png"));
    // The record describes the file, so it says Gray even though the loader below hands out the
    // same picture in the format shared by all images.
    EXPECT_EQ(ExifInfo::initWithFile(path).colorModel, ExifInfo::Value("Gray"));
    ImageRef image = U().getImageWithFixedOrientionFromUrl(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), Size(12, 8));
    EXPECT_EQ(image->bitmap().format(), Image::kFormat);
    // PNG loses nothing, so the grey of 90 must arrive as exactly 90 in each colour channel, with
    // full alpha. A tone or profile conversion on the way would show here.
    EXPECT_EQ(pixelAt(*image, 3, 3), (Rgba{90, 90, 90, 255}));
}

TEST(Writer, EveryIndexWritesItsFormatAndReadsBack) {
    // The first bytes by which each format is known, paired with the writer's index. TIFF has an
    // empty entry because it may begin in either byte order and gets its own check below. The JPEG
    // 2000 entry begins with zero bytes, so its length of 8 is given; read as a C string it would
    // be empty.
    const std::pair<int, QByteArray> signatures[] = {
        {0, "\xFF\xD8\xFF"}, {1, ""}, {2, "BM"}, {3, "GIF8"}, {4, "\x89PNG"}, {5, QByteArray("\0\0\0\x0CjP  ", 8)}};
    for (const auto& [index, signature] : signatures) {
        const std::string path = platform::temporaryFilePath("written" + std::to_string(index));
        ASSERT_TRUE(U().saveImageInSelectedFormat(index, path, std::make_shared<BitmapImage>(markedImage(40, 32))));
        const QByteArray bytes = testing_support::readFile(path);
        // Every array starts with an empty one, so the general check would prove nothing for TIFF.
        // II stands for little-endian and MM for big-endian; the length of 4 keeps the zero byte
        // in the comparison.
        if (index == 1)
            EXPECT_TRUE(bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)));
        else
            EXPECT_TRUE(bytes.startsWith(signature)) << index;
        ImageRef back = U().getImageWithFixedOrientionFromUrl(path);
        ASSERT_TRUE(back) << index;
        EXPECT_EQ(back->size(), Size(40, 32)) << index;
        // The wide tolerance is for formats that change colours: JPEG is lossy, and a GIF frame
        // holds at most 256 colours.
        EXPECT_TRUE(near(pixelAt(*back, 2, 2), kRed, 40)) << index;
    }
    // Opens the TIFF that the loop left behind under index 1, so this has to come after it. In the
    // TIFF standard compression 5 is LZW.
    EXPECT_EQ(testing_support::exivValue(testing_support::readFile(platform::temporaryFilePath("written1")),
                                         "Exif.Image.Compression"), "5");
    // A single pixel writes in every format.
    for (int index = Utils::SaveFormatJPEG; index <= Utils::SaveFormatJPEG2000; ++index) {
        const std::string path = platform::temporaryFilePath("pixel" + std::to_string(index));
        ASSERT_TRUE(U().saveImageInSelectedFormat(index, path, std::make_shared<BitmapImage>(markedImage(1, 1)))) << index;
        ImageRef back = U().getImageWithFixedOrientionFromUrl(path);
        ASSERT_TRUE(back) << index;
        EXPECT_EQ(back->size(), Size(1, 1)) << index;
    }

    // Two indices without a format, then a good index without a bitmap. All three aim at the same
    // path, so the single check that no file exists covers them together: a refused save leaves
    // nothing behind.
    const std::string unwritten = platform::temporaryFilePath("unwritten.png");
    auto bitmap = std::make_shared<BitmapImage>(markedImage(4, 4));
    EXPECT_FALSE(U().saveImageInSelectedFormat(7, unwritten, bitmap));
    EXPECT_FALSE(U().saveImageInSelectedFormat(-1, unwritten, bitmap));
    EXPECT_FALSE(U().saveImageInSelectedFormat(4, unwritten, nullptr));
    EXPECT_FALSE(fs::exists(unwritten));
    // Index and bitmap are fine here and the path is what fails: first its parent folder is
    // missing, then it is itself a folder. Both come back as false.
    EXPECT_FALSE(U().saveImageInSelectedFormat(4, platform::temporaryDirectory() + "/no/such/folder.png", bitmap));
    EXPECT_FALSE(U().saveImageInSelectedFormat(4, platform::temporaryDirectory(), bitmap));
}

TEST(Loading, BadFilesGiveNoneWithTheTwoMessages) {
    // The seed is fixed and the standard lays down the sequence of mt19937, so the noise is the
    // same on each run and cannot turn into a readable picture by chance. The cast keeps the low
    // byte of each number.
    std::mt19937 rng(11);
    QByteArray noise(2048, 0);
    for (char& c : noise) c = char(rng());
    const QByteArray jpeg = imageFileBytes(markedImage(64, 48), "jpeg");
    QByteArray bomb = imageFileBytes(markedImage(8, 8), "jpeg");
    // FF C0 opens the frame header of a baseline JPEG. Two length bytes and one precision byte
    // follow, then the height at offsets 5 and 6 and the width at 7 and 8, each with the high byte
    // first.
    const int sof = int(bomb.indexOf("\xFF\xC0"));
    ASSERT_GE(sof, 0);
    // Each side reads 0xEAEA = 234 × 256 + 234 = 60138, while the data behind the header is still
    // that of an 8 × 8 picture.
    bomb[sof + 5] = bomb[sof + 6] = bomb[sof + 7] = bomb[sof + 8] = char(0xEA);  // 60138 × 60138
    // The folder carries a picture's extension, so its name alone does not give it away.
    const std::string folder = platform::temporaryFilePath("a folder.jpg");
    fs::create_directories(folder);
    // The messages tell two stages apart. The first belongs to paths that yield no bytes at all:
    // missing, empty, a folder, no path. The second belongs to files that have bytes from which no
    // picture can be made.
    const std::string noSource = "Image source is NULL.\n", noImage = "Image not created from image source.\n";
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    } cases[] = {
        {"zero bytes", writeTempFile("empty.jpg", ""), noSource},
        {"missing", platform::temporaryFilePath("missing.jpg"), noSource},
        {"folder", folder, noSource},
        {"no path", "", noSource},
        {"random bytes", writeTempFile("noise.jpg", noise), noImage},
        {"truncated", writeTempFile("cut.jpg", jpeg.left(jpeg.size() / 2)), noImage},
        {"text as PNG", writeTempFile("text.png", "hello, not a picture"), noImage},
        {"bomb", writeTempFile("bomb.jpg", bomb), noImage},
    };
    for (const Case& c : cases) {
        // The loader's messages go to stderr, so the capture wraps just the one call. Fetching the
        // text also ends the capture, which lets the checks below print normally.
        testing::internal::CaptureStderr();
        ImageRef image = U().getImageWithFixedOrientionFromUrl(c.path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(image) << c.name;
        // Only the end of the output is compared, so other lines may come before the loader's own.
        // The length check goes first because the subtraction is unsigned and would wrap around
        // for a shorter output.
        EXPECT_TRUE(err.size() >= c.message.size() && err.compare(err.size() - c.message.size(), c.message.size(), c.message) == 0)
            << c.name << ": " << err;
        // The bomb has to be turned down for the size it declares, not merely because its data
        // runs out; the extra words in the output show which of the two happened.
        if (std::string(c.name) == "bomb") {
            EXPECT_NE(err.find("too large"), std::string::npos) << err;
        }
    }
    // The right bytes under the wrong name still open.
    ImageRef png = U().getImageWithFixedOrientionFromUrl(writeTempFile("really-a-png.jpg", imageFileBytes(markedImage(8, 6), "png")));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), Size(8, 6));
}

TEST(ExifInfo, FieldsAndDisplayTextsOfAGeneratedJpeg) {
    const std::string path = writeTempFile(
        "exif.jpg", imageFileBytes(markedImage(40, 30), "jpeg",
                                   {{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Acme"}, {"Exif.Image.Model", "Cam 1"},
                                    {"Exif.Image.Software", "Edit 2"}, {"Exif.Photo.ExposureBiasValue", "0/1"},
                                    {"Exif.Photo.FocalLength", "50/1"}, {"Exif.Photo.ISOSpeedRatings", "100 200"},
                                    {"Exif.Photo.Flash", "16"}, {"Exif.Photo.MeteringMode", "5"},
                                    {"Exif.Photo.LensModel", "Lens 50"}, {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"},
                                    {"Exif.GPSInfo.GPSLatitudeRef", "S"}, {"Exif.GPSInfo.GPSAltitude", "34/1"},
                                    {"Iptc.Application2.Keywords", "sea"}, {"Iptc.Application2.Keywords", "sky"}}));
    const ExifInfo info = ExifInfo::initWithFile(path);
    EXPECT_EQ(info.orientation, 6);
    EXPECT_EQ(info.imageSize, "40 x 30");
    // imageSize, pixelWidth and pixelHeight describe the stored pixels. Only the display text
    // follows orientation 6, a quarter turn, and swaps the sides.
    EXPECT_EQ(info.imageSizeToDisplay, "30 x 40");
    EXPECT_EQ(info.pixelWidth, 40);
    EXPECT_EQ(info.pixelHeight, 30);
    EXPECT_EQ(info.imageDPI, "72.0 x 72.0");
    EXPECT_EQ(info.dpiWidth, 72);
    // The fraction 0/1 is divided and shown with two decimals, so a bias of zero gives a text and
    // not an absent field.
    EXPECT_EQ(info.exposureBias, "0.00 EV");
    EXPECT_EQ(info.folcalLength, "50 mm");
    // The tag holds two numbers with a space between them; the record joins them with a comma.
    EXPECT_EQ(info.isoSpeedRating, "100,200");
    EXPECT_EQ(info.flashFired, 1);
    EXPECT_EQ(info.meteringMode, ExifInfo::Value(5));
    EXPECT_EQ(info.cameraMaker, ExifInfo::Value("Acme"));
    EXPECT_EQ(info.cameraModel, ExifInfo::Value("Cam 1"));
    EXPECT_EQ(info.editingSoftware, ExifInfo::Value("Edit 2"));
    EXPECT_EQ(info.cameraLensModel, ExifInfo::Value("Lens 50"));
    EXPECT_EQ(info.colorModel, ExifInfo::Value("RGB"));
    // Degrees, minutes and seconds become one number: 52 + 30 / 60 + 0 / 3600 = 52.5. It stays
    // positive for the south, so the sign has to be taken from gpsLatitudeRef.
    EXPECT_DOUBLE_EQ(info.gpsLatitude, 52.5);
    EXPECT_EQ(info.gpsLatitudeRef, ExifInfo::Value("S"));
    EXPECT_EQ(info.gpsAltitude, 34);
    // The same key was written twice, and both entries are kept in their order. The tag list
    // therefore has to allow duplicates, which a map by key would not.
    EXPECT_EQ(info.keywords, "sea,sky");
    // Utils answers with the upright size, so for this file it differs from pixelWidth and
    // pixelHeight of the record.
    EXPECT_EQ(U().getImageOriginalSizeAtFilePathUrl(path), Size(30, 40));

    // A PNG has no TIFF properties: no orientation.
    EXPECT_EQ(ExifInfo::initWithFile(writeTempFile("plain.png", imageFileBytes(markedImage(4, 4), "png"))).orientation, 0);
    // One DPI key alone sets neither; a null dictionary changes nothing.
    ExifInfo::Dictionary oneDpi;
    oneDpi.set("DPIWidth", 72);
    ExifInfo partial;
    // Sets the starting values the reset is measured against: -1 for flashFired and orientation,
    // an empty text for profileName, no value for meteringMode.
    partial.commmonInit();
    EXPECT_EQ(partial.profileName, ExifInfo::Value(""));
    EXPECT_EQ(partial.flashFired, -1);
    EXPECT_FALSE(partial.captureDate);
    EXPECT_TRUE(partial.meteringMode.isNone());
    // A missing key can still overwrite: profileName goes from an empty text to none, and dpiWidth
    // is 0 although DPIWidth is in the dictionary, because its partner is not. Fields whose whole
    // group is missing keep their -1.
    partial.resetAllWithDict(&oneDpi);
    EXPECT_EQ(partial.imageDPI, "");
    EXPECT_EQ(partial.dpiWidth, 0);
    EXPECT_EQ(partial.orientation, -1);  // no TIFF properties: left alone
    EXPECT_EQ(partial.flashFired, -1);   // no Exif properties: left alone
    EXPECT_TRUE(partial.profileName.isNone());
    // The reset above left this text empty, so it is filled first; otherwise an unwanted clearing
    // by the next call would go unseen.
    partial.imageDPI = "kept";
    partial.resetAllWithDict(nullptr);
    EXPECT_EQ(partial.imageDPI, "kept");
    // An unreadable file: everything absent or zero.
    const ExifInfo none = ExifInfo::initWithFile(platform::temporaryFilePath("missing.png"));
    // initWithFile gives 0 where it finds no orientation, for this missing file as for the plain
    // PNG above, and not the -1 of commmonInit.
    EXPECT_EQ(none.orientation, 0);
    EXPECT_FALSE(none.imageSize);
    EXPECT_TRUE(none.colorModel.isNone());
    // exifForFile gives nothing for a missing file, whereas initWithFile still gives a record with
    // empty fields.
    EXPECT_FALSE(ExifInfo::exifForFile(platform::temporaryFilePath("missing.png")));
}

TEST(PhotoFile, FieldsOfAFileAndOfAMissingOne) {
    const std::string folder = platform::temporaryFilePath("a");
    fs::create_directories(folder);
    const QByteArray bytes = imageFileBytes(markedImage(40, 30), "jpeg", {{"Exif.Image.Orientation", "6"}});
    testing_support::writeFile(folder + "/b.jpg", bytes);
    const PhotoFile file = PhotoFile::initWithFileUrl(folder + "/b.jpg");
    EXPECT_EQ(file.fileName, "b.jpg");
    EXPECT_EQ(file.fileExtension, "jpg");
    EXPECT_EQ(file.fileContainerFolderName, "a");
    EXPECT_EQ(file.filePath, folder + "/b.jpg");
    EXPECT_EQ(file.fileURL, file.filePath);
    // The size is kept as decimal text, not as a number.
    EXPECT_EQ(file.fileSize, std::to_string(bytes.size()));
    // These are the stored sides. Orientation 6 is not applied to them, so they differ from the 30
    // × 40 of the loaded picture; the tag itself is found in metaInfoDict.
    EXPECT_EQ(file.width, 40);
    EXPECT_EQ(file.height, 30);
    ASSERT_TRUE(file.fileCreationDate);
    // The time depends on the run, so only its form is checked. A text such as "Dec-15-2026
    // 05:26:3 AM" fits: the seconds may have a single digit, the hours and minutes may not.
    EXPECT_TRUE(std::regex_match(*file.fileCreationDate, std::regex(R"(\S+-\d\d-\d{4} \d\d:\d\d:\d{1,2} \S+)")))
        << *file.fileCreationDate;
    ASSERT_TRUE(file.metaInfoDict);
    EXPECT_EQ(file.metaInfoDict->number("Orientation"), 6);

    // Two pages of 100 × 100 and 50 × 50: the last one gives the size.
    const std::string tiff = platform::temporaryFilePath("pages.tiff");
    cv::imwritemulti(tiff, std::vector<cv::Mat>{cv::Mat(100, 100, CV_8UC3, cv::Scalar::all(9)),
                                                cv::Mat(50, 50, CV_8UC3, cv::Scalar::all(9))});
    const PhotoFile pages = PhotoFile::initWithFileUrl(tiff);
    EXPECT_EQ(pages.width, 50);
    EXPECT_EQ(pages.height, 50);

    // The names come from the path alone, so a missing file still has its extension. Its size is
    // the text "0", while the date and the dictionary are absent.
    const PhotoFile missing = PhotoFile::initWithFileUrl(folder + "/gone.png");
    EXPECT_EQ(missing.fileSize, "0");
    EXPECT_FALSE(missing.fileCreationDate);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);
    EXPECT_FALSE(missing.metaInfoDict);
    EXPECT_EQ(missing.fileExtension, "png");
}

// The JPEG index writes at quality 0.7: its luminance table is the standard
// one scaled as encoders scale it for a quality of 70.
TEST(Writer, JpegAtQualitySeventy) {
    static const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // The file lists a table in zigzag order, and this gives the row-order index for each place.
    // Place 2 maps to index 8, the first entry of the second row, which is 12.
    static const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    const std::string path = platform::temporaryFilePath("quality.jpg");
    ASSERT_TRUE(U().saveImageInSelectedFormat(Utils::SaveFormatJPEG, path,
                                              std::make_shared<BitmapImage>(markedImage(40, 32))));
    const QByteArray bytes = testing_support::readFile(path);
    // FF DB opens a quantisation table segment. Two length bytes follow, then at offset 4 a byte
    // with the precision in its high half and the table number in its low half, then the 64
    // entries from offset 5.
    const int at = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    ASSERT_GE(at, 0) << "no quantisation table";
    // Makes sure that header and entries lie inside the file before the loop reads them by index.
    ASSERT_GE(bytes.size(), at + 5 + 64);
    ASSERT_EQ(uchar(bytes[at + 4]), 0) << "8-bit table 0 first";
    for (int i = 0; i < 64; ++i) {
        // Encoders turn quality 70 into a scale of 200 - 2 × 70 = 60 percent, and the 50 rounds
        // the division. The first entry is (16 × 60 + 50) / 100 = 10. The results here run from 6
        // to 73, so the clamp changes none of them.
        const int want = std::clamp((kLuminance[kZigzag[i]] * 60 + 50) / 100, 1, 255);
        EXPECT_EQ(uchar(bytes[at + 5 + i]), want) << "entry " << i;
    }
}

// EPS and PICT files by their extensions: the size is the representation's
// (bounding box, frame), and the loader gives the picture upright; a
// damaged one gives none, with the loader's usual lines.
TEST(Loading, PostScriptAndPictFiles) {
    // The box runs from (5, 5) to (37, 29), which makes 32 × 24, and it starts off the origin so
    // that an ignored offset would shift the bands. PostScript counts y upwards: the green band
    // from 5 to 17 is the lower half, the magenta one from 17 to 29 the upper.
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 5 5 37 29\n"
                           "0 1 0 setrgbcolor 5 5 32 12 rectfill 1 0 1 setrgbcolor 5 17 32 12 rectfill\nshowpage\n";
    QImage bands(30, 20, QImage::Format_RGB32);
    bands.fill(QColor(0, 0, 255));
    // Repaints rows 0 to 9 and leaves 10 to 19 blue, so a picture read upside down would have its
    // two colours exchanged.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) bands.setPixelColor(x, y, QColor(255, 200, 0));
    // The same bytes come under lower-case and upper-case extensions, so the loader has to
    // recognise the extension whatever its case.
    struct Case {
        std::string name;
        QByteArray bytes;
        Size size;
        Rgba top, bottom;
    } cases[] = {{"drawing.eps", eps, Size(32, 24), {255, 0, 255, 255}, {0, 255, 0, 255}},
                 {"drawing.EPS", eps, Size(32, 24), {255, 0, 255, 255}, {0, 255, 0, 255}},
                 {"bands.pict", testing_support::pictFileBytes(bands), Size(30, 20), {255, 200, 0, 255}, {0, 0, 255, 255}},
                 {"bands.PCT", testing_support::pictFileBytes(bands), Size(30, 20), {255, 200, 0, 255}, {0, 0, 255, 255}}};
    for (const Case& c : cases) {
        const std::string path = writeTempFile(c.name, c.bytes);
        EXPECT_EQ(U().getImageOriginalSizeAtFilePathUrl(path), c.size) << c.name;
        ImageRef image = U().getImageWithFixedOrientionFromUrl(path);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), c.size) << c.name;
        // Flat colours are compared exactly. The rows lie a little inside the edges: for the EPS
        // the points are (16, 2) and (16, 21).
        EXPECT_EQ(pixelAt(*image, int(c.size.width) / 2, 2), c.top) << c.name;
        EXPECT_EQ(pixelAt(*image, int(c.size.width) / 2, int(c.size.height) - 3), c.bottom) << c.name;
    }
    // The cut at 60 bytes keeps the bounding box line but falls inside setrgbcolor, so the
    // interpreter meets the unknown word setrg. A PICT file begins with a 512-byte header, so 540
    // bytes leave 28 of the picture itself.
    for (const auto& [name, bytes] : {std::pair<std::string, QByteArray>{"broken.eps", eps.left(60) + " 0 0 lineto"},
                                     {"broken.pict", testing_support::pictFileBytes(bands).left(540)}}) {
        const std::string path = writeTempFile(name, bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(U().getImageWithFixedOrientionFromUrl(path)) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Image not created from image source."), std::string::npos)
            << name;
    }
}

// A PostScript file that cannot be rendered (here an interpreter that
// fails at once; a program stopped at its time limit alike) is interpreted
// once per load: the loader's second road does not run it again.
TEST(Loading, APostScriptFileIsInterpretedOnce) {
    const std::string bin = platform::temporaryFilePath("counting-bin");
    // The count of an earlier run in this process is not this run's.
    fs::remove_all(bin);
    fs::create_directories(bin);
    const std::string runs = bin + "/runs";
    testing_support::writeFile(bin + "/gs", QByteArray("#!/bin/sh\necho run >> '") + runs.c_str() + "'\nexit 1\n");
    // The file is written as plain data, so it needs the execute permission before it can be
    // started as a program.
    fs::permissions(bin + "/gs", fs::perms::owner_all);
    const std::string path = qEnvironmentVariable("PATH").toStdString();
    // The folder goes to the front of PATH, so this gs is found before an installed one. The old
    // entries stay behind it, and the old value is kept to be put back.
    qputenv("PATH", QByteArray::fromStdString(bin + ":" + path));
    const std::string eps = writeTempFile("drawing.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\nshowpage\n");
    testing::internal::CaptureStderr();
    const ImageRef image = U().getImageWithFixedOrientionFromUrl(eps);
    const std::string err = testing::internal::GetCapturedStderr();
    // PATH is restored before the first check, so the tests that follow in this process find the
    // real interpreter again.
    qputenv("PATH", QByteArray::fromStdString(path));
    EXPECT_FALSE(image);
    EXPECT_NE(err.find("Image not created from image source."), std::string::npos) << err;
    // One line means one run. It also proves that the script was reached at all, since without a
    // run there would be no such file.
    EXPECT_EQ(testing_support::readFile(runs), "run\n");
    fs::remove_all(bin);
}
