// The masks drawn from a tool geometry, read back on pixels. Points are y up
// (colorAt); a few checks read bitmap rows, row 0 being the top.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"
#include "tools/FocusMasks.h"

using namespace platform;
using namespace tools;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

using testing_support::PrintTo;
using MaskFn = ImageRef (*)(const ToolGeometry&);

const Color kBlack = Color::black(), kWhite = Color::white(), kClear = Color::clear(), kGreen(0, 1, 0);
Color grey(double w) { return Color::gray(w); }

// An expected colour at a point; a clear expectation compares alpha only.
struct Probe {
    double x, y;
    Color expected;
    double tolerance = 0.02;
};

struct MaskCase {
    const char* name;
    MaskFn draw;
    ToolGeometry geometry;
    std::vector<Probe> probes;
};

ImageRef fMaskOverHostPicture(const ToolGeometry& g) {
    // The host's picture: a red square at (150, 10) on clear.
    static const ImageRef picture = Image::makeByDrawing(Size(200, 100), [](GraphicsContext& ctx) {
        ctx.setFillColor(Color(1, 0, 0));
        ctx.fillRect(Rect(150, 10, 20, 20));
    });
    return FocusMasks::fMaskImageWithPainting(g, picture.get());
}
ImageRef fMaskAlone(const ToolGeometry& g) { return FocusMasks::fMaskImageWithPainting(g, nullptr); }

BezierPath line(Point from, Point to) {
    BezierPath p;
    p.moveTo(from);
    p.lineTo(to);
    return p;
}

// Horizontal bands over a 200-point-wide canvas, 10 points past both sides:
// the sharp band from y0 to y0 + 40, the feather band 3g beyond it.
ToolGeometry horizontalBand(double y0, double g, double height, int state = 3) {
    ToolGeometry t;
    t.size = Size(200, height);
    t.currentState = state;
    t.lineInner = Rect(-10, y0, 220, 40);
    t.lineOuter = Rect(-10, y0 - 3 * g, 220, 40 + 6 * g);
    return t;
}
ToolGeometry verticalBand(double x0, double g, double width) {
    ToolGeometry t;
    t.size = Size(width, 200);
    t.currentState = 4;
    t.lineInner = Rect(x0, -10, 40, 220);
    t.lineOuter = Rect(x0 - 3 * g, -10, 40 + 6 * g, 220);
    return t;
}
ToolGeometry withOval(Size size, const Rect& r) {
    ToolGeometry t;
    t.size = size;
    t.currentState = 2;
    t.ovalRect = r;
    return t;
}
ToolGeometry blend(const Rect& b, int state = 9) {
    ToolGeometry t;
    t.size = Size(200, 300);
    t.currentState = state;
    t.blendOuter = b;
    return t;
}
ToolGeometry strokes() {
    ToolGeometry t;
    t.size = Size(200, 100);
    t.currentState = 0;
    t.plusPath = line(Point(20, 50), Point(80, 50));   // covers y 45..55
    t.minusPath = line(Point(20, 80), Point(80, 80));  // covers y 75..85
    return t;
}

// At d points beyond the sharp band's edge, a g = 30 fade: black until 35,
// rising linearly from 5/30 there to white at 60.
double fade30(double d) { return std::clamp((d - 30) / 30, 0.0, 1.0); }

const std::vector<MaskCase> kCases = {
    {"OvalMaskWithoutAnOvalIsAllWhite", FocusMasks::maskImageWithOval, withOval(Size(200, 100), RectZero),
     {{0.5, 0.5, kWhite, 0}, {2, 2, kWhite, 0}, {100, 50, kWhite, 0}, {199.5, 99.5, kWhite, 0}}},
    // S is worked out from R at once: (150, 150, 200, 200), a circle of
    // radius 100 about (250, 250).
    {"OvalMaskFromTheFirstGeometry", FocusMasks::maskImageWithOval, withOval(Size(500, 500), Rect(100, 100, 300, 300)),
     {{250, 250, kBlack, 0.01},
      {151, 250, kBlack, 0.03},
      {350.5, 250, grey(0.5), 0.08},  // about half dark just outside S
      {250, 150.5 - 1, grey(0.5), 0.08},
      {370, 250, kWhite, 0.05},       // 20 out: nearly faded
      {375, 250, kWhite, 0.02},       // 25 out: white
      {110, 250, kWhite, 0.02},       // inside R, outside S's halo
      {5, 5, kWhite, 0}}},
    // S = (-100, 100, 200, 200) reaches past the left edge.
    {"OvalHaloStopsAtTheImageEdge", FocusMasks::maskImageWithOval, withOval(Size(300, 300), Rect(-150, 50, 300, 300)),
     {{0.5, 200, kBlack, 0.01},
      {0.5, 290, kBlack, 0.03},
      {100.5, 200, grey(0.5), 0.08},
      {0.5, 99.5, grey(0.5), 0.08},
      {125.5, 200, kWhite, 0.02},
      {0.5, 74.5, kWhite, 0.02}}},

    // g = 5: the fades lie under the solid black, which ends 10 beyond.
    {"HorizontalBandStepsAtFivePlusG", FocusMasks::maskImageWithLineRect, horizontalBand(80, 5, 200),
     {{100, 100, kBlack, 0}, {100, 129.5, kBlack, 0}, {100, 130.5, kWhite, 0}, {100, 70.5, kBlack, 0},
      {100, 69.5, kWhite, 0}, {0.5, 129.5, kBlack, 0}, {199.5, 70.5, kBlack, 0}, {100, 190, kWhite, 0}}},
    {"HorizontalBandStepsAtFivePlusGSmallGap", FocusMasks::maskImageWithLineRect, horizontalBand(80, 2, 200),
     {{100, 126.5, kBlack, 0}, {100, 127.5, kWhite, 0}, {100, 73.5, kBlack, 0}, {100, 72.5, kWhite, 0}}},
    {"VerticalBandStepsAtFivePlusG", FocusMasks::maskImageWithLineRect, verticalBand(80, 5, 200),
     {{100, 100, kBlack, 0}, {129.5, 100, kBlack, 0}, {130.5, 100, kWhite, 0}, {70.5, 100, kBlack, 0},
      {69.5, 100, kWhite, 0}, {129.5, 0.5, kBlack, 0}, {70.5, 199.5, kBlack, 0}}},
    // g = 30, sharp band 150..190 (horizontal) or x 150..190 (vertical).
    {"HorizontalBandFadesFrom35To60", FocusMasks::maskImageWithLineRect, horizontalBand(150, 30, 400),
     {{100, 170, kBlack, 0},
      {100, 224.5, kBlack, 0.01},
      {100, 225.5, grey(fade30(35.5))},
      {100, 240.5, grey(fade30(50.5))},
      {100, 249.5, grey(fade30(59.5))},
      {100, 250.5, kWhite, 0},
      {100, 115.5, kBlack, 0.01},
      {100, 114.5, grey(fade30(35.5))},
      {100, 99.5, grey(fade30(50.5))},
      {100, 89.5, kWhite, 0}}},
    {"VerticalBandFadesFrom35To60", FocusMasks::maskImageWithLineRect, verticalBand(150, 30, 400),
     {{170, 100, kBlack, 0},
      {224.5, 100, kBlack, 0.01},
      {225.5, 100, grey(fade30(35.5))},
      {240.5, 100, grey(fade30(50.5))},
      {250.5, 100, kWhite, 0},
      {114.5, 100, grey(fade30(35.5))},
      {99.5, 100, grey(fade30(50.5))},
      {89.5, 100, kWhite, 0}}},

    {"BlendMaskWithoutABandIsBlackToFive", FocusMasks::maskImageWithBlendRect, blend(RectZero),
     {{100, 4.5, kBlack, 0}, {0.5, 0.5, kBlack, 0}, {100, 5.5, kWhite, 0}, {199.5, 299.5, kWhite, 0}}},
    // The band from y 100 to 220: a ramp over 100..180.
    {"BlendMaskRampsOverTheLowerTwoThirds", FocusMasks::maskImageWithBlendRect, blend(Rect(-10, 100, 220, 120)),
     {{100, 50, kBlack, 0},
      {100, 99.5, kBlack, 0},
      {100, 102.5, grey(2.5 / 80)},
      {100, 140, grey(0.5)},
      {0.5, 160.5, grey(60.5 / 80)},
      {100, 179.5, grey(79.5 / 80)},
      {100, 180.5, kWhite, 0},
      {100, 250, kWhite, 0}}},

    {"GreenOvalOnClear", FocusMasks::greenMaskImageWithOval, withOval(Size(200, 200), Rect(50, 50, 100, 60)),
     {{100, 80, kGreen, 0}, {55, 80, kGreen, 0}, {145, 80, kGreen, 0}, {52, 52, kClear, 0}, {10, 10, kClear, 0},
      {100, 115, kClear, 0}}},
    {"GreenOvalWithoutAnOvalIsClear", FocusMasks::greenMaskImageWithOval, withOval(Size(200, 200), RectZero),
     {{0.5, 0.5, kClear, 0}, {100, 100, kClear, 0}}},
    // The oval R itself, not the focus oval inside it.
    {"InvertedOvalIsRInBlack", FocusMasks::invertedMaskImage, withOval(Size(200, 200), Rect(50, 50, 100, 60)),
     {{100, 80, kBlack, 0}, {55, 80, kBlack, 0}, {52, 52, kWhite, 0}, {10, 10, kWhite, 0}, {100, 115, kWhite, 0}}},
    // The band's highlight is the oval's picture: clear without an oval,
    // as in the band modes, whatever the band.
    {"GreenBandIsClearWithoutAnOval", FocusMasks::greenMaskImageWithLineRect, horizontalBand(80, 5, 200),
     {{100, 100, kClear, 0}, {0.5, 129.5, kClear, 0}, {199.5, 70.5, kClear, 0}, {100, 130.5, kClear, 0}}},
    {"GreenBandIsTheOvalsPicture", FocusMasks::greenMaskImageWithLineRect, withOval(Size(200, 200), Rect(50, 50, 100, 60)),
     {{100, 80, kGreen, 0}, {55, 80, kGreen, 0}, {52, 52, kClear, 0}, {10, 10, kClear, 0}}},

    {"PaintingGreenOnBlack", FocusMasks::maskImageWithPainting, strokes(),
     {{50, 50, kGreen, 0}, {50, 54.5, kGreen, 0}, {50, 55.5, kBlack, 0}, {50, 44.5, kBlack, 0}, {50, 80, kBlack, 0},
      {90, 50, kBlack, 0}}},
    {"PaintingForAutoMattingWhiteAndBlackOnClear", FocusMasks::maskImageWithPaintingForAutoMatting, strokes(),
     {{50, 50, kWhite, 0}, {50, 80, kBlack, 0}, {50, 65, kClear, 0}, {90, 50, kClear, 0}}},
    {"FMaskWhiteAndGreyOnBlack", fMaskAlone, strokes(),
     {{50, 50, kWhite, 0}, {50, 80, Color::fromRGBA8(128, 128, 128), 0}, {50, 65, kBlack, 0}}},
    {"FMaskUnderTheHostPicture", fMaskOverHostPicture, strokes(),
     {{50, 50, kWhite, 0}, {160, 20, Color(1, 0, 0), 0}, {140, 20, kBlack, 0}}},
};

class Masks : public ::testing::TestWithParam<MaskCase> {};

}  // namespace

TEST_P(Masks, DrawTheirPicture) {
    const MaskCase& c = GetParam();
    ImageRef img = c.draw(c.geometry);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), c.geometry.size);
    EXPECT_EQ(img->pixelsWide(), int(c.geometry.size.width));
    EXPECT_EQ(img->pixelsHigh(), int(c.geometry.size.height));
    for (const Probe& p : c.probes) {
        const Color got = img->colorAt(Point(p.x, p.y));
        const double tol = p.tolerance + 0.5 / 255;
        EXPECT_NEAR(got.alpha, p.expected.alpha, tol) << "alpha at (" << p.x << ", " << p.y << ")";
        if (p.expected.alpha == 0) continue;
        EXPECT_NEAR(got.red, p.expected.red, tol) << "red at (" << p.x << ", " << p.y << ")";
        EXPECT_NEAR(got.green, p.expected.green, tol) << "green at (" << p.x << ", " << p.y << ")";
        EXPECT_NEAR(got.blue, p.expected.blue, tol) << "blue at (" << p.x << ", " << p.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Masks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FocusMasks, OriginIsTheBottomLeftOfTheBitmap) {
    // Black below y = 5 sits in the bitmap's last rows.
    ImageRef img = FocusMasks::maskImageWithBlendRect(blend(RectZero));
    ASSERT_TRUE(img);
    EXPECT_EQ(pixelAt(*img, 10, 299), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*img, 10, 295), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*img, 10, 294), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*img, 10, 0), (Rgba{255, 255, 255, 255}));
}

TEST(FocusMasks, BlendMaskOnlyInTheBlendState) {
    for (int state : {0, 2, 3, 4, 6, 8, 12, 14, -1})
        EXPECT_FALSE(FocusMasks::maskImageWithBlendRect(blend(Rect(-10, 100, 220, 120), state))) << state;
    EXPECT_TRUE(FocusMasks::maskImageWithBlendRect(blend(Rect(-10, 100, 220, 120), 9)));
}

// The oval mask, worked out pixel by pixel, is the picture its drawing
// steps give (white; the oval filled white under a black shadow of blur
// radius 20; the radial gradient inside it) to a level or three, as the
// shadow's blur and its reading back round their own way; on the oval's
// antialiased edge, a pixel wide, the drawing layer's clip weighs the
// gradient in a little differently.
TEST(FocusMasks, OvalMaskIsThePictureItsDrawingStepsGive) {
    struct Case {
        const char* name;
        Size size;
        Rect oval;  // the tool's oval R; the focus oval is two thirds of it
    };
    const Case cases[] = {
        {"a circle in the middle", Size(400, 300), Rect(80, 30, 240, 240)},
        {"a wide ellipse", Size(1200, 800), Rect(300, 150, 600, 500)},
        {"past the left edge", Size(300, 300), Rect(-150, 50, 300, 300)},
        {"past the top", Size(260, 180), Rect(40, 90, 150, 180)},
        {"a small one near a corner", Size(200, 150), Rect(150, 5, 30, 24)},
        // A handle dragged far out: only the picture's part of the oval is worked out.
        {"far larger than the picture, its edge across it", Size(600, 400), Rect(100, -3000, 3000, 3200)},
        {"round the whole picture", Size(600, 400), Rect(-900, -700, 2400, 1800)},
        {"round the picture, its halo reaching in", Size(600, 400), Rect(-330, -240, 1260, 880)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolGeometry g;
        g.size = c.size;
        g.currentState = 2;
        g.ovalRect = c.oval;
        const ImageRef mask = FocusMasks::maskImageWithOval(g);
        const Rect s = smallOvalFrameFor(c.oval);
        const ImageRef drawn = Image::make(c.size, Color::white());
        {
            GraphicsContext ctx(*drawn);
            const BezierPath oval = BezierPath::oval(s);
            ctx.setShadow(SizeZero, 20, Color::black());
            ctx.setFillColor(Color::white());
            ctx.fillPath(oval);
            ctx.saveGState();
            ctx.clip(oval);
            ctx.drawRadialGradient(Gradient({{0, Color::black()}, {1, Color::black(0.99)}}), s.center(), 0, s.center(),
                                   std::max(s.width(), s.height()) / 2, {true, true});
            ctx.restoreGState();
        }
        ASSERT_TRUE(mask && drawn);
        ASSERT_EQ(mask->bitmap().size(), drawn->bitmap().size());
        int away = 0, edge = 0;
        const int h = drawn->bitmap().height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < drawn->bitmap().width(); ++x) {
                const Rgba p = pixelAt(*mask, x, y), q = pixelAt(*drawn, x, y);
                const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
                // How far the pixel's centre lies from the oval's edge, in radii.
                const double u = (x + 0.5 - s.midX()) / (s.width() / 2), v = (h - y - 0.5 - s.midY()) / (s.height() / 2);
                const double off = std::abs(std::hypot(u, v) - 1) * std::min(s.width(), s.height()) / 2;
                (off < 1.5 ? edge : away) = std::max(off < 1.5 ? edge : away, d);
            }
        EXPECT_LE(away, 3);
        EXPECT_LE(edge, 14);
    }
}

TEST(FocusMasks, HaloIsTheSameAllAroundTheFocusOval) {
    // A circular focus oval: its halo must not lean to any side.
    ImageRef img = FocusMasks::maskImageWithOval(withOval(Size(400, 400), Rect(50, 50, 300, 300)));
    ASSERT_TRUE(img);
    for (double d : {0.5, 5.5, 10.5, 15.5}) {
        const double right = img->colorAt(Point(300 + d, 200)).red;
        EXPECT_NEAR(img->colorAt(Point(100 - d, 200)).red, right, 0.02) << d;
        EXPECT_NEAR(img->colorAt(Point(200, 300 + d)).red, right, 0.02) << d;
        EXPECT_NEAR(img->colorAt(Point(200, 100 - d)).red, right, 0.02) << d;
    }
}

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kHuge = std::numeric_limits<double>::max();

const MaskFn kEveryMask[] = {
    FocusMasks::maskImageWithOval,       FocusMasks::greenMaskImageWithOval,
    FocusMasks::invertedMaskImage,       FocusMasks::maskImageWithLineRect,
    FocusMasks::greenMaskImageWithLineRect, FocusMasks::maskImageWithBlendRect,
    FocusMasks::maskImageWithPainting,   FocusMasks::maskImageWithPaintingForAutoMatting,
    fMaskAlone,
};

struct BadSize {
    const char* name;
    Size size;
};

// Every rectangle of the geometry set to one value.
ToolGeometry everywhere(const Rect& r, int state) {
    ToolGeometry t;
    t.size = Size(120, 80);
    t.currentState = state;
    t.ovalRect = t.lineOuter = t.lineInner = t.blendOuter = r;
    return t;
}

}  // namespace

TEST(FocusMasks, UnusableSizesGiveNoImage) {
    const BadSize sizes[] = {{"zero", Size(0, 0)},          {"zero width", Size(0, 80)},
                             {"negative", Size(-120, 80)},  {"negative height", Size(120, -1)},
                             {"NaN", Size(kNaN, 80)},       {"infinite", Size(120, kInf)},
                             {"too wide", Size(16385, 10)}, {"absurd", Size(1e300, 1e300)}};
    for (const BadSize& s : sizes) {
        ToolGeometry g = everywhere(Rect(10, 10, 50, 50), 9);
        g.size = s.size;
        g.plusPath = line(Point(0, 0), Point(50, 50));
        for (MaskFn draw : kEveryMask) EXPECT_FALSE(draw(g)) << s.name;
    }
    // The largest accepted side still draws.
    ToolGeometry edge = everywhere(Rect(10, 10, 50, 50), 9);
    edge.size = Size(16384, 2);
    EXPECT_TRUE(FocusMasks::maskImageWithBlendRect(edge));
}

TEST(FocusMasks, UnusableRectanglesDrawAsNone) {
    struct BadRect {
        const char* name;
        Rect rect;
    };
    const BadRect rects[] = {{"NaN origin", Rect(kNaN, 10, 50, 50)},     {"NaN size", Rect(10, 10, kNaN, 50)},
                             {"infinite origin", Rect(-kInf, 10, 50, 50)}, {"infinite size", Rect(10, 10, 50, kInf)},
                             {"largest size", Rect(0, 0, kHuge, kHuge)},  {"far away", Rect(1e300, -1e300, 5, 5)},
                             {"lowest origin", Rect(-kHuge, -kHuge, kHuge, kHuge)}};
    for (const BadRect& r : rects)
        for (int state : {2, 3, 4, 9})
            for (MaskFn draw : kEveryMask) {
                ImageRef img = draw(everywhere(r.rect, state));
                if (draw == FocusMasks::maskImageWithBlendRect && state != 9) continue;
                ASSERT_TRUE(img) << r.name << " state " << state;
                EXPECT_EQ(img->size(), Size(120, 80));
            }
    // A non-finite oval counts as no oval: the oval mask is all white.
    ImageRef white = FocusMasks::maskImageWithOval(withOval(Size(120, 80), Rect(kNaN, kNaN, 50, 50)));
    ASSERT_TRUE(white);
    for (auto [x, y] : {std::pair{0, 0}, {0, 79}, {60, 40}}) EXPECT_EQ(pixelAt(*white, x, y), (Rgba{255, 255, 255, 255}));
}

TEST(FocusMasks, NegativeSizeRectanglesCoverTheSameArea) {
    const Rect r(50, 50, 100, 60), backwards(150, 110, -100, -60);
    for (MaskFn draw : {FocusMasks::maskImageWithOval, FocusMasks::invertedMaskImage, FocusMasks::greenMaskImageWithOval}) {
        ImageRef a = draw(withOval(Size(200, 200), r)), b = draw(withOval(Size(200, 200), backwards));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->bitmap(), b->bitmap());
    }
}

TEST(FocusMasks, HugeStrokesAndFarGeometryFinish) {
    ToolGeometry g = horizontalBand(80, 1e9, 200);  // a feather gap far past the canvas
    g.plusPath = line(Point(-1e9, 50), Point(1e9, 50));
    g.minusPath = line(Point(50, -1e100), Point(50, 1e100));
    for (MaskFn draw : kEveryMask)
        if (draw != FocusMasks::maskImageWithBlendRect) {
            EXPECT_TRUE(draw(g));
        }
    // The band's solid black is held to the canvas and covers it.
    ImageRef band = FocusMasks::maskImageWithLineRect(g);
    EXPECT_EQ(band->colorAt(Point(100, 199.5)), kBlack);
    EXPECT_EQ(band->colorAt(Point(100, 0.5)), kBlack);
    // The strokes still cross the canvas where they should.
    ImageRef strokes = FocusMasks::maskImageWithPaintingForAutoMatting(g);
    EXPECT_EQ(strokes->colorAt(Point(150, 50)), kWhite);
    EXPECT_EQ(strokes->colorAt(Point(50, 150)), kBlack);
    EXPECT_EQ(strokes->colorAt(Point(150, 150)).alpha, 0);
}

TEST(FocusMasks, SameImagesFromSeveralThreadsAtOnce) {
    const ToolGeometry oval = withOval(Size(300, 200), Rect(40, 30, 200, 150));
    const ToolGeometry band = horizontalBand(80, 20, 300);
    const QImage ovalRef = FocusMasks::maskImageWithOval(oval)->bitmap();
    const QImage bandRef = FocusMasks::maskImageWithLineRect(band)->bitmap();
    std::vector<std::thread> workers;
    std::vector<int> same(8, 0);
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&, i] {
            bool ok = true;
            for (int n = 0; n < 5; ++n)
                ok = ok && FocusMasks::maskImageWithOval(oval)->bitmap() == ovalRef &&
                     FocusMasks::maskImageWithLineRect(band)->bitmap() == bandRef;
            same[i] = ok;
        });
    for (auto& w : workers) w.join();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(same[i]) << "thread " << i;
}
