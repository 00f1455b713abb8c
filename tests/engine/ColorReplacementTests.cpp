// Colour replacement through the colour cube, inversion, and the filter
// images the engine makes of platform images.

#include <gtest/gtest.h>

#include "engine/ImageProcessing.h"
#include "engine/NSImageBitmapRep.h"
#include "engine/Utils.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// One pixel per colour, left to right.
ImageRef strip(std::initializer_list<QColor> colours) {
    // The width comes from the number of colours and x moves on after each pixel, so colour i of
    // the list is read back as pixelAt(image, i, 0) in the tests below.
    QImage px(int(colours.size()), 1, Image::kFormat);
    int x = 0;
    for (const QColor& c : colours) px.setPixelColor(x++, 0, c);
    return Image::fromQImage(px);
}

}  // namespace

TEST(ReplaceColor, SwapsOnlyColoursWithinTheThreshold) {
    // The threshold is left to its default. (20, 10, 5) is off black by at most 20/255, about 0.08
    // in a channel, and has to count as black; the other colours have to stay as they are.
    ImageRef src = strip({QColor(0, 0, 0), QColor(20, 10, 5), QColor(200, 100, 50), QColor(255, 255, 255),
                          QColor(64, 128, 192)});
    ImageRef out = NSImageBitmapRep::replaceColor(src, Color::black(), Color::white());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), Size(5, 1));
    EXPECT_EQ(pixelAt(*out, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*out, 1, 0), (Rgba{255, 255, 255, 255}));
    // Colours away from the replaced corner come back exactly.
    EXPECT_EQ(pixelAt(*out, 2, 0), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(pixelAt(*out, 3, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*out, 4, 0), (Rgba{64, 128, 192, 255}));
}

TEST(ReplaceColor, TrimapGreysComeOutExact) {
    // Painted strokes become the trimap's 128 and 255; black stays 0.
    ImageRef strokes = strip({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 0)});
    // Two passes, each replacing one stroke colour, with the second working on the result of the
    // first. The new grey must not be taken for green: it differs from (0, 1, 0) by about a half
    // in every channel, and black differs from both stroke colours by a whole channel.
    ImageRef grey = NSImageBitmapRep::replaceColor(strokes, Color(1, 0, 0), Color::fromRGBA8(128, 128, 128));
    ASSERT_TRUE(grey);
    ImageRef trimap = NSImageBitmapRep::replaceColor(grey, Color(0, 1, 0), Color::white());
    ASSERT_TRUE(trimap);
    // The grey is written by the first pass and must then go through the second untouched, so an
    // error of one step in either pass shows here.
    EXPECT_EQ(pixelAt(*trimap, 0, 0), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(pixelAt(*trimap, 1, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*trimap, 2, 0), (Rgba{0, 0, 0, 255}));
}

TEST(ReplaceColor, ZeroThresholdReplacesNothingAndNoneGivesNone) {
    ImageRef src = strip({QColor(0, 0, 0), QColor(90, 45, 12)});
    // The first pixel is exactly the colour to replace, so an unchanged result shows that a
    // threshold of 0 rejects even a distance of 0.
    ImageRef out = NSImageBitmapRep::replaceColor(src, Color::black(), Color::white(), 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->bitmap(), src->bitmap());
    EXPECT_FALSE(NSImageBitmapRep::replaceColor(nullptr, Color::black(), Color::white()));
    // A default-made image has no picture in it and is treated like a null one: the result is
    // none.
    EXPECT_FALSE(NSImageBitmapRep::replaceColor(std::make_shared<Image>(), Color::black(), Color::white()));
}

TEST(InvertColoredImage, MatteBecomesFocusMask) {
    ImageRef matte = strip({QColor(255, 255, 255), QColor(128, 128, 128), QColor(0, 0, 0)});
    ImageRef mask = ImageProcessing::sharedInstance().invertColoredImage(matte);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), Size(3, 1));
    // Each colour channel becomes 255 − v, so 128 gives 127, while alpha stays 255. Inverting
    // alpha too would turn the opaque matte into a clear mask.
    EXPECT_EQ(pixelAt(*mask, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*mask, 1, 0), (Rgba{127, 127, 127, 255}));
    EXPECT_EQ(pixelAt(*mask, 2, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_FALSE(ImageProcessing::sharedInstance().invertColoredImage(nullptr));
}

TEST(FilterImages, ExtentIsThePointSize) {
    QImage px(40, 20, Image::kFormat);
    px.fill(Qt::red);
    ImageRef hiRes = Image::fromQImage(px, Size(20, 10));  // two pixels per point
    auto fi = Utils::getCIImageFromNSImage(hiRes);
    ASSERT_TRUE(fi);
    // The extent follows the 20 × 10 points and not the 40 × 20 pixels. ciImageFromNSImage differs
    // here: it keeps the pixel extent.
    EXPECT_EQ(fi->extent(), Rect(0, 0, 20, 10));
    ImageRef back = Utils::sharedUtils().getDrawedImage(fi, Size(20, 10), PointZero, Rect(0, 0, 20, 10));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), Size(20, 10));
    // The render has one pixel per point, so the doubled resolution of the source is gone after
    // the round trip.
    EXPECT_EQ(back->pixelsWide(), 20);
    EXPECT_EQ(pixelAt(*back, 10, 5), (Rgba{255, 0, 0, 255}));

    EXPECT_FALSE(Utils::getCIImageFromNSImage(nullptr));
    EXPECT_FALSE(Utils::getCIImageFromNSImage(std::make_shared<Image>()));
    EXPECT_FALSE(Utils::sharedUtils().getDrawedImage(nullptr, Size(1, 1), PointZero, Rect(0, 0, 1, 1)));
}

TEST(FilterImages, ClearingDropsEveryInputImage) {
    using namespace platform::filters;
    auto fi = Utils::getCIImageFromNSImage(testing_support::solidImage(2, 2, Color::white()));
    FilterRef blend = Filter::filterWithName("CIBlendWithMask");
    for (const char* key : {kCIInputImageKey, kCIInputBackgroundImageKey, kCIInputMaskImageKey}) blend->setValue(fi, key);
    // An output here proves that the inputs were really set; without it the checks after the
    // clearing could pass on a filter that never held an image.
    ASSERT_TRUE(blend->outputImage());
    Utils::sharedUtils().clearAllInPutParametersFromcurrentFilter(blend);
    for (const char* key : {kCIInputImageKey, kCIInputBackgroundImageKey, kCIInputMaskImageKey})
        EXPECT_FALSE(blend->imageForKey(key)) << key;
    // A null filter is accepted; the call only has to return.
    Utils::sharedUtils().clearAllInPutParametersFromcurrentFilter(nullptr);
}

// Into a larger image at a point: the source rectangle (the blue right
// half) lands at (5, 4), y up, at its own size; the rest stays clear.
TEST(FilterImages, DrawnAtAPointIntoAnotherSize) {
    QImage px(20, 10, Image::kFormat);
    px.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) px.setPixelColor(x, y, Qt::blue);
    auto fi = Utils::getCIImageFromNSImage(Image::fromQImage(px));
    ASSERT_TRUE(fi);
    // Utils and ImageProcessing each have a getDrawedImage, and both must place the picture alike,
    // so the same checks run on either result.
    for (const ImageRef& out :
         {Utils::sharedUtils().getDrawedImage(fi, Size(30, 20), Point(5, 4), Rect(10, 0, 10, 10)),
          ImageProcessing::sharedInstance().getDrawedImage(fi, Size(30, 20), Point(5, 4), Rect(10, 0, 10, 10))}) {
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), Size(30, 20));
        // Rows from the top: y 4..14 up is rows 6..15.
        EXPECT_EQ(pixelAt(*out, 5, 6), (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(pixelAt(*out, 14, 15), (Rgba{0, 0, 255, 255}));
        // These four points lie one pixel outside the left, right, top and bottom edges of the
        // drawn square. A shift by one, a larger size or any of the red half spilling in would
        // give one of them some alpha.
        EXPECT_EQ(pixelAt(*out, 4, 10).a, 0);
        EXPECT_EQ(pixelAt(*out, 15, 10).a, 0);
        EXPECT_EQ(pixelAt(*out, 10, 5).a, 0);
        EXPECT_EQ(pixelAt(*out, 10, 16).a, 0);
    }
}
