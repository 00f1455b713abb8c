// The blend, compositing, hue, box-blur, bloom and monochrome filters:
// properties of their formulas on tiny pictures.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::filters;
using testing_support::pixelAt;
using testing_support::Rgba;
using testing_support::solidImage;

namespace {

FilterImageRef filterImage(const ImageRef& image) { return FilterImage::imageWithImage(*image); }

FilterImageRef solid(int w, int h, const Color& c) { return filterImage(solidImage(w, h, c)); }

// Renders the w × h pixels at the origin through a fresh context. Whatever a filter adds outside
// that area, such as the margin of a blur, is cut off, so pixel positions still match those of the
// source picture.
ImageRef render(const FilterImageRef& image, int w, int h) { return FilterContext().render(image, Rect(0, 0, w, h)); }

// The output of a filter of two images.
FilterImageRef composite(const char* name, const FilterImageRef& input, const FilterImageRef& background) {
    FilterRef f = Filter::filterWithName(name);
    // The two images are not interchangeable: source-out keeps the input where the background is
    // clear, so swapping the keys would change the result.
    f->setValue(input, kCIInputImageKey);
    f->setValue(background, kCIInputBackgroundImageKey);
    return f->outputImage();
}

// Keys that are not listed keep the filter's defaults, and an empty list runs it on defaults
// alone. A null output is handed on as it is, so callers can check that a value was refused.
FilterImageRef withNumbers(const char* name, const FilterImageRef& input,
                           std::initializer_list<std::pair<const char*, double>> numbers) {
    FilterRef f = Filter::filterWithName(name);
    f->setValue(input, kCIInputImageKey);
    for (const auto& [key, value] : numbers) f->setValue(value, key);
    return f->outputImage();
}

void expectNear(Rgba got, Rgba want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

}  // namespace

TEST(HelperFilters, DefaultsAndMissingImages) {
    struct Case {
        const char* name;
        const char* key;
        double value;
    } cases[] = {{"CIHueAdjust", "inputAngle", 0},       {"CIBoxBlur", "inputRadius", 10},
                 {"CIBloom", "inputRadius", 10},         {"CIBloom", "inputIntensity", 1},
                 {"CIColorMonochrome", "inputIntensity", 1}};
    for (const Case& c : cases) {
        FilterRef f = Filter::filterWithName(c.name);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->numberForKey(c.key), c.value) << c.name << " " << c.key;
        EXPECT_FALSE(f->outputImage()) << c.name << " without an image";
    }
    // The input is set here, so a null output can only come from the absent background.
    for (const char* name : {"CIOverlayBlendMode", "CIMultiplyCompositing", "CISourceOutCompositing"}) {
        FilterRef f = Filter::filterWithName(name);
        ASSERT_TRUE(f) << name;
        f->setValue(solid(2, 2, Color::white()), kCIInputImageKey);
        EXPECT_FALSE(f->outputImage()) << name << " without a background";
    }
    EXPECT_EQ(Filter::filterWithName("CIColorMonochrome")->colorForKey("inputColor"), Color(0.6, 0.45, 0.3));
}

TEST(HelperFilters, TwoImageFormulas) {
    // One grey on either side of the middle, to take both branches of overlay. White over 64 gives
    // 2 · 64 = 128; black over 191 gives 255 − 2 · (255 − 191) = 127.
    const Color grey25 = Color::fromRGBA8(64, 64, 64), grey75 = Color::fromRGBA8(191, 191, 191);
    struct Case {
        const char* name;
        Color input, background;
        Rgba want;
    } cases[] = {
        // Overlay: 2·s·b over a dark background, 1 − 2(1 − s)(1 − b) over a light one.
        {"CIOverlayBlendMode", Color::white(), grey25, {128, 128, 128, 255}},
        {"CIOverlayBlendMode", Color::black(), grey75, {127, 127, 127, 255}},
        {"CIOverlayBlendMode", Color::clear(), grey75, {191, 191, 191, 255}},
        // A background of white or black stays: overlay keeps the extremes.
        {"CIOverlayBlendMode", Color(0.3, 0.6, 0.9), Color::white(), {255, 255, 255, 255}},
        // Multiply: white is neutral, black gives black, clear shows the other.
        {"CIMultiplyCompositing", Color::white(), Color(0.2, 0.4, 0.8), {51, 102, 204, 255}},
        {"CIMultiplyCompositing", Color::black(), Color(0.2, 0.4, 0.8), {0, 0, 0, 255}},
        {"CIMultiplyCompositing", Color::clear(), Color(0.2, 0.4, 0.8), {51, 102, 204, 255}},
        {"CIMultiplyCompositing", Color(0.2, 0.4, 0.8), Color::clear(), {51, 102, 204, 255}},
        // Source out: the input where the background is clear, nothing where it is opaque.
        {"CISourceOutCompositing", Color(1, 0, 0), Color::clear(), {255, 0, 0, 255}},
        {"CISourceOutCompositing", Color(1, 0, 0), Color::black(), {0, 0, 0, 0}},
        {"CISourceOutCompositing", Color(1, 0, 0), Color::black(0.5), {255, 0, 0, 127}},
    };
    for (const Case& c : cases) {
        const FilterImageRef out = composite(c.name, solid(3, 3, c.input), solid(3, 3, c.background));
        ASSERT_TRUE(out) << c.name;
        const ImageRef px = render(out, 3, 3);
        ASSERT_TRUE(px);
        // The tolerance of 2 covers the rounding of halves: a half-covering background leaves 127
        // or 128 of the input's alpha.
        expectNear(pixelAt(*px, 1, 1), c.want, 2, c.name);
    }
}

// The clear background is larger than the input, yet the result stays 4 × 3, because beyond the
// input there is nothing to let through.
TEST(HelperFilters, SourceOutKeepsTheInputExtent) {
    const FilterImageRef out =
        composite("CISourceOutCompositing", solid(4, 3, Color::white()), solid(10, 10, Color::clear()));
    EXPECT_EQ(out->extent(), Rect(0, 0, 4, 3));
}

TEST(HelperFilters, HueAdjust) {
    // A third of a full turn in radians, which carries each primary colour onto the next.
    const double third = 2 * M_PI / 3;
    struct Case {
        Color in;
        double angle;
        Rgba want;
    } cases[] = {
        {Color(1, 0, 0), 0, {255, 0, 0, 255}},
        {Color(1, 0, 0), third, {0, 255, 0, 255}},       // red to green
        {Color(0, 1, 0), third, {0, 0, 255, 255}},       // green to blue
        {Color(1, 0, 0), 2 * M_PI, {255, 0, 0, 255}},    // a full turn
        {Color::fromRGBA8(90, 90, 90), 1.0, {90, 90, 90, 255}},  // greys stay
    };
    for (const Case& c : cases) {
        const ImageRef px = render(withNumbers("CIHueAdjust", solid(2, 2, c.in), {{"inputAngle", c.angle}}), 2, 2);
        ASSERT_TRUE(px);
        expectNear(pixelAt(*px, 0, 0), c.want, 1, "angle " + std::to_string(c.angle));
    }
}

TEST(HelperFilters, BoxBlurAveragesASquare) {
    // One white pixel in the middle of a clear 7×7 picture, radius 1: every
    // pixel of the 3×3 around it holds a ninth of it.
    QImage dot(7, 7, Image::kFormat);
    dot.fill(Qt::transparent);
    dot.setPixelColor(3, 3, Qt::white);
    const FilterImageRef out = withNumbers("CIBoxBlur", filterImage(Image::fromQImage(dot)), {{"inputRadius", 1}});
    ASSERT_TRUE(out);
    // Radius 1 adds one pixel on every side: the origin moves to −1 and 7 grows to 7 + 2 = 9.
    EXPECT_EQ(out->extent(), Rect(-1, -1, 9, 9));
    const ImageRef px = render(out, 7, 7);
    ASSERT_TRUE(px);
    // 255 / 9 is about 28.3, so with this tolerance alphas of 27 to 29 pass.
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x) EXPECT_NEAR(pixelAt(*px, x, y).a, 255 / 9.0, 1.5) << x << "," << y;
    // Both spots lie one step outside the 3×3 square, at its side and at its corner. They must be
    // exactly 0, since a box has a hard edge and no tail.
    EXPECT_EQ(pixelAt(*px, 1, 3).a, 0);
    EXPECT_EQ(pixelAt(*px, 5, 5).a, 0);
    // A flat picture stays flat inside; radius 0 changes nothing.
    const FilterImageRef flat = solid(9, 9, Color(0.2, 0.5, 0.7));
    const ImageRef flatBlurred = render(withNumbers("CIBoxBlur", flat, {{"inputRadius", 2}}), 9, 9);
    ASSERT_TRUE(flatBlurred);
    // The 5×5 box around (4, 4) lies wholly inside the picture, so no clear pixels from outside
    // thin it out. 0.2, 0.5 and 0.7 of 255 round to 51, 128 and 179.
    expectNear(pixelAt(*flatBlurred, 4, 4), {51, 128, 179, 255}, 1, "flat");
    const FilterImageRef unblurred = withNumbers("CIBoxBlur", flat, {{"inputRadius", 0}});
    ASSERT_TRUE(unblurred);
    // Compares the nodes and not the pixels: with radius 0 the input's own node comes out, with no
    // blur step added.
    EXPECT_EQ(unblurred->node(), flat->node());
    // A negative radius gives no image; it is not clamped to 0.
    EXPECT_FALSE(withNumbers("CIBoxBlur", flat, {{"inputRadius", -1}}));
}

TEST(HelperFilters, BloomOnlyBrightens) {
    const FilterImageRef picture = solid(12, 12, Color(0.3, 0.3, 0.3));
    // With intensity 0 the result must equal the plain picture exactly, so both are rendered the
    // same way and compared without a tolerance.
    const ImageRef none = render(withNumbers("CIBloom", picture, {{"inputIntensity", 0}}), 12, 12);
    const ImageRef plain = render(picture, 12, 12);
    ASSERT_TRUE(none && plain);
    EXPECT_EQ(pixelAt(*none, 6, 6), pixelAt(*plain, 6, 6));
    const ImageRef bloomed = render(withNumbers("CIBloom", picture, {{"inputRadius", 2}, {"inputIntensity", 1}}), 12, 12);
    ASSERT_TRUE(bloomed);
    // Both edges and the middle, because at an edge the blur also takes in clear pixels from
    // outside, which must neither darken the picture nor thin its alpha.
    for (int x : {0, 6, 11}) {
        const Rgba p = pixelAt(*bloomed, x, 6);
        // 0.3 · 255 = 76.5 is stored as 77 at most, so anything above that is light the bloom
        // added.
        EXPECT_GT(p.r, 77) << x;
        EXPECT_LE(p.r, 255);
        EXPECT_EQ(p.a, 255);
    }
    // Nothing leaks outside the picture.
    EXPECT_EQ(withNumbers("CIBloom", picture, {})->extent(), Rect(0, 0, 12, 12));
}

// At full intensity the result is the pixel's luma times the tone. White has luma 1 and becomes
// the tone itself, 0.75 · 255 = 191, while red weighs about 0.21 and gives 54. At intensity 0 the
// input comes through unchanged.
TEST(HelperFilters, ColorMonochrome) {
    struct Case {
        Color in, tone;
        double intensity;
        Rgba want;
    } cases[] = {
        {Color::white(), Color(0.75, 0.75, 0.75), 1, {191, 191, 191, 255}},
        {Color(1, 0, 0), Color(1, 1, 1), 1, {54, 54, 54, 255}},  // the luma of red
        {Color(1, 0, 0), Color(1, 1, 1), 0, {255, 0, 0, 255}},
        {Color::white(), Color(1, 0.5, 0), 1, {255, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        FilterRef f = Filter::filterWithName("CIColorMonochrome");
        f->setValue(solid(2, 2, c.in), kCIInputImageKey);
        f->setValue(c.tone, "inputColor");
        f->setValue(c.intensity, "inputIntensity");
        const ImageRef px = render(f->outputImage(), 2, 2);
        ASSERT_TRUE(px);
        expectNear(pixelAt(*px, 0, 0), c.want, 1, "intensity " + std::to_string(c.intensity));
    }
}
