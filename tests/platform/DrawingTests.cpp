// Where y-up drawing lands in bitmaps: a 3×2 image and one marked pixel.

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kClear{0, 0, 0, 0};
const Rgba kWhite{255, 255, 255, 255};

// 3×2 white image whose top-right point (2, 1) in y-up terms is red.
ImageRef markedImage() {
    ImageRef img = Image::make(Size(3, 2), Color::white());
    GraphicsContext ctx(*img);
    ctx.setFillColor(Color(1, 0, 0));
    ctx.fillRect(Rect(2, 1, 1, 1));
    return img;
}

// Bitmap position (column, row from top) of the one red pixel; (-1,-1) if none.
std::pair<int, int> redAt(const Image& img) {
    std::pair<int, int> found{-1, -1};
    for (int y = 0; y < img.pixelsHigh(); ++y)
        for (int x = 0; x < img.pixelsWide(); ++x)
            if (pixelAt(img, x, y) == kRed) found = {x, y};
    return found;
}

}  // namespace

TEST(Image, MakeAndValidity) {
    ImageRef img = Image::make(Size(3, 2));
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->isValid());
    EXPECT_EQ(img->pixelsWide(), 3);
    EXPECT_EQ(pixelAt(*img, 0, 0), kClear);
    EXPECT_FALSE(Image::make(Size(0, 5)));
    EXPECT_FALSE(Image::make(Size(-1, 5)));
    EXPECT_FALSE(Image::make(Size(70000, 2)));
    EXPECT_FALSE(Image().isValid());
    // A fractional size rounds to whole pixels, never to zero.
    EXPECT_EQ(Image::make(Size(0.3, 2.6))->pixelsWide(), 1);
    EXPECT_EQ(Image::make(Size(0.3, 2.6))->pixelsHigh(), 3);
}

TEST(Image, CopyIsDeepAndSizeIsSeparateFromPixels) {
    ImageRef img = markedImage();
    ImageRef dup = img->copy();
    img->setSize(Size(30, 20));
    EXPECT_EQ(dup->size(), Size(3, 2));
    EXPECT_EQ(img->pixelsWide(), 3);  // points changed, pixels did not
    GraphicsContext(*dup).clearRect(Rect(0, 0, 3, 2));
    EXPECT_EQ(redAt(*img), std::make_pair(2, 0));
}

TEST(Drawing, YUpRectanglesLandFromTheBottom) {
    ImageRef img = markedImage();
    EXPECT_EQ(redAt(*img), std::make_pair(2, 0));  // y-up top row is bitmap row 0
    EXPECT_EQ(img->colorAt(Point(2.5, 1.5)), Color(1, 0, 0));
    EXPECT_EQ(img->colorAt(Point(2.5, 0.5)), Color(1, 1, 1));
}

TEST(Drawing, FlippedContextPutsOriginTopLeft) {
    ImageRef img = Image::make(Size(3, 2), Color::white());
    GraphicsContext ctx(*img, /*flipped=*/true);
    ctx.setFillColor(Color(1, 0, 0));
    ctx.fillRect(Rect(2, 1, 1, 1));
    EXPECT_EQ(redAt(*img), std::make_pair(2, 1));
}

TEST(Drawing, ImagesDrawUprightInBothOrientations) {
    ImageRef src = markedImage();
    for (bool flipped : {false, true}) {
        ImageRef dst = Image::make(Size(3, 2));
        GraphicsContext ctx(*dst, flipped);
        ctx.drawImage(*src, Rect(0, 0, 3, 2));
        EXPECT_EQ(redAt(*dst), std::make_pair(2, 0)) << "flipped=" << flipped;
    }
}

TEST(Drawing, SourceRectangleCropsInImagePoints) {
    ImageRef src = markedImage();
    ImageRef dst = Image::make(Size(1, 1));
    GraphicsContext(*dst).drawImage(*src, Rect(0, 0, 1, 1), Rect(2, 1, 1, 1), CompositeOperation::Copy);
    EXPECT_EQ(pixelAt(*dst, 0, 0), kRed);

    // A source rectangle reaching outside the image draws only the inside part.
    ImageRef wide = Image::make(Size(3, 2));
    GraphicsContext(*wide).drawImage(*src, Rect(0, 0, 3, 2), Rect(1, 0, 3, 2), CompositeOperation::Copy);
    EXPECT_EQ(redAt(*wide), std::make_pair(1, 0));
    EXPECT_EQ(pixelAt(*wide, 2, 0), kClear);
}

TEST(Drawing, FlipTransformsMirror) {
    ImageRef src = markedImage();
    ImageRef v = Image::makeByDrawing(Size(3, 2), [&](GraphicsContext& ctx) {
        ctx.concat(AffineTransform(1, 0, 0, -1, 0, 2));
        ctx.drawImage(*src, Rect(0, 0, 3, 2), {}, CompositeOperation::Copy);
    });
    EXPECT_EQ(redAt(*v), std::make_pair(2, 1));
    ImageRef h = Image::makeByDrawing(Size(3, 2), [&](GraphicsContext& ctx) {
        ctx.concat(AffineTransform(-1, 0, 0, 1, 3, 0));
        ctx.drawImage(*src, Rect(0, 0, 3, 2), {}, CompositeOperation::Copy);
    });
    EXPECT_EQ(redAt(*h), std::make_pair(0, 0));
}

TEST(Drawing, QuarterTurnOntoTurnedCanvas) {
    ImageRef src = markedImage();
    // Clockwise by 90 degrees about the centre of a 2×3 canvas.
    ImageRef out = Image::makeByDrawing(Size(2, 3), [&](GraphicsContext& ctx) {
        ctx.translate(1, 1.5);
        ctx.rotate(degreesToRadians(-90));
        ctx.translate(-1, -1.5);
        ctx.drawImage(*src, Rect(-0.5, 0.5, 3, 2));
    });
    // The top-right corner turns to the bottom-right.
    EXPECT_EQ(redAt(*out), std::make_pair(1, 2));
}

TEST(Drawing, BitmapWithMorePixelsThanPoints) {
    ImageRef retina = Image::fromQImage(QImage(6, 4, Image::kFormat), Size(3, 2));
    retina->bitmap().fill(Qt::white);
    GraphicsContext ctx(*retina);
    ctx.setFillColor(Color(1, 0, 0));
    ctx.fillRect(Rect(2, 1, 1, 1));
    for (auto [x, y] : {std::pair{4, 0}, {5, 0}, {4, 1}, {5, 1}}) EXPECT_EQ(pixelAt(*retina, x, y), kRed);
    EXPECT_EQ(pixelAt(*retina, 3, 0), kWhite);
    EXPECT_EQ(pixelAt(*retina, 4, 2), kWhite);
}

TEST(Drawing, CopyReplacesAndSourceOverBlends) {
    ImageRef half = Image::make(Size(1, 1), Color(0, 0, 1, 0.5));
    ImageRef over = Image::make(Size(1, 1), Color::white());
    GraphicsContext(*over).drawImage(*half, Rect(0, 0, 1, 1), {}, CompositeOperation::SourceOver);
    Rgba o = pixelAt(*over, 0, 0);
    EXPECT_NEAR(o.r, 128, 2);
    EXPECT_NEAR(o.b, 255, 1);
    EXPECT_EQ(o.a, 255);

    ImageRef copy = Image::make(Size(1, 1), Color::white());
    GraphicsContext(*copy).drawImage(*half, Rect(0, 0, 1, 1), {}, CompositeOperation::Copy);
    EXPECT_NEAR(pixelAt(*copy, 0, 0).a, 128, 1);

    // Copy with a fraction replaces with the faded source.
    ImageRef opaqueBlue = Image::make(Size(1, 1), Color(0, 0, 1));
    ImageRef faded = Image::make(Size(1, 1), Color::white());
    GraphicsContext(*faded).drawImage(*opaqueBlue, Rect(0, 0, 1, 1), {}, CompositeOperation::Copy, 0.25);
    Rgba f = pixelAt(*faded, 0, 0);
    EXPECT_NEAR(f.a, 64, 1);
    EXPECT_EQ(f.r, 0);
}

TEST(Drawing, OpaqueCallerMemoryCompositesOverBlack) {
    std::vector<unsigned char> rgbx(2 * 2 * 4, 0);
    {
        GraphicsContext ctx(rgbx.data(), 2, 2, 8, BitmapFormat::RGBX8888);
        ctx.setFillColor(Color(1, 1, 1, 0.5));
        ctx.fillRect(Rect(0, 0, 1, 1));
    }
    // Bottom-left point is the first byte of the last row.
    EXPECT_NEAR(rgbx[8], 128, 2);
    EXPECT_EQ(rgbx[0], 0);

    std::vector<unsigned char> gray(4 * 2, 0);
    {
        GraphicsContext ctx(gray.data(), 4, 2, 4, BitmapFormat::Gray8, /*flipped=*/true);
        ctx.setFillColor(Color::white());
        ctx.fillRect(Rect(3, 0, 1, 1));
    }
    EXPECT_EQ(gray[3], 255);
    EXPECT_EQ(gray[7], 0);
}

TEST(Drawing, SaveRestoreAndClip) {
    ImageRef img = Image::make(Size(3, 2), Color::white());
    GraphicsContext ctx(*img);
    ctx.saveGState();
    ctx.clipToRect(Rect(0, 0, 1, 2));
    ctx.translate(1, 0);  // moves the fill out of the clip
    ctx.setFillColor(Color(1, 0, 0));
    ctx.fillRect(Rect(0, 0, 1, 2));
    ctx.restoreGState();
    EXPECT_EQ(pixelAt(*img, 1, 0), kWhite);
    ctx.fillRect(Rect(0, 0, 1, 1));  // fill colour restored to black, no clip, no shift
    EXPECT_EQ(pixelAt(*img, 0, 1), (Rgba{0, 0, 0, 255}));
    ctx.restoreGState();  // unbalanced: harmless
}

TEST(Drawing, PathsOvalsAndArcs) {
    ImageRef img = Image::make(Size(20, 20));
    GraphicsContext ctx(*img);
    ctx.setFillColor(Color(1, 0, 0));
    ctx.fillEllipse(Rect(0, 0, 20, 20));
    EXPECT_EQ(pixelAt(*img, 10, 10), kRed);
    EXPECT_EQ(pixelAt(*img, 0, 0), kClear);

    // A counter-clockwise half disc from 0 to 180 degrees covers the upper half.
    BezierPath half;
    half.moveTo(Point(10, 10));
    half.appendArc(Point(10, 10), 8, 0, 180);
    half.closePath();
    EXPECT_TRUE(half.contains(Point(10, 15)));
    EXPECT_FALSE(half.contains(Point(10, 5)));
    Rect b = half.bounds();
    EXPECT_NEAR(b.maxY(), 18, 1e-6);
    EXPECT_NEAR(b.minY(), 10, 1e-6);
}

TEST(Drawing, LinearGradientStaysWithinItsEndsUnlessExtended) {
    ImageRef img = Image::make(Size(10, 1));
    GraphicsContext ctx(*img);
    Gradient g = Gradient::evenlySpaced({Color::black(), Color::white()});
    ctx.drawLinearGradient(g, Point(2, 0), Point(8, 0));
    EXPECT_EQ(pixelAt(*img, 0, 0).a, 0);
    EXPECT_EQ(pixelAt(*img, 9, 0).a, 0);
    EXPECT_LT(pixelAt(*img, 3, 0).r, pixelAt(*img, 6, 0).r);

    ctx.drawLinearGradient(g, Point(2, 0), Point(8, 0), {true, true});
    EXPECT_EQ(pixelAt(*img, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*img, 9, 0), kWhite);
}

TEST(Drawing, RadialGradientFromCentre) {
    ImageRef img = Image::make(Size(21, 21));
    GraphicsContext ctx(*img);
    Gradient g = Gradient::evenlySpaced({Color::black(), Color::white()});
    ctx.drawRadialGradient(g, Point(10.5, 10.5), 0, Point(10.5, 10.5), 10);
    EXPECT_LT(pixelAt(*img, 10, 10).r, 30);
    EXPECT_GT(pixelAt(*img, 10, 1).r, 200);
    EXPECT_EQ(pixelAt(*img, 0, 0).a, 0);  // outside the end circle
}

TEST(Drawing, InvalidTargetsAreNoOps) {
    Image empty;
    GraphicsContext ctx(empty);
    EXPECT_FALSE(ctx.isValid());
    ctx.fillRect(Rect(0, 0, 5, 5));
    ctx.drawImage(*markedImage(), Rect(0, 0, 3, 2));
    GraphicsContext mem(nullptr, 0, 0, 0, BitmapFormat::RGBA8888Premultiplied);
    EXPECT_FALSE(mem.isValid());
}
