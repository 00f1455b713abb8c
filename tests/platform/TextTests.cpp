// Fonts by name, measuring, and where drawn text lands in y-up and flipped
// contexts: alignment, outline and fill, clipping.

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextDrawing.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// Bounding box of the pixels that are not white, in y-up points (one pixel
// a point); empty when there are none.
Rect inkBounds(const Image& img) {
    int x0 = img.pixelsWide(), x1 = -1, top = img.pixelsHigh(), bottom = -1;
    for (int y = 0; y < img.pixelsHigh(); ++y)
        for (int x = 0; x < img.pixelsWide(); ++x)
            if (pixelAt(img, x, y) != Rgba{255, 255, 255, 255}) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (x1 < 0) return RectZero;
    return {double(x0), double(img.pixelsHigh() - 1 - bottom), double(x1 - x0 + 1), double(bottom - top + 1)};
}

int countPixels(const Image& img, Rgba colour) {
    int n = 0;
    for (int y = 0; y < img.pixelsHigh(); ++y)
        for (int x = 0; x < img.pixelsWide(); ++x) n += pixelAt(img, x, y) == colour;
    return n;
}

ImageRef drawn(Size size, const std::string& text, const Rect& box, const TextAttributes& attrs, bool flipped = false) {
    ImageRef img = Image::make(size, Color::white());
    GraphicsContext ctx(*img, flipped);
    drawText(ctx, text, box, attrs);
    return img;
}

TextAttributes black(double size, TextAlignment alignment = TextAlignment::Left) {
    TextAttributes a;
    a.font = Font::named("Helvetica", size);
    a.alignment = alignment;
    return a;
}

}  // namespace

TEST(Font, NamedFamiliesMapToInstalledFreeFaces) {
    struct Case {
        const char* name;
        const char* family;
    } cases[] = {
        {"Helvetica", "Liberation Sans"},      {"Helvetica Neue", "Liberation Sans"}, {"Arial", "Liberation Sans"},
        {"Times", "Liberation Serif"},         {"Courier", "Liberation Mono"},        {"Courier New", "Liberation Mono"},
        {"liberation mono", "Liberation Mono"}, {"DejaVu Serif", "DejaVu Serif"},
    };
    for (const Case& c : cases) EXPECT_EQ(Font::named(c.name, 12).family(), c.family) << c.name;
    EXPECT_EQ(Font().family(), "Liberation Sans");
    EXPECT_EQ(Font().pointSize(), 12);
    // An unknown name still draws, with an installed face, and keeps its name.
    Font unknown = Font::named("No Such Family Anywhere", 30);
    EXPECT_FALSE(unknown.family().empty());
    EXPECT_EQ(unknown.name(), "No Such Family Anywhere");
    EXPECT_GT(sizeOfText("Hello", unknown).width, 0);
}

TEST(Font, SizesBelowOnePointBecomeOnePoint) {
    EXPECT_EQ(Font::named("Helvetica", 0).pointSize(), 1);
    EXPECT_EQ(Font::named("Helvetica", -5).pointSize(), 1);
    EXPECT_EQ(Font::named("Helvetica", NAN).pointSize(), 1);
    EXPECT_EQ(Font::named("Helvetica", 7.5).withSize(0.2).pointSize(), 1);
    EXPECT_EQ(Font::named("Helvetica", 7.5).withSize(31.25).pointSize(), 31.25);
}

TEST(TextMeasuring, ScalesWithSizeAndCountsLines) {
    Size s12 = sizeOfText("Watermark", Font::named("Helvetica", 12));
    Size s24 = sizeOfText("Watermark", Font::named("Helvetica", 24));
    EXPECT_GT(s12.width, 30);
    EXPECT_NEAR(s24.width, 2 * s12.width, 0.1);
    // A point of font size is a point of height: a line is about 1.15 em
    // (whole points of ascent and descent).
    EXPECT_NEAR(s12.height, 12 * 1.15, 1.0);
    EXPECT_NEAR(s24.height, 24 * 1.15, 1.0);
    Size two = sizeOfText("Watermark\nWatermark", Font::named("Helvetica", 12));
    EXPECT_NEAR(two.height, 2 * s12.height, 0.01);
    EXPECT_NEAR(two.width, s12.width, 0.01);
    EXPECT_EQ(sizeOfText("", Font()), SizeZero);
}

// A full stop sits on the baseline: upright text puts its ink in the lower
// part of the first line, which lies at the top of the box.
TEST(TextDrawing, FirstLineAtTheTopAndUprightInBothOrientations) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        ImageRef img = drawn(Size(100, 100), ".", Rect(10, 0, 80, 100), black(40), flipped);
        Rect ink = inkBounds(*img);
        ASSERT_FALSE(ink.isEmpty());
        // Distance from the box's top (y-up: from 100 down; flipped: from 0 up).
        double fromTop = flipped ? img->size().height - ink.minY() : 100 - ink.minY();
        EXPECT_GT(fromTop, 40 * 0.5);
        EXPECT_LT(fromTop, 40 * 1.15);
        EXPECT_LT(ink.minX(), 20);
    }
}

TEST(TextDrawing, AlignmentPlacesLinesInTheBox) {
    const Rect box(20, 10, 160, 50);
    double left = inkBounds(*drawn(Size(200, 60), "Ab", box, black(20, TextAlignment::Left))).minX();
    Rect right = inkBounds(*drawn(Size(200, 60), "Ab", box, black(20, TextAlignment::Right)));
    Rect centre = inkBounds(*drawn(Size(200, 60), "Ab", box, black(20, TextAlignment::Center)));
    EXPECT_NEAR(left, 20, 2);
    EXPECT_NEAR(right.maxX(), 180, 2);
    EXPECT_NEAR(centre.midX(), 100, 2);
    EXPECT_EQ(textAlignmentFromCode(1), TextAlignment::Right);
    EXPECT_EQ(textAlignmentFromCode(2), TextAlignment::Center);
    EXPECT_EQ(textAlignmentFromCode(9), TextAlignment::Natural);
}

// An "I" 100 points tall has a stem about 9 points wide: its middle is
// filled, its edges outlined.
TEST(TextDrawing, NegativeStrokeWidthFillsAndOutlines) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    TextAttributes a = black(100);
    a.foregroundColor = Color(1, 0, 0);
    a.strokeColor = Color(0, 0, 1);
    const Rect box(0, 0, 100, 140);
    struct Case {
        double width;
        bool fill, outline;
    } cases[] = {{0, true, false}, {-4, true, true}, {4, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        a.strokeWidth = c.width;
        ImageRef img = drawn(Size(100, 140), "I", box, a);
        EXPECT_EQ(countPixels(*img, red) > 20, c.fill);
        EXPECT_EQ(countPixels(*img, blue) > 20, c.outline);
    }
    // No stroke colour outlines in the text colour.
    a.strokeColor.reset();
    a.strokeWidth = 4;
    ImageRef img = drawn(Size(100, 140), "I", box, a);
    EXPECT_GT(countPixels(*img, red), 20);
    EXPECT_EQ(countPixels(*img, blue), 0);
}

// Lines of 14 points are about 16 tall: a box 40 tall holds two of them.
TEST(TextDrawing, WrapsToTheBoxAndKeepsInkInside) {
    const Rect box(30, 20, 60, 40);
    ImageRef img = drawn(Size(120, 80), "wrapping words that never fit", box, black(14));
    Rect ink = inkBounds(*img);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(box.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GT(ink.height(), 20);  // two lines show
    EXPECT_GT(ink.minY(), box.minY() + 3);  // and no cut-off third
    // A box lower than one line still shows the first, clipped.
    Rect tight(30, 20, 60, 8);
    Rect clipped = inkBounds(*drawn(Size(120, 80), "wrapping words", tight, black(14)));
    EXPECT_FALSE(clipped.isEmpty());
    EXPECT_TRUE(tight.contains(clipped));
    EXPECT_EQ(inkBounds(*drawn(Size(120, 80), "text", Rect(30, 20, 0, 30), black(14))), RectZero);
    EXPECT_EQ(inkBounds(*drawn(Size(120, 80), "", box, black(14))), RectZero);
}
