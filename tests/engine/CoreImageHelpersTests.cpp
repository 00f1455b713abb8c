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

int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.pixelsHigh(); ++y)
        for (int x = 0; x < a.pixelsWide(); ++x) n += pixelAt(a, x, y) != pixelAt(b, x, y);
    return n;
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

TEST(CoreImageHelpers, MaskFlipMakesANewImage) {
    const ImageRef mask = halfWhite(6, 4);
    const QImage before = mask->bitmap().copy();
    const ImageRef flipped = U().transFormMaskImage(mask, mask->size());
    ASSERT_TRUE(flipped);
    EXPECT_NE(flipped, mask);
    EXPECT_EQ(mask->bitmap(), before);  // the caller's mask is left alone
    EXPECT_EQ(pixelAt(*flipped, 2, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*flipped, 2, 3), (Rgba{255, 255, 255, 255}));
    // A clear mask mirrors to clear, not to the old content under it.
    const ImageRef clear = Image::make(Size(4, 4));
    EXPECT_EQ(pixelAt(*U().transFormMaskImage(clear, clear->size()), 1, 1).a, 0);
    EXPECT_FALSE(U().transFormMaskImage(nullptr, Size(4, 4)));
}

TEST(CoreImageHelpers, MaskVortex) {
    const ImageRef mask = stripes(200, 200);
    CoreFilterObject settings;
    for (float twist : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        settings.motionRadialTwist = twist;
        EXPECT_EQ(U().applyfilterOnMaskImage(mask, std::nullopt, settings), mask) << twist;
    }
    // The centre is a fraction of the mask: (0.75, 0.5) twists around (150, 100).
    settings.motionblurCenter = Point(0.75, 0.5);
    settings.motionRadialTwist = 45;
    const ImageRef twisted = U().applyfilterOnMaskImage(mask, std::nullopt, settings);
    ASSERT_TRUE(twisted);
    EXPECT_EQ(twisted->size(), Size(200, 200));
    EXPECT_EQ(pixelAt(*twisted, 20, 100), pixelAt(*mask, 20, 100));  // far from the centre
    EXPECT_EQ(pixelAt(*twisted, 5, 195), pixelAt(*mask, 5, 195));    // the lower-left corner is not
    int changedNearCentre = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 130; x < 170; ++x) changedNearCentre += pixelAt(*twisted, x, y) != pixelAt(*mask, x, y);
    EXPECT_GT(changedNearCentre, 100);
    // The twist is the angle: another twist gives another picture.
    settings.motionRadialTwist = 10;
    const ImageRef lighter = U().applyfilterOnMaskImage(mask, std::nullopt, settings);
    EXPECT_GT(differingPixels(*lighter, *twisted), 50);
}

TEST(CoreImageHelpers, DarkeningOverlay) {
    const FilterImageRef picture = FilterImage::imageWithImage(*Image::make(Size(4, 4), Color::gray(0.25)));
    struct Case {
        float alpha;
        int atMost, atLeast;
    } cases[] = {{0, 64, 64}, {1, 0, 0}, {0.5f, 40, 25}};
    for (const Case& c : cases) {
        const FilterImageRef out = U().addTransparentImageOnImage(picture, c.alpha, 99);
        ASSERT_TRUE(out) << c.alpha;
        const ImageRef px = FilterContext().render(out, Rect(0, 0, 4, 4));
        const Rgba p = pixelAt(*px, 1, 1);
        EXPECT_LE(p.r, c.atMost + 1) << c.alpha;
        EXPECT_GE(p.r, c.atLeast - 1) << c.alpha;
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
