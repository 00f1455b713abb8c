// Text watermark records, where a watermark lands on an image, and what the
// burn-in draws there.

#include <gtest/gtest.h>

#include <QImageWriter>

#include "engine/Utils.h"
#include "engine/WatermarkPlacement.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/text/TextDrawing.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

Utils& U() { return Utils::sharedUtils(); }

const Rgba kGrey{128, 128, 128, 255};

AddWatermarkObject watermark(const Rect& box, float fontSize, const std::string& text, float angle = 0) {
    AddWatermarkObject w = AddWatermarkObject::initWithId(1, box);
    w.fontSize = fontSize;
    w.txtStr = text;
    w.angle = angle;
    return w;
}

// Centres of the pixels that differ from the background, in y-up points.
std::vector<Point> ink(const Image& img, Rgba background) {
    std::vector<Point> points;
    for (int y = 0; y < img.pixelsHigh(); ++y)
        for (int x = 0; x < img.pixelsWide(); ++x)
            if (pixelAt(img, x, y) != background) points.emplace_back(x + 0.5, img.pixelsHigh() - y - 0.5);
    return points;
}

// A point in the frame of the turned box: origin at its centre, axes along its sides.
Point inBoxFrame(Point p, const WatermarkPlacement& place) {
    Point c = place.textBox.center();
    return AffineTransform::makeRotation(-place.radians).apply(p - c);
}

}  // namespace

TEST(AddWatermarkObject, InitDefaults) {
    AddWatermarkObject w = AddWatermarkObject::initWithId(7, Rect(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(w.tagId, 7);
    EXPECT_EQ(w.boundedRect, Rect(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(w.fontSize, 40);
    EXPECT_EQ(w.alpha, 1);
    EXPECT_EQ(w.alignment, 0);
    EXPECT_EQ(w.angle, 0);
    EXPECT_EQ(w.color, Color(1, 0, 0));
    EXPECT_EQ(w.strokeColor, Color::black());
    EXPECT_EQ(w.bgColor, Color::clear());
    EXPECT_EQ(w.txtStr, "");
    EXPECT_EQ(w.fontName, "Helvetica");
}

TEST(WatermarkPlacement, BoxesOnATwoThousandByThousandImage) {
    WatermarkPlacement p = placeWatermark(watermark(Rect(0.1, 0.1, 0.5, 0.1), 0.05f, "x"), Size(2000, 1000));
    EXPECT_EQ(p.textBox, Rect(211, 100, 992, 100));
    EXPECT_EQ(p.fontSize, 50);
    EXPECT_EQ(p.textRect, Rect(-496, -50, 992, 100));
    EXPECT_EQ(p.backgroundRect, Rect(-512, -52, 1024, 104));  // 32 wider, 4 taller, same centre
    EXPECT_EQ(p.radians, 0);
    EXPECT_DOUBLE_EQ(placeWatermark(watermark(Rect(0, 0, 1, 1), 1, "x", 90), Size(10, 10)).radians, M_PI / 2);

    // Tiny fractions: at least a one-point font, never a negative width.
    WatermarkPlacement tiny = placeWatermark(watermark(Rect(0.5, 0.5, 0.001, 0.01), 0.0001f, "x"), Size(2000, 1000));
    EXPECT_EQ(tiny.fontSize, 1);
    EXPECT_EQ(tiny.textBox.width(), 0);
    EXPECT_EQ(tiny.backgroundRect.width(), 32);
    EXPECT_EQ(placeWatermark(watermark(Rect(0, 0, 1, 1), NAN, "x"), Size(100, 100)).fontSize, 1);
}

TEST(WatermarkBurnIn, DrawsTextAndBackgroundWhereTheBoxesAre) {
    ImageRef src = testing_support::solidImage(2000, 1000, Color::gray(128 / 255.0));
    AddWatermarkObject w = watermark(Rect(0.1, 0.1, 0.5, 0.1), 0.05f, "Burnt in, left alone elsewhere");
    w.bgColor = Color(1, 1, 0);
    w.alignment = 2;
    w.color = Color(0, 0, 1, 0.2);  // the record's alpha wins over the colour's own
    ImageRef out = U().addWaterMarkToImage(src, "", w);
    ASSERT_TRUE(out);
    ASSERT_NE(out, src);
    EXPECT_EQ(out->size(), src->size());
    QImageWriter(QString::fromStdString(testing_support::artifactPath("watermark-burnt-in.png")))
        .write(out->bitmap());

    // Background box (195, 98)-(1219, 202) in y-up points; bitmap rows are from the top.
    const Rgba yellow{255, 255, 0, 255};
    EXPECT_EQ(pixelAt(*out, 196, 1000 - 99), yellow);
    EXPECT_EQ(pixelAt(*out, 1218, 1000 - 201), yellow);
    EXPECT_EQ(pixelAt(*out, 194, 1000 - 150), kGrey);
    EXPECT_EQ(pixelAt(*out, 1220, 1000 - 150), kGrey);
    EXPECT_EQ(pixelAt(*out, 700, 1000 - 203), kGrey);
    EXPECT_EQ(pixelAt(*out, 700, 1000 - 97), kGrey);
    EXPECT_EQ(pixelAt(*src, 700, 1000 - 150), kGrey);  // the source is left alone

    // The text: opaque blue, outlined in black, centred in the text box.
    std::vector<Point> text = ink(*out->copy(), yellow);
    int blue = 0;
    Rect bounds;
    for (Point p : text) {
        if (p.y < 98 || p.y > 202 || p.x < 195 || p.x > 1219) continue;
        bounds = bounds.united(Rect(p.x - 0.5, p.y - 0.5, 1, 1));
        Rgba c = pixelAt(*out, int(p.x), 1000 - int(p.y) - 1);
        blue += c.b == 255 && c.r == 0 && c.g == 0;
    }
    EXPECT_GT(blue, 1000);
    EXPECT_TRUE(Rect(211, 100, 992, 100).contains(bounds));
    EXPECT_NEAR(bounds.midX(), 707, 3);
    EXPECT_GT(bounds.maxY(), 190);  // first line at the top of the box
}

TEST(WatermarkBurnIn, AllInkInsideTheTurnedBox) {
    ImageRef src = testing_support::solidImage(400, 300, Color::gray(128 / 255.0));
    for (float angle : {30.0f, 90.0f, -135.0f}) {
        SCOPED_TRACE(angle);
        AddWatermarkObject w = watermark(Rect(0.25, 0.4, 0.5, 0.2), 0.12f, "Turned text wraps inside its box", angle);
        ImageRef out = U().addWaterMarkToImage(src, "", w);
        ASSERT_TRUE(out);
        if (angle == 30.0f)
            QImageWriter(QString::fromStdString(testing_support::artifactPath("watermark-turned.png"))).write(out->bitmap());
        WatermarkPlacement place = placeWatermark(w, src->size());
        std::vector<Point> points = ink(*out, kGrey);
        ASSERT_GT(points.size(), 500u);
        const double halfW = place.textBox.width() / 2 + 1, halfH = place.textBox.height() / 2 + 1;
        Rect extent;
        for (Point p : points) {
            Point q = inBoxFrame(p, place);
            ASSERT_LE(std::abs(q.x), halfW) << p.x << "," << p.y;
            ASSERT_LE(std::abs(q.y), halfH) << p.x << "," << p.y;
            extent = extent.united(Rect(p.x, p.y, 0.01, 0.01));
        }
        if (angle == 90.0f) {
            EXPECT_GT(extent.height(), 2 * extent.width());  // a quarter turn stands the box up
            // The first line, at the box's top, turns to its left side.
            EXPECT_LT(extent.minX(), place.textBox.midX() - place.textBox.height() / 2 + 20);
        }
    }
}

TEST(WatermarkBurnIn, LaterWatermarksLieOnTop) {
    ImageRef img = testing_support::solidImage(200, 100, Color::white());
    AddWatermarkObject first = watermark(Rect(0.1, 0.1, 0.5, 0.5), 0.1f, "");
    first.bgColor = Color(1, 0, 0);
    AddWatermarkObject second = watermark(Rect(0.3, 0.3, 0.5, 0.5), 0.1f, "");
    second.bgColor = Color(0, 0, 1);
    for (const AddWatermarkObject& w : {first, second}) {
        img = U().addWaterMarkToImage(img, "", w);
        ASSERT_TRUE(img);
    }
    EXPECT_EQ(pixelAt(*img, 70, 100 - 50), (Rgba{0, 0, 255, 255}));  // in both boxes
    EXPECT_EQ(pixelAt(*img, 30, 100 - 20), (Rgba{255, 0, 0, 255}));  // in the first only
}

// The export burns in on the global queue, several pictures at once.
TEST(WatermarkBurnIn, SamePixelsOnPoolThreads) {
    ImageRef src = testing_support::solidImage(300, 100, Color::white());
    AddWatermarkObject w = watermark(Rect(0.1, 0.1, 0.8, 0.8), 0.3f, "Threads", 10);
    w.fontName = "Times";  // first looked up on the pool
    std::vector<ImageRef> results(8);
    platform::dispatch::apply(results.size(), [&](size_t i) { results[i] = U().addWaterMarkToImage(src, "", w); });
    const ImageRef reference = U().addWaterMarkToImage(src, "", w);
    ASSERT_TRUE(reference);
    const QImage expected = reference->bitmap();
    for (const ImageRef& r : results) EXPECT_TRUE(r && r->bitmap() == expected);
}

TEST(WatermarkBurnIn, ImagesWithoutASideComeBackUnchanged) {
    AddWatermarkObject w = watermark(Rect(0.1, 0.1, 0.5, 0.5), 0.1f, "text");
    ImageRef flat = testing_support::solidImage(10, 10, Color::white());
    flat->setSize(Size(0, 10));
    EXPECT_EQ(U().addWaterMarkToImage(flat, "", w), flat);
    flat->setSize(Size(10, -1));
    EXPECT_EQ(U().addWaterMarkToImage(flat, "", w), flat);
    EXPECT_EQ(U().addWaterMarkToImage(nullptr, "", w), nullptr);
}

// An unknown font falls back to another face, and a missing stroke colour
// draws no outline; neither loses the colour or the alignment.
TEST(WatermarkBurnIn, UnknownFontAndMissingStrokeKeepTheLook) {
    ImageRef src = testing_support::solidImage(400, 100, Color::white());
    const Rgba green{0, 255, 0, 255};
    struct Case {
        const char* font;
        bool stroke;
    } cases[] = {{"Helvetica", true}, {"No Such Family Anywhere", true}, {"Helvetica", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << " stroke " << c.stroke);
        AddWatermarkObject w = watermark(Rect(0, 0, 0.9, 1), 0.5f, "IIII");
        w.fontName = c.font;
        w.color = Color(0, 1, 0);
        w.alignment = 1;
        if (!c.stroke) w.strokeColor.reset();
        ImageRef out = U().addWaterMarkToImage(src, "", w);
        ASSERT_TRUE(out);
        int greens = 0, dark = 0;
        Rect extent;
        for (Point p : ink(*out, Rgba{255, 255, 255, 255})) {
            Rgba px = pixelAt(*out, int(p.x), 100 - int(p.y) - 1);
            greens += px == green;
            dark += px.g < 200;  // green over white keeps its green; black does not
            extent = extent.united(Rect(p.x, p.y, 0.01, 0.01));
        }
        EXPECT_GT(greens, 200);
        EXPECT_EQ(dark > 50, c.stroke);
        // Right-aligned in the text box (11 to 363), less the glyph's side bearing.
        EXPECT_NEAR(extent.maxX(), 363 - 4, 2);
    }
}

// Without a stroke colour the glyphs are filled only: the same pixels as an
// outline in a fully transparent colour, and thinner than a visible one.
TEST(WatermarkBurnIn, NoStrokeColourMeansNoOutline) {
    ImageRef src = testing_support::solidImage(300, 80, Color::white());
    AddWatermarkObject w = watermark(Rect(0, 0, 1, 1), 0.6f, "Wm");
    w.color = Color(0, 0.5, 0);
    AddWatermarkObject none = w, invisible = w, visible = w;
    none.strokeColor.reset();
    invisible.strokeColor = Color::clear();
    visible.strokeColor = w.color;
    const ImageRef noneOut = U().addWaterMarkToImage(src, "", none);
    const ImageRef invisibleOut = U().addWaterMarkToImage(src, "", invisible);
    const ImageRef visibleOut = U().addWaterMarkToImage(src, "", visible);
    ASSERT_TRUE(noneOut && invisibleOut && visibleOut);
    const size_t filled = ink(*noneOut, Rgba{255, 255, 255, 255}).size();
    EXPECT_GT(filled, 300u);
    EXPECT_TRUE(noneOut->bitmap() == invisibleOut->bitmap());
    EXPECT_GT(ink(*visibleOut, Rgba{255, 255, 255, 255}).size(), filled + filled / 20);
}

TEST(FontFitting, SizesTheFontToFillTheArea) {
    Font helvetica = Font::named("Helvetica", 30);
    Size at12 = sizeOfText("Fit me", helvetica.withSize(12));
    // Twice as wide, four times as tall: the width limits, at 24 points.
    Font fitted = U().fontSizedForAreaSize(Size(2 * at12.width, 4 * at12.height), "Fit me", helvetica);
    EXPECT_FLOAT_EQ(float(fitted.pointSize()), 24);
    EXPECT_EQ(fitted.family(), helvetica.family());
    EXPECT_FLOAT_EQ(float(U().fontSizedForAreaSize(Size(10 * at12.width, at12.height / 2), "Fit me", helvetica)
                              .pointSize()),
                    6);
    EXPECT_EQ(U().fontSizedForAreaSize(Size(100, 100), "", helvetica).pointSize(), 30);
    EXPECT_EQ(U().fontSizedForAreaSize(Size(0, 0), "Fit me", helvetica).pointSize(), 1);
}

// The record's alpha is the text's opacity: blue at half over the yellow
// box gives the even mix inside the glyphs, and no pixel of opaque blue.
TEST(WatermarkBurnIn, TextAtTheRecordsOpacity) {
    ImageRef src = testing_support::solidImage(800, 400, Color::white());
    AddWatermarkObject w = watermark(Rect(0.1, 0.1, 0.8, 0.5), 0.2f, "HIM");
    w.bgColor = Color(1, 1, 0);
    w.color = Color(0, 0, 1);
    w.alpha = 0.5f;
    w.strokeColor = std::nullopt;
    ImageRef out = U().addWaterMarkToImage(src, "", w);
    ASSERT_TRUE(out);
    int mixed = 0, opaqueBlue = 0;
    for (int y = 0; y < out->pixelsHigh(); ++y)
        for (int x = 0; x < out->pixelsWide(); ++x) {
            const Rgba c = pixelAt(*out, x, y);
            mixed += std::abs(c.r - 128) <= 1 && std::abs(c.g - 128) <= 1 && std::abs(c.b - 128) <= 1 && c.a == 255;
            opaqueBlue += c.b > 200 && c.r < 60;
        }
    EXPECT_GT(mixed, 1000);
    EXPECT_EQ(opaqueBlue, 0);
}
