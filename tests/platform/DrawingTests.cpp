// Where y-up drawing lands in bitmaps: a 3×2 image and one marked pixel;
// then drop shadows, measured on the halo of a square.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/graphics/GraphicsContext.h"
#include "tests/support/CaseNames.h"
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

// Drop shadows: a white square on white under a black shadow leaves only
// the halo, so the darkness outside the square is the shadow alone.
namespace {

using testing_support::PrintTo;

// 1 − red at a point (y up), sampled at the pixel's centre.
double darkness(const Image& img, double x, double y) { return 1 - img.colorAt(Point(x, y)).red; }

// The tail of a Gaussian of the blur model (σ = radius / 2) at distance d
// outside a straight edge.
double edgeTail(double d, double radius) { return 0.5 * std::erfc(d / (radius / 2) / std::sqrt(2.0)); }

ImageRef shadowedSquare(Size canvas, const Rect& square, Size offset, double radius,
                        const std::function<void(GraphicsContext&)>& before = {}) {
    ImageRef img = Image::make(canvas, Color::white());
    GraphicsContext ctx(*img);
    if (before) before(ctx);
    ctx.setShadow(offset, radius, Color::black());
    ctx.setFillColor(Color::white());
    ctx.fillRect(square);
    return img;
}

}  // namespace

TEST(Shadow, HaloFollowsTheBlurModelOutsideAnEdge) {
    ImageRef img = shadowedSquare(Size(200, 200), Rect(50, 50, 100, 100), SizeZero, 20);
    // Pixel centres at d points outside the left, right, bottom and top edges.
    for (double d : {0.5, 5.5, 10.5, 20.5}) {
        const double expected = edgeTail(d, 20);
        EXPECT_NEAR(darkness(*img, 50 - d, 100), expected, 0.03) << "left, d=" << d;
        EXPECT_NEAR(darkness(*img, 150 + d, 100), expected, 0.03) << "right, d=" << d;
        EXPECT_NEAR(darkness(*img, 100, 50 - d), expected, 0.03) << "bottom, d=" << d;
        EXPECT_NEAR(darkness(*img, 100, 150 + d), expected, 0.03) << "top, d=" << d;
    }
    EXPECT_NEAR(darkness(*img, 49.5, 100), 0.5, 0.06);  // about half at the edge
    EXPECT_LT(darkness(*img, 30, 100), 0.05);           // faded within 20 points
    EXPECT_EQ(darkness(*img, 100, 100), 0);              // the fill covers its own shadow
    EXPECT_EQ(darkness(*img, 2, 2), 0);                  // far corner untouched
}

TEST(Shadow, ZeroRadiusCastsAHardCopyMovedByTheOffsetUpward) {
    ImageRef img = shadowedSquare(Size(100, 100), Rect(20, 20, 20, 20), Size(30, 40), 0);
    EXPECT_EQ(darkness(*img, 55, 65), 1);     // inside the copy at (50, 60)
    EXPECT_EQ(darkness(*img, 50.5, 60.5), 1); // its lower-left pixel
    EXPECT_EQ(darkness(*img, 49.5, 65), 0);   // hard edges
    EXPECT_EQ(darkness(*img, 55, 80.5), 0);
    EXPECT_EQ(darkness(*img, 30, 30), 0);     // the square itself is white
    // In the bitmap, y up means the copy sits in the upper rows.
    EXPECT_EQ(pixelAt(*img, 55, 100 - 65), (Rgba{0, 0, 0, 255}));
}

TEST(Shadow, OffsetMovesTheBlurredHalo) {
    ImageRef img = shadowedSquare(Size(240, 240), Rect(60, 60, 100, 100), Size(20, -10), 20);
    // The halo is centred on the square moved right by 20 and down by 10.
    for (double d : {0.5, 5.5, 10.5}) {
        EXPECT_NEAR(darkness(*img, 180 + d, 100), edgeTail(d, 20), 0.03) << d;  // right edge now at 180
        EXPECT_NEAR(darkness(*img, 100, 50 - d), edgeTail(d, 20), 0.03) << d;  // bottom edge now at 50
    }
    EXPECT_NEAR(darkness(*img, 170, 100), 1 - edgeTail(10, 20), 0.03);  // 10 inside the moved edge
    EXPECT_NEAR(darkness(*img, 100, 165), edgeTail(15, 20), 0.03);      // top edge now at 150
}

TEST(Shadow, EndsWithRestoreGStateAndClearShadow) {
    ImageRef img = Image::make(Size(100, 100), Color::white());
    GraphicsContext ctx(*img);
    ctx.setFillColor(Color::white());
    ctx.saveGState();
    ctx.setShadow(SizeZero, 10, Color::black());
    ctx.restoreGState();
    ctx.fillRect(Rect(20, 20, 20, 20));
    ctx.setShadow(SizeZero, 10, Color::black());
    ctx.clearShadow();
    ctx.fillRect(Rect(60, 60, 20, 20));
    for (auto [x, y] : {std::pair{18.5, 30.0}, {58.5, 70.0}}) EXPECT_EQ(darkness(*img, x, y), 0) << x;

    // A saved state keeps the shadow that was in force.
    ctx.setShadow(SizeZero, 0, Color::black());
    ctx.saveGState();
    ctx.setFillColor(Color(1, 0, 0));
    ctx.restoreGState();
    ctx.fillRect(Rect(5, 90, 5, 5));
    EXPECT_EQ(darkness(*img, 7, 92), 0);  // white fill over its hard black shadow
}

TEST(Shadow, ClippedByTheClip) {
    ImageRef img = shadowedSquare(Size(200, 200), Rect(50, 50, 100, 100), SizeZero, 20,
                                  [](GraphicsContext& ctx) { ctx.clipToRect(Rect(0, 0, 100, 200)); });
    EXPECT_NEAR(darkness(*img, 49.5, 100), 0.5, 0.06);  // inside the clip: the halo
    EXPECT_NEAR(darkness(*img, 75, 45), edgeTail(5, 20), 0.04);
    for (auto [x, y] : {std::pair{100.5, 100.0}, {125.0, 45.0}, {150.5, 100.0}})
        EXPECT_EQ(darkness(*img, x, y), 0) << x << "," << y;  // outside it: nothing
}

TEST(Shadow, AtTheImageEdgeMatchesTheSameShapeInALargerImage) {
    // The same square, partly outside a small image and wholly inside a big
    // one: the small image must show exactly the big one's corner.
    ImageRef small = shadowedSquare(Size(120, 90), Rect(-40, -30, 100, 80), SizeZero, 20);
    ImageRef big = shadowedSquare(Size(300, 300), Rect(60, 70, 100, 80), SizeZero, 20);
    int worst = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            worst = std::max(worst, std::abs(pixelAt(*small, x, y).r - pixelAt(*big, x + 100, y + 110).r));
    EXPECT_LE(worst, 2);
    EXPECT_NEAR(darkness(*small, 60.5, 20), 0.5, 0.06);  // right edge of the square
    EXPECT_EQ(darkness(*small, 10, 10), 0);
}

namespace {

struct ShadowCase {
    const char* name;
    std::function<void(GraphicsContext&)> draw;  // draws white over x 50..150 at y = 100, nothing left of it
};

const Rect kSquare(50, 50, 100, 100);

}  // namespace

class ShadowOfEveryDrawing : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(ShadowOfEveryDrawing, CastsTheHaloOfItsCoverage) {
    ImageRef img = Image::make(Size(200, 200), Color::white());
    GraphicsContext ctx(*img);
    ctx.setShadow(SizeZero, 20, Color::black());
    GetParam().draw(ctx);
    EXPECT_NEAR(darkness(*img, 49.5, 100), 0.5, 0.06);
    EXPECT_NEAR(darkness(*img, 44.5, 100), edgeTail(5.5, 20), 0.03);
    EXPECT_LT(darkness(*img, 30, 100), 0.05);
    EXPECT_LT(darkness(*img, 100, 100), 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ShadowOfEveryDrawing,
    ::testing::Values(
        ShadowCase{"FillPath",
                   [](GraphicsContext& ctx) {
                       ctx.setFillColor(Color::white());
                       ctx.fillPath(BezierPath::rect(kSquare));
                   }},
        ShadowCase{"StrokePath",
                   [](GraphicsContext& ctx) {
                       ctx.setStrokeColor(Color::white());
                       ctx.setLineWidth(50);
                       ctx.strokeRect(kSquare.insetBy(25, 25));
                   }},
        ShadowCase{"TransformedFill",
                   [](GraphicsContext& ctx) {
                       ctx.translate(50, 50);
                       ctx.scale(2, 2);
                       ctx.setFillColor(Color::white());
                       ctx.fillRect(Rect(0, 0, 50, 50));
                   }},
        // A gradient's coverage is the span it paints (a band here, a disc
        // below); one filling a clip casts its halo only inside the clip.
        ShadowCase{"LinearGradient",
                   [](GraphicsContext& ctx) {
                       ctx.drawLinearGradient(Gradient::evenlySpaced({Color::white(), Color::white()}),
                                              Point(50, 0), Point(150, 0));
                   }},
        ShadowCase{"RadialGradient",
                   [](GraphicsContext& ctx) {
                       ctx.drawRadialGradient(Gradient::evenlySpaced({Color::white(), Color::white()}),
                                              Point(150, 100), 0, Point(150, 100), 100);
                   }},
        ShadowCase{"Image",
                   [](GraphicsContext& ctx) { ctx.drawImage(*Image::make(Size(4, 4), Color::white()), kSquare); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shadow, ColourAlphaAndDrawingAlphaScaleTheHalo) {
    ImageRef faint = Image::make(Size(200, 200), Color::white());
    {
        GraphicsContext ctx(*faint);
        ctx.setShadow(SizeZero, 0, Color::black(0.5));
        ctx.setFillColor(Color::white(0.5));
        ctx.fillRect(Rect(20, 20, 40, 40));
    }
    // The hard shadow is a quarter black; the half-white fill lies over it.
    ImageRef reference = Image::make(Size(1, 1), Color::white());
    {
        GraphicsContext ctx(*reference);
        ctx.setFillColor(Color::black(0.25));
        ctx.fillRect(Rect(0, 0, 1, 1));
        ctx.setFillColor(Color::white(0.5));
        ctx.fillRect(Rect(0, 0, 1, 1));
    }
    EXPECT_NEAR(pixelAt(*faint, 40, 160).r, pixelAt(*reference, 0, 0).r, 2);
}

TEST(Shadow, PointsNotPixelsOnADenseBitmap) {
    ImageRef dense = Image::fromQImage(QImage(400, 400, Image::kFormat), Size(200, 200));
    dense->bitmap().fill(Qt::white);
    GraphicsContext ctx(*dense);
    ctx.setShadow(Size(0, 0), 20, Color::black());
    ctx.setFillColor(Color::white());
    ctx.fillRect(Rect(50, 50, 100, 100));
    EXPECT_NEAR(darkness(*dense, 40, 100), edgeTail(10, 20), 0.03);  // 10 points = 20 pixels out
    EXPECT_NEAR(darkness(*dense, 49.8, 100), 0.5, 0.06);
}

TEST(Shadow, UnusableNumbersAreHarmless) {
    const double nan = std::nan(""), inf = INFINITY;
    for (auto [offset, radius] : {std::pair{Size(nan, 0), 10.0}, {Size(0, inf), 10.0}, {Size(0, 0), nan},
                                  {Size(0, 0), -5.0}, {Size(0, 0), inf}, {Size(0, 0), 1e12}, {Size(1e12, -1e12), 20.0}}) {
        ImageRef img = Image::make(Size(60, 60), Color::white());
        GraphicsContext ctx(*img);
        ctx.setShadow(offset, radius, Color::black());
        ctx.setFillColor(Color(1, 0, 0));
        ctx.fillRect(Rect(20, 20, 20, 20));
        EXPECT_EQ(img->colorAt(Point(30, 30)), Color(1, 0, 0)) << offset.width << " " << radius;
    }
}
