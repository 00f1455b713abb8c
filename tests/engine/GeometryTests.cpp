// Scaling, cropping, fitting, fractions, turns and flips of platform images.

#include <gtest/gtest.h>

#include <functional>

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

Utils& U() { return Utils::sharedUtils(); }
// Matches only a fully opaque, unblended red, so comparing with it suits exact moves but not turns
// that resample.
const Rgba kRed{255, 0, 0, 255};

// w×h white image with a red point at the y-up top-right corner.
ImageRef marked(int w, int h) {
    ImageRef img = Image::make(Size(w, h), Color::white());
    GraphicsContext ctx(*img);
    ctx.setFillColor(Color(1, 0, 0));
    // The context counts y upwards while pixelAt counts rows from the top: for a 4×2 image the
    // fill at (3, 1) lands in column 3, row 0.
    ctx.fillRect(Rect(w - 1, h - 1, 1, 1));
    return img;
}

// Gives the column and row, from the top left, of the last pixel that is exactly kRed, or (-1, -1)
// when there is none. A mark smeared over several pixels would also give (-1, -1), which is why
// the fine turns use reddest.
std::pair<int, int> redAt(const Image& img) {
    std::pair<int, int> at{-1, -1};
    for (int y = 0; y < img.pixelsHigh(); ++y)
        for (int x = 0; x < img.pixelsWide(); ++x)
            if (pixelAt(img, x, y) == kRed) at = {x, y};
    return at;
}

// Where the red mark went after a resampling turn: the pixel with the most
// red over green.
std::pair<int, int> reddest(const Image& img) {
    std::pair<int, int> at{-1, -1};
    // Starting from zero keeps white, grey and clear pixels out, as their red and green are equal.
    // A blend of red and white such as (255, 100, 100) scores 155. On a tie the first pixel in row
    // order stays.
    int best = 0;
    for (int y = 0; y < img.pixelsHigh(); ++y)
        for (int x = 0; x < img.pixelsWide(); ++x) {
            Rgba p = pixelAt(img, x, y);
            if (p.r - p.g > best) best = p.r - p.g, at = {x, y};
        }
    return at;
}

}  // namespace

TEST(Utils, SharedObjectsAreMadeOnce) {
    // Addresses are compared, so two equal but separate objects would fail.
    EXPECT_EQ(&Utils::sharedUtils(), &Utils::sharedUtils());
    EXPECT_EQ(&ImageProcessing::sharedInstance(), &ImageProcessing::sharedInstance());
}

TEST(Utils, ScaleImageResizesTheInputToo) {
    ImageRef in = Image::make(Size(400, 300), Color(0, 0, 1));
    ImageRef out = U().scaleImage(in, Size(200, 100));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), Size(200, 100));
    EXPECT_EQ(out->pixelsWide(), 200);
    EXPECT_EQ(in->size(), Size(200, 100));  // the documented side effect
    EXPECT_EQ(pixelAt(*out, 199, 99), (Rgba{0, 0, 255, 255}));
    // An image without a bitmap and a null pointer both give a null result here, whereas cropping
    // hands an empty image back.
    EXPECT_FALSE(U().scaleImage(std::make_shared<Image>(), Size(10, 10)));
    EXPECT_FALSE(U().scaleImage(nullptr, Size(10, 10)));
}

TEST(Utils, CropImageTakesTheRegionFromTheLowerLeft) {
    // 100×100 with a red block covering exactly 10 ≤ x < 40, 20 ≤ y < 60 (y up).
    ImageRef in = Image::make(Size(100, 100), Color::white());
    {
        // The inner scope ends the drawing context before the crop reads the image.
        GraphicsContext ctx(*in);
        ctx.setFillColor(Color(1, 0, 0));
        ctx.fillRect(Rect(10, 20, 30, 40));
    }
    ImageRef out = U().cropImage_toRect(in, Rect(10, 20, 30, 40));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), Size(30, 40));
    // The four corners catch a shift of one pixel either way, since white would come in at one
    // side. They also catch a y axis read downwards: the block fills bitmap rows 40 to 79, but a
    // crop counted from the top would start at row 20.
    for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 39}, {29, 39}, {15, 20}}) EXPECT_EQ(pixelAt(*out, x, y), kRed);

    // Parts outside the source stay transparent.
    ImageRef edge = U().cropImage_toRect(in, Rect(90, 90, 20, 20));
    ASSERT_TRUE(edge);
    // The rectangle runs 10 past the right and top edges, so only columns 0 to 9 and rows 10 to 19
    // of the 20×20 result come from the source. Its bottom-left pixel is therefore opaque and its
    // top-right one clear.
    EXPECT_EQ(pixelAt(*edge, 0, 19).a, 255);
    EXPECT_EQ(pixelAt(*edge, 19, 0).a, 0);

    ImageRef empty = std::make_shared<Image>();
    EXPECT_EQ(U().cropImage_toRect(empty, Rect(0, 0, 5, 5)), empty);  // the input itself
    // An empty rectangle: a new image of its size, with nothing to draw.
    for (const Rect& r : {Rect(0, 0, 0, 5), Rect(3, 4, 7, 0)}) {
        // The size asked for is kept even though there are no pixels: 0×5 and 7×0 must come back
        // as given, in a new object rather than the source.
        const ImageRef none = U().cropImage_toRect(in, r);
        ASSERT_TRUE(none);
        EXPECT_NE(none, in);
        EXPECT_EQ(none->size(), r.size);
        EXPECT_FALSE(none->isValid());
    }
    // A rectangle too large to allocate gives none, not the uncropped picture.
    EXPECT_EQ(U().cropImage_toRect(in, Rect(0, 0, 1e6, 1e6)), nullptr);
}

TEST(Utils, AspectFitInThirtyTwoBitSteps) {
    struct Case {
        Size size, box, expected;
    };
    // The smaller of the two side ratios decides. For 3000×4000 in 800×500 they are about 0.267
    // and 0.125, so the height rules and the width becomes 375. The third case expects a width
    // just under 250, the trace of single-precision steps; EXPECT_FLOAT_EQ allows four units in
    // the last place around it.
    for (const Case& c : {Case{{4000, 3000}, {800, 800}, {800, 600}},
                          Case{{3000, 4000}, {800, 500}, {375, 500}},
                          Case{{1000, 200}, {300, 50}, {249.99997f, 50}},
                          Case{{500, 500}, {800, 400}, {400, 400}}}) {
        Size got = U().getAspectFitModeSizeWithsize(c.size, c.box);
        EXPECT_FLOAT_EQ(float(got.width), float(c.expected.width)) << c.size.width << "x" << c.size.height;
        EXPECT_FLOAT_EQ(float(got.height), float(c.expected.height));
    }
    // The first limit applies to the longer side, 400 to 100, a quarter; the second to the height
    // alone, 200 to 100, a half.
    EXPECT_EQ(U().aspectFitSizeWithMaxSize(Size(400, 200), 100), Size(100, 50));
    EXPECT_EQ(U().aspectFitSizeWithMaxHeight(Size(400, 200), 100), Size(200, 100));
}

TEST(Utils, ScaleToAspectFitSubtractsPaddingOnce) {
    EXPECT_FLOAT_EQ(U().scaleToAspectFit(Size(200, 100), Size(100, 100), 0), 0.5f);
    // The padding comes off the box once, not once per edge: (100 - 10) / 200 is 0.45, where
    // taking it from both edges would give 0.4.
    EXPECT_FLOAT_EQ(U().scaleToAspectFit(Size(200, 100), Size(100, 100), 10), 0.45f);
}

TEST(Utils, FractionConversionsRoundTrip) {
    // x and width are divided by the base's width, y and height by its height. The numbers are
    // chosen to give quarters and halves, which binary floating point holds exactly, so plain
    // equality works both ways.
    Rect frac = U().convertedRectToPercentBase(Rect(50, 25, 100, 50), Size(200, 100));
    EXPECT_EQ(frac, Rect(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(U().convertedRectToFrameBase(frac, Size(200, 100)), Rect(50, 25, 100, 50));
    EXPECT_EQ(U().convertedPointToPercentBase(Point(50, 25), Size(200, 100)), Point(0.25, 0.25));
    EXPECT_EQ(U().convertedPointToFrameBase(Point(0.25, 0.25), Size(200, 100)), Point(50, 25));
}

TEST(Utils, RotateAndFlipTable) {
    struct Case {
        float angle, fine;
        bool flipH, flipV;
        Size size;
        std::pair<int, int> red;  // bitmap column, row of the marked corner
    };
    // Source 4×2, red at the top-right corner (bitmap column 3, row 0).
    const Case cases[] = {
        {0, 0, false, false, {4, 2}, {3, 0}},
        {90, 0, false, false, {2, 4}, {0, 0}},   // counter-clockwise: top-right goes to top-left
        {180, 0, false, false, {4, 2}, {0, 1}},
        {270, 0, false, false, {2, 4}, {1, 3}},
        {360, 0, false, false, {4, 2}, {3, 0}},  // a full turn
        {0, 0, true, false, {4, 2}, {0, 0}},
        {0, 0, false, true, {4, 2}, {3, 1}},
        {0, 0, true, true, {4, 2}, {0, 1}},
    };
    for (const Case& c : cases) {
        // A fresh source for each case keeps one turn from affecting the next and gives the
        // identity check below its own object.
        ImageRef in = marked(4, 2);
        RotateObject t{c.angle, c.fine, c.flipH, c.flipV};
        ImageRef out = U().applyRotateAndFlipFilterOnimage(in, t);
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " flips " << c.flipH << c.flipV);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.size);
        EXPECT_EQ(redAt(*out), c.red);
        // Only angle 0 without flips is held to returning the same object; the full turn is
        // checked by size and mark alone.
        if (c.angle == 0 && !c.flipH && !c.flipV) {
            EXPECT_EQ(out, in);  // the input itself
        }
    }
}

// A w×h picture whose every pixel differs (one translucent), so a whole
// bitmap shows where each pixel went.
ImageRef numbered(int w, int h) {
    // Each pixel takes four bytes, with alpha last. The third byte, x * h + y, is a running number
    // that tells pixels apart as long as w * h is at most 256; the 7×5 picture below uses 0 to 34.
    QImage bits(w, h, Image::kFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uchar* p = bits.scanLine(y) + 4 * x;
            // Colour bytes are capped at alpha because a premultiplied pixel can't exceed it. At
            // (1, 1) the values 11 and 12 are already below 128, so the cap matters only for
            // larger pictures.
            const int a = x == 1 && y == 1 ? 128 : 255;
            p[0] = uchar(std::min(a, 10 * x + 1)), p[1] = uchar(std::min(a, 10 * y + 2)), p[2] = uchar(x * h + y), p[3] = uchar(a);
        }
    return Image::fromQImage(bits);
}

TEST(Utils, WholeCropsAndQuarterTurnsMoveEveryPixelUnchanged) {
    // Unequal sides make a result with width and height swapped fail on its size.
    constexpr int W = 7, H = 5;
    const ImageRef in = numbered(W, H);
    // `source` maps an output pixel back to the input pixel it must come from. An ASSERT failing
    // in here leaves only this lambda, so the remaining crops and turns still run.
    auto same = [&](const ImageRef& out, int w, int h, const std::function<QPoint(int, int)>& source) {
        ASSERT_TRUE(out);
        ASSERT_EQ(out->size(), Size(w, h));
        ASSERT_EQ(out->pixelsWide(), w);
        ASSERT_EQ(out->pixelsHigh(), h);
        EXPECT_EQ(out->bitmap().format(), Image::kFormat);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QPoint s = source(x, y);
                ASSERT_EQ(out->bitmap().pixel(x, y), in->bitmap().pixel(s.x(), s.y()))
                    << "pixel " << x << "," << y << " from " << s.x() << "," << s.y();
            }
    };
    {
        SCOPED_TRACE("crop 2,1 4×3 (y up)");
        // Bottom 1 and height 3 cover y-up rows 1 to 3, which in a bitmap 5 high are also rows 1
        // to 3 from the top. Output row 0 thus reads source row 5 - 1 - 3 = 1.
        same(U().cropImage_toRect(in, Rect(2, 1, 4, 3)), 4, 3, [&](int x, int y) { return QPoint(2 + x, H - 1 - 3 + y); });
    }
    {
        SCOPED_TRACE("crop of the whole");
        same(U().cropImage_toRect(in, Rect(0, 0, W, H)), W, H, [](int x, int y) { return QPoint(x, y); });
    }
    struct Turn {
        float angle;
        bool flipH, flipV;
        int w, h;
        std::function<QPoint(int, int)> source;
    };
    // The last two rows fix the order: flips come before the turn. Mirroring first and then
    // turning by 90 reads (W - 1 - (W - 1 - y), x), which is (y, x), a plain transpose. Turning
    // first would read (W - 1 - y, H - 1 - x) instead.
    const Turn turns[] = {
        {90, false, false, H, W, [&](int x, int y) { return QPoint(W - 1 - y, x); }},
        {180, false, false, W, H, [&](int x, int y) { return QPoint(W - 1 - x, H - 1 - y); }},
        {270, false, false, H, W, [&](int x, int y) { return QPoint(y, H - 1 - x); }},
        {0, true, false, W, H, [&](int x, int y) { return QPoint(W - 1 - x, y); }},
        {0, false, true, W, H, [&](int x, int y) { return QPoint(x, H - 1 - y); }},
        {90, true, false, H, W, [&](int x, int y) { return QPoint(y, x); }},
        {270, false, true, H, W, [&](int x, int y) { return QPoint(y, x); }},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(testing::Message() << "angle " << t.angle << " flips " << t.flipH << t.flipV);
        same(U().applyRotateAndFlipFilterOnimage(in, RotateObject{t.angle, 0, t.flipH, t.flipV}), t.w, t.h, t.source);
    }
}

TEST(Utils, FineRotationGrowsTheCanvasWithClearCorners) {
    ImageRef in = Image::make(Size(100, 50), Color::white());
    ImageRef out = U().applyRotateAndFlipFilterOnimage(in, RotateObject{0, 10, false, false});
    ASSERT_TRUE(out);
    double c = std::cos(degreesToRadians(10)), s = std::sin(degreesToRadians(10));
    // The canvas is the bounding box of the turned rectangle, about 107.16×66.60. The tight
    // tolerance means the size must keep its fraction and not be rounded to whole pixels.
    EXPECT_NEAR(out->size().width, 100 * c + 50 * s, 1e-9);
    EXPECT_NEAR(out->size().height, 100 * s + 50 * c, 1e-9);
    EXPECT_EQ(pixelAt(*out, 0, 0).a, 0);
    EXPECT_EQ(pixelAt(*out, out->pixelsWide() / 2, out->pixelsHigh() / 2).a, 255);
}

TEST(Utils, NegativeFineAngleTurnsCounterClockwiseForZeroAndFullTurn) {
    // Each call gets its own source, so the two results can be compared bit for bit without
    // sharing an input.
    ImageRef a = U().applyRotateAndFlipFilterOnimage(marked(40, 20), RotateObject{0, -5, false, false});
    ImageRef b = U().applyRotateAndFlipFilterOnimage(marked(40, 20), RotateObject{360, -5, false, false});
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), b->size());
    EXPECT_EQ(a->bitmap(), b->bitmap());
    // Counter-clockwise lifts the right end: the red top-right corner sits
    // above the canvas's vertical middle and near its right edge.
    auto [x, y] = reddest(*a);
    EXPECT_GT(x, a->pixelsWide() * 3 / 4);
    EXPECT_LT(y, a->pixelsHigh() / 4);
}

TEST(Utils, TurnGuards) {
    ImageRef in = marked(3, 2);
    // With nothing to turn, the very same object comes back, not a copy.
    EXPECT_EQ(U().rotateImagedByDegreesWithoutChangingSize(0, in), in);
    ImageRef flat = Image::make(Size(3, 2));
    // The width is zeroed after the image is made; a size with no area must return the input even
    // for a real angle of 30.
    flat->setSize(Size(0, 2));
    EXPECT_EQ(U().rotateImagedByDegreesWithoutChangingSize(30, flat), flat);
}

TEST(Utils, FilledAndTranslucentImages) {
    for (ImageRef img : {U().getTansparentImageWithSize(Size(3, 2), Color(0, 1, 0, 0.5)),
                         U().getTransparentImageWithSize(Size(3, 2), Color(0, 1, 0, 0.5))}) {
        ASSERT_TRUE(img);
        Rgba p = pixelAt(*img, 2, 1);
        // Half of 255 is 127.5, so either rounding is accepted. Green still reads 255 at half
        // alpha, which shows that pixelAt returns colours with the alpha divided out; a
        // premultiplied value would be about 128.
        EXPECT_NEAR(p.a, 128, 1);
        EXPECT_EQ(p.g, 255);
    }
    ImageRef half = U().getTransparentImageFromImage(Image::make(Size(2, 2), Color::white()), 0.5f);
    ASSERT_TRUE(half);
    EXPECT_NEAR(pixelAt(*half, 1, 1).a, 128, 1);
    ImageRef thin = Image::make(Size(1, 10));
    thin->setSize(Size(0, 10));
    // A zero width returns the input object itself, with no fading applied.
    EXPECT_EQ(U().getTransparentImageFromImage(thin, 0.5f), thin);
}

// The title carries no font of its own: it shows in the text system's
// default font, whatever the button's was, centred in a check box too.
TEST(UtilsControls, ButtonTitleTakesTheTextColourCentringAndDefaultFont) {
    // The divisor is a double on purpose: 232 / 255 in integers would be 0 and turn the grey
    // black.
    const platform::Color grey(232 / 255.0, 227 / 255.0, 227 / 255.0);
    for (platform::ui::ButtonType type : {platform::ui::ButtonType::PushOnPushOff, platform::ui::ButtonType::Switch}) {
        platform::ui::Button button;
        button.setButtonType(type);
        // A name and size unlike the default are set first, so a title that kept the button's own
        // font would fail the checks on name and on size 12.
        button.setFont(platform::Font::named("Times", 20));
        engine::Utils::sharedUtils().setButtonTitleFor(&button, "Landscape", grey);
        EXPECT_EQ(button.title(), "Landscape");
        EXPECT_EQ(button.titleColor(), grey);
        EXPECT_EQ(button.titleAlignment(), platform::TextAlignment::Center);
        EXPECT_EQ(button.font().name(), platform::Font().name());
        EXPECT_EQ(button.font().pointSize(), 12);
    }
    // A null button must be ignored; there is nothing to compare, so the test passes by getting
    // through the call.
    engine::Utils::sharedUtils().setButtonTitleFor(nullptr, "ignored", grey);
}
