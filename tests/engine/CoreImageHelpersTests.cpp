// Filter-image helpers of the shared object: conversions, the mask flip and
// vortex, the darkening overlay, the cut-out, renders into rectangles,
// vectors and centring.

#include <gtest/gtest.h>

#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using namespace platform;
using namespace platform::filters;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

Utils& U() { return Utils::sharedUtils(); }

// White above, black below (y up: the upper half white).
ImageRef halfWhite(int w, int h) {
    ImageRef img = Image::make(Size(w, h), Color::black());
    GraphicsContext ctx(*img);
    ctx.setFillColor(Color::white());
    ctx.fillRect(Rect(0, h / 2.0, w, h / 2.0));
    return img;
}

// Stripes of 10 points alternating black and white, left to right.
ImageRef stripes(int w, int h) {
    QImage px(w, h, Image::kFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.setPixelColor(x, y, (x / 10) % 2 ? Qt::white : Qt::black);
    return Image::fromQImage(px);
}

}  // namespace

TEST(CoreImageHelpers, Conversions) {
    // Two pixels a point: the plain conversion keeps the pixel extent.
    QImage px(8, 6, Image::kFormat);
    px.fill(QColor(10, 200, 30));
    const ImageRef hiDpi = Image::fromQImage(px, Size(4, 3));
    const FilterImageRef f = U().ciImageFromNSImage(hiDpi);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->extent(), Rect(0, 0, 8, 6));
    const ImageRef back = U().imageFromCIImage(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), Size(8, 6));
    EXPECT_EQ(pixelAt(*back, 3, 3), (Rgba{10, 200, 30, 255}));
    EXPECT_FALSE(U().ciImageFromNSImage(nullptr));
    EXPECT_FALSE(U().imageFromCIImage(nullptr));
    EXPECT_FALSE(U().imageFromCIImage(f->imageByClampingToExtent()));
}

TEST(CoreImageHelpers, MaskFlipDrawsOverTheMaskItself) {
    const ImageRef mask = halfWhite(6, 4);
    const ImageRef flipped = U().transFormMaskImage(mask, mask->size());
    EXPECT_EQ(flipped, mask);  // the same object, its picture mirrored
    EXPECT_EQ(pixelAt(*mask, 2, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*mask, 2, 3), (Rgba{255, 255, 255, 255}));
    // Rows from the top 0..3 in four greys; a size of 6 × 2 mirrors the lower
    // two rows (y up: the rectangle (0, 0, 6, 2)) and leaves the upper two.
    QImage rows(6, 4, Image::kFormat);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) rows.setPixelColor(x, y, QColor(40 * y, 40 * y, 40 * y));
    const ImageRef banded = Image::fromQImage(rows);
    U().transFormMaskImage(banded, Size(6, 2));
    const int want[] = {0, 40, 120, 80};
    for (int y = 0; y < 4; ++y) EXPECT_NEAR(pixelAt(*banded, 3, y).r, want[y], 1) << y;  // through linear light
    // Where the mirrored picture is clear, the mask keeps what it had: a clear
    // upper half over red mirrors to red over clear, drawn on the red mask.
    const ImageRef lowerRed = Image::make(Size(4, 4));
    {
        GraphicsContext ctx(*lowerRed);
        ctx.setFillColor(Color(1, 0, 0));
        ctx.fillRect(Rect(0, 0, 4, 2));
    }
    U().transFormMaskImage(lowerRed, lowerRed->size());
    for (int y = 0; y < 4; ++y) {
        const Rgba p = pixelAt(*lowerRed, 1, y);
        EXPECT_EQ(p.r, 255) << y;
        EXPECT_EQ(p.g, 0) << y;
        EXPECT_GE(p.a, 254) << y;
    }
    // Nothing to draw leaves the mask as it was.
    const ImageRef noPixels = std::make_shared<Image>(QImage(), Size(4, 4));
    EXPECT_EQ(U().transFormMaskImage(noPixels, Size(4, 4)), noPixels);
    EXPECT_EQ(U().transFormMaskImage(mask, Size(0, 4)), mask);
    EXPECT_FALSE(U().transFormMaskImage(nullptr, Size(4, 4)));
}

TEST(CoreImageHelpers, MaskVortex) {
    const ImageRef mask = stripes(200, 200);
    CoreFilterObject settings;
    for (float twist : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        settings.motionRadialTwist = twist;
        EXPECT_EQ(U().applyfilterOnMaskImage(mask, std::nullopt, settings), mask) << twist;
    }
    // The centre is taken as stored, a fraction read as points: (0.5, 0.5)
    // turns only the lower-left corner, within the radius 50, by the angle
    // 90·(1 − ρ/50)² radians.
    settings.motionblurCenter = Point(0.5, 0.5);
    settings.motionRadialTwist = 45;
    const ImageRef twisted = U().applyfilterOnMaskImage(mask, std::nullopt, settings);
    ASSERT_TRUE(twisted);
    EXPECT_EQ(twisted->size(), Size(200, 200));
    // The pixel centred on (3.5, 15.5) (ρ = 15.4, turned by 4.35 rad) reads
    // (11.7, 10.9), in the white stripe 10..20; (5.5, 20.5) reads (11.7, 17.8).
    EXPECT_EQ(pixelAt(*mask, 3, 184), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*twisted, 3, 184), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*twisted, 5, 179), (Rgba{255, 255, 255, 255}));
    // (40.5, 40.5) is 56.6 from the centre, beyond the radius; so is all of the middle.
    EXPECT_EQ(pixelAt(*twisted, 40, 159), pixelAt(*mask, 40, 159));
    int changedInTheMiddle = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 80; x < 120; ++x) changedInTheMiddle += pixelAt(*twisted, x, y) != pixelAt(*mask, x, y);
    EXPECT_EQ(changedInTheMiddle, 0);
    // The twist only switches it on: any positive twist gives the same vortex.
    settings.motionRadialTwist = 0.1f;
    const ImageRef lighter = U().applyfilterOnMaskImage(mask, std::nullopt, settings);
    ASSERT_TRUE(lighter);
    EXPECT_EQ(lighter->bitmap(), twisted->bitmap());
}

TEST(CoreImageHelpers, DarkeningOverlay) {
    // Black at alpha a as the overlay's top on an opaque grey b (encoded):
    // the overlay of black is 0 for b ≤ 0.5 and 2b − 1 above, mixed in by a.
    struct Case {
        int grey;
        float alpha;
        double want;  // encoded
    } cases[] = {{64, 0, 64 / 255.0},
                 {64, 1, 0},
                 {64, 0.5f, 0.5 * 64 / 255.0},
                 {191, 0.5f, 0.5 * 191 / 255.0 + 0.5 * (2 * 191 / 255.0 - 1)},
                 {191, 1, 2 * 191 / 255.0 - 1}};
    for (const Case& c : cases) {
        const Color grey = Color::fromRGBA8(uint8_t(c.grey), uint8_t(c.grey), uint8_t(c.grey));
        const FilterImageRef picture = FilterImage::imageWithImage(*Image::make(Size(4, 4), grey));
        const FilterImageRef out = U().addTransparentImageOnImage(picture, c.alpha, 99);
        ASSERT_TRUE(out) << c.alpha;
        const ImageRef px = FilterContext().render(out, Rect(0, 0, 4, 4));
        ASSERT_TRUE(px) << c.alpha;
        const Rgba p = pixelAt(*px, 1, 1);
        EXPECT_NEAR(p.r, 255 * c.want, 1) << c.grey << " at " << c.alpha;
        EXPECT_EQ(p.a, 255);
    }
    EXPECT_FALSE(U().addTransparentImageOnImage(nullptr, 0.5f, 0));
}

TEST(CoreImageHelpers, CutOut) {
    const ImageRef picture = Image::make(Size(5, 5), Color(1, 0, 0));
    struct Case {
        Color overlay;
        Rgba want;
    } cases[] = {{Color::clear(), {255, 0, 0, 255}}, {Color::black(), {0, 0, 0, 0}}, {Color::white(0.5), {255, 0, 0, 128}}};
    for (const Case& c : cases) {
        const ImageRef out = U().substractOverlayImageFromImage(picture, Image::make(Size(5, 5), c.overlay));
        ASSERT_TRUE(out);
        const Rgba p = pixelAt(*out, 2, 2);
        EXPECT_NEAR(p.a, c.want.a, 1);
        if (c.want.a) {
            EXPECT_EQ(p.r, 255);
        }
    }
    EXPECT_FALSE(U().substractOverlayImageFromImage(nullptr, picture));
}

TEST(CoreImageHelpers, RenderIntoRectangle) {
    const FilterImageRef blue = FilterImage::imageWithImage(*Image::make(Size(4, 4), Color(0, 0, 1)));
    const ImageRef out = U().getDrawedImage_WithSize_InRect_FromRect(blue, Size(10, 10), Rect(6, 0, 4, 4), Rect(0, 0, 4, 4));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelAt(*out, 8, 8), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*out, 2, 8).a, 0);
    const ImageRef empty = U().getDrawedImage_WithSize_InRect_FromRect(nullptr, Size(3, 3), Rect(0, 0, 3, 3), Rect(0, 0, 3, 3));
    ASSERT_TRUE(empty);
    EXPECT_EQ(pixelAt(*empty, 1, 1).a, 0);
}

TEST(CoreImageHelpers, VectorsAndCentring) {
    const Rect r(1.5, -2, 30, 40.25);
    EXPECT_EQ(U().cgRectWithCiVector(U().ciVectorWithCGRect(r)), r);
    EXPECT_EQ(U().cgPointWithCiVector(Vector{3, 4, 5, 6}), Point(3, 4));
    struct Case {
        Rect rect, outer, want;
    } cases[] = {{{0, 0, 10, 20}, {0, 0, 100, 50}, {45, 15, 10, 20}},
                 {{7, 7, 10, 10}, {100, 200, 10, 10}, {100, 200, 10, 10}},
                 {{0, 0, 50, 50}, {0, 0, 10, 10}, {-20, -20, 50, 50}}};
    for (const Case& c : cases) EXPECT_EQ(Utils::centerRect(c.rect, c.outer), c.want);
}
