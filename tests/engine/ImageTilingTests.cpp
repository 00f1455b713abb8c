// Tiles and mosaics, mirrored borders, pixel buffers in and out, alpha
// removal, drawing over, crops, turns inside the frame, re-encodings and
// view snapshots.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/NSImageFlippedImage.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/View.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"

using namespace engine;
using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// The tests that go through this share one object, so any state it kept would carry over from one
// test to the next.
Utils& U() { return Utils::sharedUtils(); }

// A w×h picture whose pixel at column x, row y (from the top) has red 2x
// and green 2y (modulo 256) and blue 77, so every pixel tells where it came
// from. Drawing through a mirror may round a byte down by one.
ImageRef gradientImage(int w, int h) {
    // The QImage starts with undefined pixels, and the loops below write each one. Positions are
    // unique only up to 128 pixels a side, since column 128 would get red 0 again, so keep new
    // test pictures within that.
    QImage px(w, h, Image::kFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.setPixelColor(x, y, QColor(2 * x % 256, 2 * y % 256, 77));
    return Image::fromQImage(px);
}

// Allows one step per channel, for pixels that went through a mirror; pixels that are only copied
// are compared exactly with EXPECT_EQ instead. The extra text names the loop step that failed.
void expectNear(Rgba got, Rgba want, const std::string& what = {}) {
    EXPECT_NEAR(got.r, want.r, 1) << what;
    EXPECT_NEAR(got.g, want.g, 1) << what;
    EXPECT_NEAR(got.b, want.b, 1) << what;
    EXPECT_NEAR(got.a, want.a, 1) << what;
}

// QImage's == is false for images of different formats, so both sides are brought to one format
// first. Only the bitmaps are compared; the size in points needs its own check.
bool samePixels(const Image& a, const Image& b) {
    return a.bitmap().convertToFormat(Image::kFormat) == b.bitmap().convertToFormat(Image::kFormat);
}

std::vector<std::string> filesNamed(const std::string& folder, const std::string& part) {
    std::vector<std::string> found;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, so an empty result means either no match or no readable folder.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(part) != std::string::npos) found.push_back(entry.path());
    return found;
}

}  // namespace

TEST(ImageTiling, SplitAndRebuild) {
    const ImageRef picture = gradientImage(100, 60);
    // The counts are rows first, then columns: 100 / 4 by 60 / 3 gives tiles of 25 × 20 with
    // nothing left over, which the exact round trip below depends on.
    const std::vector<ImageRef> tiles = U().splitImagesIntoSubImagesWithImage(picture, 3, 4);
    ASSERT_EQ(tiles.size(), 12u);
    for (const ImageRef& t : tiles) EXPECT_EQ(t->size(), Size(25, 20));
    // The first tile is the bottom-left corner: rows 40..59 from the top.
    EXPECT_EQ(pixelAt(*tiles[0], 0, 19), (Rgba{0, 118, 77, 255}));
    // Tiles run left to right, starting with the bottom row. Column 3 starts at x = 75, hence red
    // 150, and the tile's top line is picture row 40, hence green 80.
    EXPECT_EQ(pixelAt(*tiles[3], 0, 0), (Rgba{150, 80, 77, 255}));  // last of the bottom row
    const ImageRef rebuilt = U().constructImageWithPatchArray(tiles, 3, 4);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->size(), Size(100, 60));
    EXPECT_TRUE(samePixels(*rebuilt, *picture));

    // The remainder is dropped: 101 × 61 in 2 × 2 gives 50 × 30 tiles.
    const std::vector<ImageRef> odd = U().splitImagesIntoSubImagesWithImage(gradientImage(101, 61), 2, 2);
    ASSERT_EQ(odd.size(), 4u);
    EXPECT_EQ(odd[3]->size(), Size(50, 30));
    // Tile 3 is the upper right one. Its column 49 is picture column 50 + 49 = 99, red 198. Green
    // 2 means picture row 1: rows are counted from the bottom, so the odd row is lost at the top
    // and the odd column at the right.
    EXPECT_EQ(pixelAt(*odd[3], 49, 0), (Rgba{198, 2, 77, 255}));
}

TEST(ImageTiling, RefusedCountsAndLists) {
    const ImageRef picture = gradientImage(10, 10);
    struct Split {
        uint64_t rows, columns;
    } splits[] = {{0, 3}, {3, 0}, {0, 0}, {11, 1}, {1, 11}};
    // A zero count is refused, and so is a count above the 10 pixels of that side, where 10 / 11
    // would leave a tile of no height or width.
    for (const Split& s : splits)
        EXPECT_TRUE(U().splitImagesIntoSubImagesWithImage(picture, s.rows, s.columns).empty())
            << s.rows << " x " << s.columns;
    EXPECT_TRUE(U().splitImagesIntoSubImagesWithImage(nullptr, 2, 2).empty());

    const std::vector<ImageRef> three(3, picture);
    // The length is right for 2 × 2, so only the null entry can cause the refusal.
    std::vector<ImageRef> withHole(4, picture);
    withHole[1] = nullptr;
    struct Mosaic {
        const std::vector<ImageRef>* list;
        // Signed, so that negative counts can be tried. The INT64_MAX pair has a product that does
        // not fit in 64 bits, so the counts cannot simply be multiplied and compared with the
        // list's length.
        int64_t rows, columns;
    } mosaics[] = {{&three, 2, 2}, {&three, 0, 3}, {&three, 3, -1}, {&withHole, 2, 2},
                   {&three, INT64_MAX, INT64_MAX}};
    for (const Mosaic& m : mosaics)
        EXPECT_FALSE(U().constructImageWithPatchArray(*m.list, m.rows, m.columns)) << m.rows << " x " << m.columns;
    EXPECT_FALSE(U().constructImageWithPatchArray({}, 1, 1));
    // Patches of other sizes are scaled into the last one's tile.
    const ImageRef mixed = U().constructImageWithPatchArray({gradientImage(30, 30), gradientImage(10, 5)}, 1, 2);
    ASSERT_TRUE(mixed);
    // The last patch is 10 × 5, so two columns and one row make 20 × 5; tiles sized by the first
    // patch would give 60 × 30.
    EXPECT_EQ(mixed->size(), Size(20, 5));
}

TEST(ImageTiling, MirroredBorder) {
    const ImageRef picture = gradientImage(100, 50);
    const ImageRef bordered = U().addBorderToImage(picture, 10);
    ASSERT_TRUE(bordered);
    EXPECT_EQ(bordered->size(), Size(120, 70));
    // The strip left of the picture mirrors its leftmost 10 points.
    for (int x = 0; x < 10; ++x) expectNear(pixelAt(*bordered, x, 30), {2 * (9 - x), 40, 77, 255}, "column " + std::to_string(x));
    EXPECT_EQ(pixelAt(*bordered, 10, 30), (Rgba{0, 40, 77, 255}));
    // The right strip starts at x = 110, so 115 is 5 into it and shows column 99 − 5 = 94, red
    // 188. Row 30 lies 20 below the picture's top edge, hence green 40.
    expectNear(pixelAt(*bordered, 115, 30), {188, 40, 77, 255});  // column 94, mirrored
    expectNear(pixelAt(*bordered, 50, 2), {80, 14, 77, 255});     // mirror of the top rows
    // The strips mirror the four sides only, so the 10 × 10 corners stay clear.
    for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {0, 69}, {119, 69}, {5, 5}})
        EXPECT_EQ(pixelAt(*bordered, x, y).a, 0) << x << "," << y;

    const ImageRef plain = U().addBorderToImage(picture, 0);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(samePixels(*plain, *picture));
    const ImageRef noPixels = std::make_shared<Image>();
    // This compares pointers: an image without pixels comes back as the same object, not as null
    // or a copy.
    EXPECT_EQ(U().addBorderToImage(noPixels, 5), noPixels);
    // The border may be at most the shorter side, 50 here, because a strip cannot mirror more rows
    // than the picture has. From 26 on, the top and bottom strips draw on shared rows.
    for (int b : {-1, 51, 1000}) EXPECT_FALSE(U().addBorderToImage(picture, b)) << b;
    for (int b : {25, 26, 50}) EXPECT_TRUE(U().addBorderToImage(picture, b)) << b;
}

TEST(ImageTiling, MirroredBorderWiderThanHalfThePicture) {
    // A border of 4 on 12 × 6 points: the top and bottom strips (4 of the 6
    // rows each) overlap in the picture, each a mirror of its own edge.
    const ImageRef picture = gradientImage(12, 6);
    const ImageRef bordered = U().addBorderToImage(picture, 4);
    ASSERT_TRUE(bordered);
    EXPECT_EQ(bordered->size(), Size(20, 14));
    // The picture sits at (4, 4), so x = 9 is its column 5 (red 10) and y = 6 its row 2 (green 4).
    // The bottom strip starts at 4 + 6 = 10 and the right one at 4 + 12 = 16.
    for (int k = 0; k < 4; ++k) {
        const std::string at = std::to_string(k);
        expectNear(pixelAt(*bordered, 9, k), {10, 2 * (3 - k), 77, 255}, "top row " + at);           // picture row 3 − k
        expectNear(pixelAt(*bordered, 9, 10 + k), {10, 2 * (5 - k), 77, 255}, "bottom row " + at);   // row 5 − k
        expectNear(pixelAt(*bordered, k, 6), {2 * (3 - k), 4, 77, 255}, "left column " + at);        // column 3 − k
        expectNear(pixelAt(*bordered, 16 + k, 6), {2 * (11 - k), 4, 77, 255}, "right column " + at); // column 11 − k
    }
    EXPECT_EQ(pixelAt(*bordered, 3, 3).a, 0);  // a corner
    // The widest border is the shorter side: the top strip is the whole picture upside down.
    const ImageRef widest = U().addBorderToImage(picture, 6);
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->size(), Size(24, 18));
    for (int k = 0; k < 6; ++k) expectNear(pixelAt(*widest, 6, k), {0, 2 * (5 - k), 77, 255}, "row " + std::to_string(k));
    EXPECT_FALSE(U().addBorderToImage(picture, 7));
}

TEST(ImageTiling, Mirrors) {
    const ImageRef picture = gradientImage(4, 3);
    const ImageRef vertical = NSImageFlippedImage::flipImageVertically(picture);
    const ImageRef horizontal = NSImageFlippedImage::flipImageHorizontally(picture);
    expectNear(pixelAt(*vertical, 1, 0), pixelAt(*picture, 1, 2));
    expectNear(pixelAt(*horizontal, 0, 1), pixelAt(*picture, 3, 1));
    EXPECT_EQ(NSImageFlippedImage::flipImageVertically(nullptr), nullptr);
}

TEST(ImageTiling, PixelBuffers) {
    // Three bytes a pixel, red, green, blue, despite the method's name; the alpha of 255 expected
    // below is not in the buffer.
    const unsigned char bytes[] = {255, 0, 0, 0, 0, 255};
    const ImageRef two = U().convertBitmapRGBA8ToNSImage(bytes, 2, 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), Size(2, 1));
    EXPECT_EQ(pixelAt(*two, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*two, 1, 0), (Rgba{0, 0, 255, 255}));
    struct Refused {
        // A span only points at the bytes, so the array has to outlive the table. Its length lets
        // the method refuse short buffers: 2 × 1 needs 6 bytes, and the last entry offers 5.
        std::span<const unsigned char> buffer;
        int w, h;
    } refused[] = {{bytes, -2, 1}, {bytes, 2, 0}, {bytes, 3, 1}, {{}, 1, 1}, {bytes, 70000, 1},
                   {std::span<const unsigned char>(bytes, 5), 2, 1}};
    for (const Refused& r : refused) EXPECT_FALSE(U().convertBitmapRGBA8ToNSImage(r.buffer, r.w, r.h)) << r.w;

    const std::vector<uint32_t> words = U().NSImageToIntByteArray(two);
    ASSERT_EQ(words.size(), 2u);
    // Each word is one pixel. Reading it as bytes checks the order in memory, red, green, blue,
    // alpha, whatever the machine's byte order.
    const unsigned char* first = reinterpret_cast<const unsigned char*>(words.data());
    EXPECT_EQ((Rgba{first[0], first[1], first[2], first[3]}), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(U().NSImageToIntByteArray(nullptr).empty());
}

TEST(ImageTiling, AlphaRemovalDrawingAndCrops) {
    const ImageRef half = Image::make(Size(4, 4), Color(1, 0, 0, 0.5));
    const ImageRef opaque = U().removeAlphaChannelFromImage(half, Size(4, 4));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(pixelAt(*opaque, 1, 1), (Rgba{128, 0, 0, 255}));  // over black
    EXPECT_FALSE(U().removeAlphaChannelFromImage(nullptr, Size(4, 4)));

    const ImageRef base = Image::make(Size(10, 10), Color(0, 0, 1));
    const ImageRef dot = Image::make(Size(2, 2), Color(0, 1, 0));
    const ImageRef drawn = U().getImageByDrawingOnImage(base, Rect(5, 0, 10, 10), dot, Rect(0, 0, 2, 2));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(pixelAt(*drawn, 2, 5).a, 0);                       // the base moved right by 5
    EXPECT_EQ(pixelAt(*drawn, 7, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*drawn, 0, 9), (Rgba{0, 255, 0, 255}));    // the overlay at the lower left

    const ImageRef picture = gradientImage(20, 20);
    // An empty or negative crop hands back the same picture object, where other refused calls in
    // these tests return null.
    EXPECT_EQ(U().cropImage_cropRect(picture, Rect(10, 10, 0, 5)), picture);
    EXPECT_EQ(U().cropImage_cropRect(picture, Rect(10, 10, 5, -1)), picture);
    const ImageRef crop = U().cropImage_cropRect(picture, Rect(2, 3, 5, 4));
    EXPECT_EQ(crop->size(), Size(5, 4));
    EXPECT_EQ(pixelAt(*crop, 0, 3), (Rgba{4, 32, 77, 255}));
    // Copied, not blended: clear pixels stay clear.
    EXPECT_EQ(pixelAt(*U().cropImage_cropRect(Image::make(Size(4, 4)), Rect(0, 0, 2, 2)), 0, 0).a, 0);
}

TEST(ImageTiling, TurnInsideTheFrame) {
    QImage px(200, 100, Image::kFormat);
    px.fill(QColor(0, 0, 255));
    const ImageRef picture = Image::fromQImage(px);
    // Turned, the picture would be 100 × 200, so it is halved to fit the height of 100. That
    // leaves 50 columns, from 75 to 124, and the probes at 73, 76 and 126 sit close to these
    // edges.
    const ImageRef turned = U().rotateImagedByDegrees(90, picture);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), Size(200, 100));
    // 50 × 100 in the middle, clear bands left and right.
    EXPECT_EQ(pixelAt(*turned, 100, 50), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*turned, 76, 50).a, 255);
    EXPECT_EQ(pixelAt(*turned, 73, 50).a, 0);
    EXPECT_EQ(pixelAt(*turned, 126, 50).a, 0);
    EXPECT_EQ(pixelAt(*turned, 20, 50).a, 0);
    EXPECT_EQ(U().rotateImagedByDegrees(0, picture), picture);
    // The bitmap has pixels but the size in points has no width; such an image is returned as it
    // is.
    const ImageRef empty = Image::fromQImage(px, Size(0, 10));
    EXPECT_EQ(U().rotateImagedByDegrees(30, empty), empty);
}

// A positive angle turns the picture clockwise as it is seen: its left half
// (red) comes to the top, its right half (blue) to the bottom.
TEST(ImageTiling, TurnInsideTheFrameIsClockwise) {
    QImage px(200, 100, Image::kFormat);
    px.fill(QColor(0, 0, 255));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) px.setPixelColor(x, y, QColor(255, 0, 0));
    const ImageRef turned = U().rotateImagedByDegrees(90, Image::fromQImage(px));
    ASSERT_TRUE(turned);
    // The long side now runs from top to bottom, shrunk to 100, so the colours meet at y = 50 and
    // the probes at 20 and 80 are well clear of the seam.
    EXPECT_EQ(pixelAt(*turned, 100, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*turned, 100, 80), (Rgba{0, 0, 255, 255}));
    // A quarter turn back brings the left half to the bottom.
    const ImageRef back = U().rotateImagedByDegrees(-90, Image::fromQImage(px));
    ASSERT_TRUE(back);
    EXPECT_EQ(pixelAt(*back, 100, 20), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*back, 100, 80), (Rgba{255, 0, 0, 255}));
}

TEST(ImageTiling, JpegReencoding) {
    const ImageRef picture = gradientImage(16, 8);
    for (float f : {0.0f, 0.7f, 1.0f, 5.0f}) {
        const ImageRef jpeg = U().compressImage(picture, f);
        ASSERT_TRUE(jpeg) << f;
        EXPECT_EQ(jpeg->size(), Size(16, 8));
        // Blue is 77 in the whole picture, so any difference comes from the JPEG loss, which may
        // be larger at low quality. A factor above 1 must still give an image.
        EXPECT_NEAR(pixelAt(*jpeg, 8, 4).b, 77, f >= 0.7f ? 6 : 40) << f;
    }
    EXPECT_FALSE(U().compressImage(nullptr, 0.5f));
}

TEST(ImageTiling, FormatReencodingUsesItsOwnTemporaryFile) {
    const std::string folder = platform::temporaryDirectory();
    // The name ends in .jpg but the bytes are PNG, so the conversion only works if the source is
    // read by its content.
    const std::string source = testing_support::writeTempFile(
        "a.jpg", testing_support::imageFileBytes(gradientImage(12, 6)->bitmap(), "png"));
    for (int64_t index : {4, 0, 1}) {
        const ImageRef converted = U().getConvertedImageFromImageAtFilePath(source, index);
        ASSERT_TRUE(converted) << index;
        EXPECT_EQ(converted->size(), Size(12, 6)) << index;
        // Column 5 has red 10. Index 0 may drift as a lossy encoding does; for the others a
        // tolerance of 0 demands the exact value.
        EXPECT_NEAR(pixelAt(*converted, 5, 2).r, 10, index == 0 ? 8 : 0) << index;
        EXPECT_TRUE(filesNamed(folder, "InputImage").empty()) << index;
    }
    for (int64_t index : {-1, 6, 99}) EXPECT_FALSE(U().getConvertedImageFromImageAtFilePath(source, index)) << index;
    EXPECT_FALSE(U().getConvertedImageFromImageAtFilePath(folder + "/missing.png", 4));
    // Refused indexes and a missing source must leave no working file behind either.
    EXPECT_TRUE(filesNamed(folder, "InputImage").empty());
    std::filesystem::remove(source);
}

TEST(ImageTiling, ViewSnapshot) {
    ui::View view(Rect(0, 0, 30, 20));
    view.setBackgroundColor(Color(0, 1, 0));
    // The view is in no window and has only a background colour, so the snapshot must include that
    // background. The test keeps ownership of the view.
    const ImageRef shot = U().screenShotOfImageView(&view);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), Size(30, 20));
    EXPECT_EQ(pixelAt(*shot, 15, 10), (Rgba{0, 255, 0, 255}));
    EXPECT_FALSE(U().screenShotOfImageView(nullptr));
}
