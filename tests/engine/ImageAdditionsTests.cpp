// The image additions: colour conversions, selective and single-filter
// effects, glow, gradients, light, vignette, tint; bytes, darkness, the
// three-way selection, split and mosaic; enhancement and red eyes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/NSImageAdditions.h"
#include "engine/NSImageEnhance.h"
#include "platform/filters/ColorSpace.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/engine/FilterFormulas.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using namespace engine::NSImageAdditions;
using namespace platform;
using platform::filters::srgbDecodeExact;
using platform::filters::srgbEncodeExact;
using testing_support::encoded;
using testing_support::Encoded;
using testing_support::pixelAt;
using testing_support::Rgba;
using testing_support::solidImage;

namespace {

// An image of w × h points with `scale` pixels a point, one colour.
ImageRef scaledSolid(int w, int h, int scale, const QColor& c) {
    // The pixel buffer is w·scale by h·scale, while the Size given with it stays in points; this
    // gap is what the tests at two pixels a point rely on. scaledSolid(10, 10, 2, c) holds 20 × 20
    // pixels and reports a size of 10 × 10.
    QImage px(w * scale, h * scale, Image::kFormat);
    px.fill(c);
    return Image::fromQImage(px, Size(w, h));
}

// Both bitmaps are brought to one format first, because QImage's == also fails on a difference of
// format. The comparison is then exact, byte for byte, and the size in points takes no part in it.
bool samePixels(const Image& a, const Image& b) {
    return a.bitmap().convertToFormat(Image::kFormat) == b.bitmap().convertToFormat(Image::kFormat);
}

// The image with its lower `rows` pixel rows (from the bottom) in another colour.
ImageRef twoBands(int w, int h, int rows, const QColor& bottom, const QColor& top) {
    // QImage counts rows from the top, so the lower band is y >= h - rows: with h = 4 and rows = 2
    // it is y = 2 and 3. With rows = 0 the picture is wholly the top colour.
    QImage px(w, h, Image::kFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.setPixelColor(x, y, y >= h - rows ? bottom : top);
    return Image::fromQImage(px);
}

// 8 × 8 pixels shown as 4 × 4 points: red top left, green top right, blue
// bottom left, white bottom right, 4 × 4 pixels each.
ImageRef quadrants() {
    // The Size at the end halves the pixel dimensions. Code that walked the bitmap by its size in
    // points would see 4 × 4 pixels, which is the red quadrant alone, so a mistake of scale shows
    // as a wrong colour.
    QImage px(8, 8, Image::kFormat);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            px.setPixelColor(x, y, y < 4 ? (x < 4 ? QColor(255, 0, 0) : QColor(0, 255, 0))
                                         : (x < 4 ? QColor(0, 0, 255) : QColor(255, 255, 255)));
    return Image::fromQImage(px, Size(4, 4));
}

// The receiving image of the additions that work on their argument: a size
// no argument has, so a result that took it would show.
const ImageRef& receiver() {
    // A function-local static, made on first use and then shared by the tests that call this
    // helper. It must stay unmodified, or one test could change what another sees.
    static const ImageRef image = solidImage(3, 5, Color(0.1, 0.9, 0.3));
    return image;
}

// Standard deviation of the green channel, as the root of the mean square less the squared mean.
// Stripes of 110 and 140 in equal number have mean 125 and give 15. The image must have at least
// one pixel, since both sums are divided by the pixel count.
double spread(const Image& image) {
    double sum = 0, sq = 0;
    const int n = image.pixelsWide() * image.pixelsHigh();
    for (int y = 0; y < image.pixelsHigh(); ++y)
        for (int x = 0; x < image.pixelsWide(); ++x) {
            const double v = pixelAt(image, x, y).g;
            sum += v, sq += v * v;
        }
    return std::sqrt(sq / n - (sum / n) * (sum / n));
}

}  // namespace

// Channels go in as 0..255 and hue, saturation and lightness come out as fractions of 1. Pure red
// is expected at hue 1 and not 0, which matters to the hue windows tested further down. Lightness
// is the mean of the largest and smallest channel: for (255, 128, 128) it is 383 / 2 / 255 =
// 0.75098.
TEST(ImageAdditions, ColourConversions) {
    struct Case {
        float r, g, b;
        HSL want;
    } cases[] = {{255, 0, 0, {1, 1, 0.5f}},        {0, 0, 255, {2.0f / 3, 1, 0.5f}}, {128, 128, 128, {0, 0, 0.50196f}},
                 {0, 255, 0, {1.0f / 3, 1, 0.5f}}, {0, 0, 0, {0, 0, 0}},             {255, 255, 0, {1.0f / 6, 1, 0.5f}},
                 {255, 128, 128, {1, 1, 0.75098f}}};
    for (const Case& c : cases) {
        const HSL got = rgbToHsl(c.r, c.g, c.b);
        EXPECT_NEAR(got.h, c.want.h, 1e-4) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(got.s, c.want.s, 1e-4) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(got.l, c.want.l, 1e-4) << c.r << " " << c.g << " " << c.b;
        // The way back starts from the computed values, not the table's, so it checks that the two
        // functions undo each other. hslToRgb returns channels in 0..1, hence the factor 255
        // before comparing.
        const RGB back = hslToRgb(got.h, got.s, got.l);
        EXPECT_NEAR(back.r * 255, c.r, 0.01);
        EXPECT_NEAR(back.g * 255, c.g, 0.01);
        EXPECT_NEAR(back.b * 255, c.b, 0.01);
    }
    // Tried with constants as well, so that an error shared by both directions, which the round
    // trip would cancel out, still shows.
    const RGB blue = hslToRgb(2.0f / 3, 1, 0.5f);
    EXPECT_NEAR(blue.r, 0, 1e-6);
    EXPECT_NEAR(blue.g, 0, 1e-6);
    EXPECT_NEAR(blue.b, 1, 1e-6);
}

TEST(ImageAdditions, SelectiveAdjustments) {
    const ImageRef blueAndRed = twoBands(4, 4, 2, QColor(255, 0, 0), QColor(0, 0, 255));
    // Equal to the standard red in its components but a different object. The adjustment takes the
    // colour by pointer and tells the standard ones by identity, so this one gets a narrower range
    // of hues and leaves the pure red band alone.
    const Color redByComponents(1, 0, 0);
    struct Case {
        const Color* color;
        Rgba top, bottom;  // blue band, red band
    } cases[] = {
        {&blueColor(), {127, 127, 127, 255}, {255, 0, 0, 255}},  // lightness 0.5, truncated
        {&redColor(), {0, 0, 255, 255}, {127, 127, 127, 255}},
        {&redByComponents, {0, 0, 255, 255}, {255, 0, 0, 255}},  // hue 1 is outside 0.725..0.9
        {&greenColor(), {0, 0, 255, 255}, {255, 0, 0, 255}},
        {nullptr, {0, 0, 255, 255}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        // An amount of -100 removes the saturation entirely, so a chosen pixel turns grey at its
        // own lightness: 0.5 · 255 = 127.5, stored as 127. Row 0 lies in the blue band and row 3
        // in the red one, so each case shows both what is changed and what is left.
        const ImageRef out = saturationAdjustWithColor(blueAndRed, c.color, -100);
        ASSERT_TRUE(out);
        EXPECT_EQ(pixelAt(*out, 1, 0), c.top);
        EXPECT_EQ(pixelAt(*out, 1, 3), c.bottom);
    }
    // Half-clear blue doubled in lightness: white under its alpha, never above it.
    const ImageRef halfBlue = Image::make(Size(2, 2), Color(0, 0, 1, 0.5));
    // An amount of 500 adds the pixel's own lightness once more: 0.5 · 500 / 500 + 0.5 = 1, which
    // is white whatever the hue.
    const ImageRef lighter = LuminanceAdjustWithColor(halfBlue, &blueColor(), 500);
    ASSERT_TRUE(lighter);
    // The raw bytes are read because they are premultiplied: white under alpha 128 is stored as
    // 128 in each channel. A colour byte above the alpha byte would be an invalid premultiplied
    // pixel, and a straight reading could hide it.
    const uchar* p = lighter->bitmap().constScanLine(0);
    EXPECT_EQ(p[3], 128);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], 128) << c;
    EXPECT_FALSE(saturationAdjustWithColor(nullptr, &blueColor(), 10));
}

TEST(ImageAdditions, SelectiveAdjustmentFormulas) {
    // (64, 64, 191): hue 2/3, saturation 0.498, lightness 0.5. Saturation
    // +50 % gives s = 0.747: q = l(1 + s) = 0.874, p = 2l − q = 0.126.
    // Lightness +100 gives l = 0.5·100/500 + 0.5 = 0.6: q = l + s − ls = 0.799,
    // p = 0.401. Components truncated.
    // (0, 178, 255) has hue 0.5503, inside the blue window (0.525..0.775);
    // (0, 224, 255) has 0.5203, outside it.
    struct Case {
        const char* name;
        Rgba in;
        bool saturation;
        float amount;
        Rgba want;
    } cases[] = {
        {"saturation +50 %", {64, 64, 191, 255}, true, 50, {32, 32, 222, 255}},
        {"lightness +100", {64, 64, 191, 255}, false, 100, {102, 102, 203, 255}},
        {"just inside the window, greyed", {0, 178, 255, 255}, true, -100, {127, 127, 127, 255}},
        {"just outside the window", {0, 224, 255, 255}, true, -100, {0, 224, 255, 255}},
    };
    // Expected bytes come from the components worked out above: 0.874 · 255 = 222.9 gives 222 and
    // 0.126 · 255 = 32.1 gives 32; for lightness, 0.799 gives 203 and 0.401 gives 102. The two
    // window cases have hue 2/3 − (green / 255) / 6, so green 178 gives 0.5503 and green 224 gives
    // 0.5203.
    for (const Case& c : cases) {
        const ImageRef picture = solidImage(3, 3, Color::fromRGBA8(uint8_t(c.in.r), uint8_t(c.in.g), uint8_t(c.in.b)));
        const ImageRef out = c.saturation ? saturationAdjustWithColor(picture, &blueColor(), c.amount)
                                          : LuminanceAdjustWithColor(picture, &blueColor(), c.amount);
        ASSERT_TRUE(out) << c.name;
        const Rgba p = pixelAt(*out, 1, 1);
        EXPECT_NEAR(p.r, c.want.r, 1) << c.name;
        EXPECT_NEAR(p.g, c.want.g, 1) << c.name;
        EXPECT_NEAR(p.b, c.want.b, 1) << c.name;
    }
}

TEST(ImageAdditions, SingleFilterEffects) {
    const ImageRef orange = solidImage(6, 6, Color(1, 0.5, 0));
    // The amount is a factor: 0 leaves no colour, so the three channels must agree, and 1 is
    // neutral, so the result must equal the input exactly.
    const ImageRef greyed = saturateImage(receiver(), orange, 0), same = saturateImage(receiver(), orange, 1);
    ASSERT_TRUE(greyed && same);
    const Rgba grey = pixelAt(*greyed, 3, 3);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_TRUE(samePixels(*same, *orange));
    // The order of the rows matters: the checks after the loop pick the brightness result as index
    // 0 and the Gaussian blur as index 2. Blurs spread past the picture, yet the size must stay
    // that of the argument and not become the receiver's 3 × 5.
    struct Case {
        const char* name;
        ImageRef out;
    } cases[] = {{"luminance", LuminanceImage(receiver(), orange, 0.1f)},    {"hue", hueImage(receiver(), orange, 1)},
                 {"gaussian", getGaussianBlurredImage(receiver(), orange, 2)}, {"exposure", adjustExposureOfImage(receiver(), orange, 1)},
                 {"box", getBoxBlurredImage(receiver(), orange, 2)},         {"bloom", getBloomFilteredImage(receiver(), orange, 2, 0.5f)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.out) << c.name;
        EXPECT_EQ(c.out->size(), Size(6, 6)) << c.name;
    }
    // The orange has no blue at all, so any blue here was added by the brightness change.
    EXPECT_GT(pixelAt(*cases[0].out, 3, 3).b, 0);                 // brighter
    EXPECT_LT(pixelAt(*cases[2].out, 0, 0).a, 255);               // blurs draw in the clear outside
    EXPECT_FALSE(hueImage(receiver(), nullptr, 1));
}

TEST(ImageAdditions, SingleFilterEffectsShowTheWholePictureAtTwoPixelsAPoint) {
    // Each effect runs at the setting that should change nothing. Whatever differs afterwards
    // comes from the handling of the picture itself: cropping to the size in points, a shift, a
    // flip or a resampling.
    struct Case {
        const char* name;
        std::function<ImageRef(const ImageRef&)> neutral;
    } cases[] = {
        {"saturation 1", [](const ImageRef& i) { return saturateImage(receiver(), i, 1); }},
        {"brightness 0", [](const ImageRef& i) { return LuminanceImage(receiver(), i, 0); }},
        {"hue 0", [](const ImageRef& i) { return hueImage(receiver(), i, 0); }},
        {"exposure 0", [](const ImageRef& i) { return adjustExposureOfImage(receiver(), i, 0); }},
        {"bloom of intensity 0", [](const ImageRef& i) { return getBloomFilteredImage(receiver(), i, 1, 0); }},
    };
    const ImageRef picture = quadrants();
    for (const Case& c : cases) {
        const ImageRef out = c.neutral(picture);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->size(), Size(4, 4)) << c.name;
        EXPECT_EQ(out->pixelsWide(), 8) << c.name;
        // One pixel well inside each quadrant finds flips and crops. The last two, (3, 3) and (4,
        // 4), are the red and white pixels meeting at the centre, so a shift by a single pixel
        // along the diagonal changes one of them.
        for (auto [x, y] : {std::pair{1, 1}, {6, 1}, {1, 6}, {6, 6}, {3, 3}, {4, 4}})
            EXPECT_EQ(pixelAt(*out, x, y), pixelAt(*picture, x, y)) << c.name << " at " << x << "," << y;
    }
}

namespace {

using testing_support::ColourFormulaCase;
using testing_support::PrintTo;

// Runs an effect on one colour and compares with a value derived from a formula, not from the
// filter, so it would also catch a filter that computes the wrong thing.
class SingleFilterFormulas : public testing::TestWithParam<ColourFormulaCase> {};

// Pairs an effect with the filter it should amount to and the keys that filter needs. The
// comparison is between two renderings, so it suits the blurs and bloom too, which have no row in
// the formula table.
struct SingleFilterKeysCase {
    const char* name;
    std::function<ImageRef(const ImageRef&)> effect;
    const char* filter;
    std::vector<std::pair<const char*, double>> keys;
};

class SingleFilterKeys : public testing::TestWithParam<SingleFilterKeysCase> {};

}  // namespace

// Expected channels are encoded values in 0..1. For the brightness row, 51, 102 and 153 are 0.2,
// 0.4 and 0.6, and adding 0.1 gives 0.3, 0.5 and 0.7. The hue row turns by 2π/3, a third of a
// circle, which takes red to green.
TEST_P(SingleFilterFormulas, GiveTheColourWorkedOutByHand) { testing_support::expectColourWorkedOut(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Table, SingleFilterFormulas,
    testing::Values(
        ColourFormulaCase{"SaturationHalf", [](const ImageRef& i) { return saturateImage(receiver(), i, 0.5f); }, {255, 128, 0, 255},
                         testing_support::colourControls(encoded({255, 128, 0, 255}), 0.5, 0, 1)},
        ColourFormulaCase{"BrightnessAddsTheAmount", [](const ImageRef& i) { return LuminanceImage(receiver(), i, 0.1f); },
                         {51, 102, 153, 255}, {0.3, 0.5, 0.7}},
        ColourFormulaCase{"HueTurnedAThirdTakesRedToGreen",
                         [](const ImageRef& i) { return hueImage(receiver(), i, float(2 * M_PI / 3)); }, {255, 0, 0, 255}, {0, 1, 0}},
        ColourFormulaCase{"HueTurnedOneRadian", [](const ImageRef& i) { return hueImage(receiver(), i, 1); }, {51, 102, 153, 255},
                         testing_support::hueTurned({0.2, 0.4, 0.6}, 1)},
        ColourFormulaCase{"ExposureOneStopUpInLinearLight", [](const ImageRef& i) { return adjustExposureOfImage(receiver(), i, 1); },
                         {64, 128, 32, 255}, testing_support::exposure(encoded({64, 128, 32, 255}), 1)}),
    testing_support::colourFormulaName);

TEST_P(SingleFilterKeys, AreTheirFilterWithTheKeysSet) {
    const SingleFilterKeysCase& c = GetParam();
    // The three channels change at different rates along x and y and the picture is not square, so
    // swapped axes, swapped channels or a misplaced edge alter the result. The remainders by 256
    // keep the values within QColor's range.
    QImage px(12, 9, Image::kFormat);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) px.setPixelColor(x, y, QColor((37 * x + 11 * y) % 256, (91 * y) % 256, (x * y * 13) % 256));
    const ImageRef picture = Image::fromQImage(px);
    const ImageRef out = c.effect(picture);
    ASSERT_TRUE(out);
    using namespace platform::filters;
    FilterRef filter = Filter::filterWithName(c.filter);
    ASSERT_TRUE(filter);
    filter->setValue(FilterImage::imageWithImage(*picture), kCIInputImageKey);
    // The values come from float literals such as 0.3f widened to double. The effects take floats,
    // so a plain 0.3 here would be a slightly different number, and the exact comparison below
    // could fail on rounding.
    for (const auto& [key, value] : c.keys) filter->setValue(value, key);
    // Rendered over the picture's own rectangle, because a blur's output reaches beyond it. The
    // effect must crop to the same place, or the bitmaps differ in size or position.
    const ImageRef want = FilterContext().render(filter->outputImage(), Rect(0, 0, 12, 9));
    ASSERT_TRUE(want);
    EXPECT_EQ(out->bitmap(), want->bitmap());
}

// The colour-control rows name all three keys, including those at their neutral value, so the
// expected picture does not depend on the filter's defaults. The row names become part of the test
// names and so must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleFilterKeys,
    testing::Values(
        SingleFilterKeysCase{"Saturation", [](const ImageRef& i) { return saturateImage(receiver(), i, 0.3f); }, "CIColorControls",
                             {{"inputBrightness", 0}, {"inputContrast", 1}, {"inputSaturation", 0.3f}}},
        SingleFilterKeysCase{"Brightness", [](const ImageRef& i) { return LuminanceImage(receiver(), i, -0.2f); }, "CIColorControls",
                             {{"inputBrightness", -0.2f}, {"inputContrast", 1}, {"inputSaturation", 1}}},
        SingleFilterKeysCase{"Hue", [](const ImageRef& i) { return hueImage(receiver(), i, 0.7f); }, "CIHueAdjust", {{"inputAngle", 0.7f}}},
        SingleFilterKeysCase{"GaussianBlur", [](const ImageRef& i) { return getGaussianBlurredImage(receiver(), i, 1.5f); },
                             "CIGaussianBlur", {{"inputRadius", 1.5f}}},
        SingleFilterKeysCase{"Exposure", [](const ImageRef& i) { return adjustExposureOfImage(receiver(), i, -0.6f); },
                             "CIExposureAdjust", {{"inputEV", -0.6f}}},
        SingleFilterKeysCase{"BoxBlur", [](const ImageRef& i) { return getBoxBlurredImage(receiver(), i, 2); }, "CIBoxBlur",
                             {{"inputRadius", 2}}},
        SingleFilterKeysCase{"Bloom", [](const ImageRef& i) { return getBloomFilteredImage(receiver(), i, 1.5f, 0.6f); }, "CIBloom",
                             {{"inputRadius", 1.5f}, {"inputIntensity", 0.6f}}}),
    [](const testing::TestParamInfo<SingleFilterKeysCase>& info) { return std::string(info.param.name); });

TEST(ImageAdditions, GlowBoostsBrightPixelsByTheirLightness) {
    // On a uniform grey the halo is the glow layer itself: the exposed grey
    // E (a/10 EV) times 2^k, k = a/20 from lightness 0.9, a/40 from 0.8,
    // a/60 from 0.7, truncated; below 0.7 the picture stays. The amounts keep
    // E·2^k under 255, where the three rates differ.
    struct Case {
        int grey;
        float amount, divisor;  // divisor 0: no glow
    } cases[] = {{230, 1, 20}, {205, 3, 40}, {179, 6, 60}, {178, 6, 0}, {150, 6, 0}};
    for (const Case& c : cases) {
        const ImageRef picture = solidImage(40, 40, Color::fromRGBA8(uint8_t(c.grey), uint8_t(c.grey), uint8_t(c.grey)));
        // The exposed grey is taken from the engine's own exposure, tested separately, so this
        // test measures only the boost that comes after it. Glow exposes by a tenth of its amount,
        // hence the division.
        const ImageRef exposedImage = adjustExposureOfImage(receiver(), picture, c.amount / 10);
        ASSERT_TRUE(exposedImage) << c.grey;
        const int exposed = pixelAt(*exposedImage, 20, 20).g;
        // A divisor of 0 marks a grey that stays, and is tested first so that it never reaches the
        // division. Otherwise the factor is 2^(amount / divisor): 2^(1/20) = 1.035, 2^(3/40) =
        // 1.053 and 2^(6/60) = 1.072, limited to 255 and then truncated.
        const int want = c.divisor == 0 ? c.grey : int(std::min(exposed * std::exp2(double(c.amount) / c.divisor), 255.0));
        const ImageRef glowing = glowImageWithAmount(picture, c.amount);
        ASSERT_TRUE(glowing) << c.grey;
        EXPECT_NEAR(pixelAt(*glowing, 20, 20).g, want, 1) << c.grey << " at amount " << c.amount;
    }
}

TEST(ImageAdditions, GlowHaloWidthGrowsWithThePictureWidth) {
    // 700 points wide, amount 10: a halo blurred by (700 / 700 · 10) · 0.6 = 6
    // points. White (glowing) left of column 350 on black: the white halo's
    // alpha d pixels right of the edge is 1 − Φ((d + 0.5) / 6), laid over black.
    const ImageRef picture = twoBands(700, 80, 0, Qt::black, Qt::black);
    {
        GraphicsContext ctx(*picture);
        ctx.setFillColor(Color::white());
        ctx.fillRect(Rect(0, 0, 350, 80));
    }
    const ImageRef glowing = glowImageWithAmount(picture, 10);
    ASSERT_TRUE(glowing);
    for (int d : {0, 3, 6, 12}) {
        // Pixel 350 + d has its centre d + 0.5 beyond the edge, and 0.5 · erfc(−x / √2) is the
        // normal distribution Φ(x). At d = 0 alpha is about 0.467, and laying white over black in
        // linear light and encoding it gives about 182; at d = 12 alpha is about 0.019 and the
        // byte about 37.
        const double alpha = 1 - 0.5 * std::erfc(-(d + 0.5) / 6 / std::sqrt(2.0));
        EXPECT_NEAR(pixelAt(*glowing, 350 + d, 40).g, 255 * srgbEncodeExact(alpha), 4) << d;
    }
    // Left of the edge the white is already full and must stay so. Column 420 is 70 pixels out,
    // more than eleven blur widths, so nothing of the halo may be left there.
    EXPECT_EQ(pixelAt(*glowing, 345, 40).g, 255);
    EXPECT_EQ(pixelAt(*glowing, 420, 40).g, 0);
}

TEST(ImageAdditions, Glow) {
    const ImageRef dark = solidImage(20, 20, Color(0.2, 0.2, 0.2));
    const ImageRef unlit = glowImageWithAmount(dark, 50);
    ASSERT_TRUE(unlit);
    EXPECT_TRUE(samePixels(*unlit, *dark));  // nothing bright enough
    // The lower band, 240 / 255 = 0.94, is bright enough to glow and the upper, 120 / 255 = 0.47,
    // is not. With bright pixels present, an unchanged result at amount 0 shows that the amount
    // and not the picture decided it.
    const ImageRef bright = twoBands(20, 20, 10, QColor(240, 240, 240), QColor(120, 120, 120));
    const ImageRef noAmount = glowImageWithAmount(bright, 0);
    ASSERT_TRUE(noAmount);
    EXPECT_TRUE(samePixels(*noAmount, *bright));
    const ImageRef glowing = glowImageWithAmount(bright, 40);
    ASSERT_TRUE(glowing);
    EXPECT_GT(pixelAt(*glowing, 10, 15).r, 240);
    // Two pixels a point: read at the bitmap's size.
    const ImageRef hiDpi = scaledSolid(10, 10, 2, QColor(250, 250, 250));
    const ImageRef hiGlow = glowImageWithAmount(hiDpi, 40);
    ASSERT_TRUE(hiGlow);
    EXPECT_EQ(hiGlow->size(), Size(10, 10));
    // Pixel (19, 19) exists only in the 20 × 20 bitmap. A loop bounded by the size in points would
    // stop at 9 and leave this corner at 250.
    EXPECT_GT(pixelAt(*hiGlow, 19, 19).r, 250);  // the last pixel row and column glow too
}

TEST(ImageAdditions, GradientAndLight) {
    // This local hides the helper of the same name: here the receiver does matter, since the
    // gradient takes its size. The fractional size shows both rules at once: points are kept as
    // 10.7 × 20.2, while the bitmap is cut down to 10 × 20 whole pixels.
    const ImageRef receiver = Image::make(Size(10.7, 20.2), Color::white());
    const ImageRef gradient =
        imageGradientWithStartColor(receiver, Color(1, 0, 0), Color(0, 0, 1), 0, 0, 1.0f, 0.0f);
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->size(), Size(10.7, 20.2));
    EXPECT_EQ(gradient->pixelsWide(), 10);
    EXPECT_EQ(gradient->pixelsHigh(), 20);
    // Rows count from the top, so row 19 is the bottom, where the start colour lies. Its centre is
    // at 0.5 / 20 = 0.025 of the height, a fifth of the way from alpha 1 to 0.75, giving 0.95 or
    // about 242. Row 10 falls in the clear middle.
    const Rgba bottom = pixelAt(*gradient, 5, 19), top = pixelAt(*gradient, 5, 0), middle = pixelAt(*gradient, 5, 10);
    EXPECT_GT(bottom.a, 220);
    EXPECT_GT(bottom.r, 220);
    EXPECT_GT(top.a, 220);
    EXPECT_GT(top.b, 220);
    EXPECT_LT(middle.a, 30);

    // Light on a picture of two pixels a point: the upper half lightened, the lower darkened.
    const ImageRef picture = scaledSolid(10, 10, 2, QColor(100, 100, 100));
    const ImageRef lit = lightImageWithStartColor(picture, Color::white(), Color::white(), 0, 0, 1.0f, 0.0f);
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->size(), Size(10, 10));
    EXPECT_GT(pixelAt(*lit, 10, 0).g, 150);  // 100 + a quarter of 255 where the gradient is opaque
    EXPECT_LT(pixelAt(*lit, 10, 19).g, 35);  // 100 − 100 / 1.3
    // The gradient is clear in the middle, so neither the lightening nor the darkening applies and
    // the original 100 must come through.
    EXPECT_NEAR(pixelAt(*lit, 10, 10).g, 100, 3);
    EXPECT_FALSE(lightImageWithStartColor(nullptr, Color::white(), Color::white(), 0, 0, 1, 0));
}

TEST(ImageAdditions, LightFollowsTheGradientsAlpha) {
    // One pixel a point: the gradient is E4's picture of the same size. With
    // μ its alpha and g its premultiplied colour byte, the upper half gains
    // g·μ/4 and the lower half loses c·μ/1.3, each truncated.
    const ImageRef picture = solidImage(20, 20, Color::fromRGBA8(100, 100, 100));
    // The start colour's green differs from full, but only the end colour enters the expected
    // gain: the lower half uses the gradient's alpha alone, so a start colour leaking into the
    // darkening would show as a deviation.
    const Color start(0.2, 0.9, 0.4), end(1, 1, 1);
    const ImageRef gradient = imageGradientWithStartColor(picture, start, end, 0, 0, 1.0f, 0.0f);
    const ImageRef lit = lightImageWithStartColor(picture, start, end, 0, 0, 1.0f, 0.0f);
    ASSERT_TRUE(gradient && lit);
    for (int row : {0, 2, 6, 13, 17, 19}) {
        // Pixel 7 of the row, at four bytes a pixel, with green at offset 1 and alpha at offset 3.
        // The raw bytes are needed because the light works with the premultiplied colour, not the
        // straight one.
        const uchar* g = gradient->bitmap().constScanLine(row) + 4 * 7;
        const float mu = float(g[3] / 255.0);
        // Rows above 10 are the upper half and gain light, the others lose it. With a green byte
        // and an alpha byte of 242 each, the alpha is 0.949 and the gain 242 · 0.949 / 4 = 57.4,
        // so 157. The rows chosen lie at both ends and near the clear middle, where the alpha is
        // small.
        const int want = row < 10 ? int(std::min(100 + g[1] * mu * 0.25f, 255.0f))
                                  : int(std::min(100 - double(100 * mu) / 1.3, 255.0));
        EXPECT_NEAR(pixelAt(*lit, 7, row).g, want, 1) << "row " << row << ", alpha " << int(g[3]);
    }
}

// The rim colour k (linear, 0 or 1) at alpha a laid source-over on an
// opaque grey byte g in linear light, as an sRGB byte.
int overInLinearLight(int g, double k, double a) {
    // Only the background needs decoding, since 0 and 1 are the same in sRGB and in linear light.
    // Black at alpha 0.5 over white leaves 0.5 linear, which encodes to 0.735 or byte 188; mixing
    // the encoded bytes directly would give 128.
    const double background = srgbDecodeExact(g / 255.0);
    return int(std::lround(255 * srgbEncodeExact(k * a + background * (1 - a))));
}

TEST(ImageAdditions, Vignette) {
    // 400 × 200 points, radius 50: ρ' = 50 · 400 / 100 = 200. Intensity ≥ 0:
    // black at alpha 0.5 i + 0.5, r0 = 40 + 0.2 ρ' = 80, r1 = 1.7 r0 = 136.
    // Intensity < 0: white at alpha 0.2 − 0.8 i, r0 = 40 + 0.4 ρ' = 120, r1 = 204.
    // Between the radii the gradient's alpha is the rim's times t = (d − r0) / (r1 − r0),
    // stored as a byte. Pixel centres on the middle row lie 0.5 above the centre.
    struct Case {
        const char* name;
        int grey;
        float intensity;
        int column, row;  // from the top
        int want;
    };
    // Zero inside r0, the full rim alpha beyond r1 and linear between, rounded to a byte step as
    // the gradient stores it. For column 308, d is about 108.5, so t = 28.5 / 56 = 0.509; times
    // the rim's 0.5 that is byte 65, and white under it ends near 224.
    const auto gradientAlpha = [](double d, double r0, double r1, double rim) {
        return std::lround(255 * rim * std::clamp((d - r0) / (r1 - r0), 0.0, 1.0)) / 255.0;
    };
    const double d308 = std::hypot(108.5, 0.5);
    // The picture's centre is (200, 100), so a corner pixel lies about 223 away, beyond both outer
    // radii, and shows the full rim. Columns 279 and 319 have centres 79.5 and 119.5 away, just
    // short of the inner radii 80 and 120, and must keep the picture's own grey.
    const Case cases[] = {
        {"corner, black at 0.5 on white", 255, 0, 0, 0, overInLinearLight(255, 0, 0.5)},  // 188, not 128
        {"corner, black at 0.5 on grey", 128, 0, 399, 199, overInLinearLight(128, 0, 0.5)},  // 92, not 64
        {"corner, black at 0.75", 255, 0.5f, 0, 199, overInLinearLight(255, 0, 0.75)},
        {"just inside r0", 255, 0, 279, 99, 255},
        {"halfway to r1", 255, 0, 308, 99, overInLinearLight(255, 0, gradientAlpha(d308, 80, 136, 0.5))},
        {"corner, white at 1 on black", 0, -1, 0, 0, 255},
        {"corner, white at 0.6", 0, -0.5f, 399, 0, overInLinearLight(0, 1, 0.6)},
        {"inside the lighter r0", 0, -1, 319, 99, 0},
        {"between the lighter radii", 0, -1, 344, 99,
         overInLinearLight(0, 1, gradientAlpha(std::hypot(144.5, 0.5), 120, 204, 1))},
    };
    for (const Case& c : cases) {
        const ImageRef picture = solidImage(400, 200, Color::fromRGBA8(uint8_t(c.grey), uint8_t(c.grey), uint8_t(c.grey)));
        const ImageRef v = vignetteWithCenter(picture, Point(17, 3), 50, c.intensity);  // the point plays no part
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->size(), Size(400, 200)) << c.name;
        const Rgba p = pixelAt(*v, c.column, c.row);
        EXPECT_NEAR(p.r, c.want, 1) << c.name;
        EXPECT_EQ(p.r, p.b) << c.name;
        EXPECT_EQ(p.a, 255) << c.name;
    }
}

TEST(ImageAdditions, Tint) {
    const ImageRef white = solidImage(400, 200, Color::white());
    // Without a colour the result is an equal picture in a new object. The check after it compares
    // the pointers, so handing back the argument itself would fail even though its pixels match.
    const ImageRef copy = tintImageWithColor(white, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, white);
    EXPECT_TRUE(samePixels(*copy, *white));
    // A light-grey monochrome (encoded 0.75 · luma) multiplied by the
    // colour in linear light.
    const auto tint = [](double luma, double c) {
        return int(std::lround(255 * srgbEncodeExact(srgbDecodeExact(0.75 * luma) * srgbDecodeExact(c))));
    };
    const Color orange(1, 0.5, 0.25);
    const ImageRef tinted = tintImageWithColor(solidImage(4, 4, Color::white()), &orange);
    ASSERT_TRUE(tinted);
    const Rgba p = pixelAt(*tinted, 2, 2);
    EXPECT_NEAR(p.r, tint(1, 1), 1);  // 191
    EXPECT_NEAR(p.g, tint(1, 0.5), 1);
    EXPECT_NEAR(p.b, tint(1, 0.25), 1);
    EXPECT_EQ(p.a, 255);
    // Two pixels a point: every quadrant in its place, by its own luma.
    const Color whiteTint = Color::white();
    const ImageRef grey = tintImageWithColor(quadrants(), &whiteTint);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->size(), Size(4, 4));
    const struct {
        int x, y;
        double luma;
    } quadrant[] = {{1, 1, 0.2126}, {6, 1, 0.7152}, {1, 6, 0.0722}, {6, 6, 1.0}};
    for (const auto& q : quadrant) {
        const Rgba g = pixelAt(*grey, q.x, q.y);
        EXPECT_NEAR(g.r, tint(q.luma, 1), 1) << q.x << "," << q.y;
        EXPECT_EQ(g.r, g.b) << q.x << "," << q.y;
    }
}

TEST(ImageAdditions, BytesAndContexts) {
    const ImageRef small = solidImage(3, 2, Color(0, 1, 0));
    // Four bytes a pixel without padding: 3 · 4 = 12 a row and 24 for two rows. Byte 1 is the
    // green of the first pixel, which fixes where green stands in the order.
    const PixelBytes normalised = NSImageToCharByteArray(receiver(), small);
    EXPECT_EQ(normalised.bytes.size(), 24u);
    EXPECT_EQ(normalised.bytesPerRow, 12);
    EXPECT_EQ(normalised.bytes[1], 255);
    const auto ctx = newBitmapRGBA8ContextFromImage(receiver(), getCgiImageRef(receiver(), small));
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->bytesPerRow, 12);
    EXPECT_EQ(imageToCharByteArray(receiver(), small).bytes.size(), 24u);
    EXPECT_FALSE(newBitmapRGBA8ContextFromImage(receiver(), nullptr));
    EXPECT_TRUE(NSImageToCharByteArray(receiver(), nullptr).empty());
    // A null picture and an image without pixels are separate cases, and both must give an empty
    // result instead of failing.
    EXPECT_TRUE(imageToCharByteArray(receiver(), std::make_shared<Image>()).empty());

    const ImageRef faded = getTransparentImageFromImage(receiver(), small, 0.5f);
    ASSERT_TRUE(faded);
    EXPECT_NEAR(pixelAt(*faded, 1, 1).a, 128, 1);
    // The pixels are there but the width in points is zero. The comparison is of pointers: such an
    // image is expected back as the same object, not as a faded copy.
    const ImageRef empty = Image::fromQImage(small->bitmap(), Size(0, 2));
    EXPECT_EQ(getTransparentImageFromImage(receiver(), empty, 0.5f), empty);
}

TEST(ImageAdditions, DarkImages) {
    QImage mixed(10, 10, Image::kFormat);  // 50 clear, 20 black, 30 white
    mixed.fill(Qt::transparent);
    // Index i runs over rows 5 to 9, ten pixels a row, so the first 20 are black and the next 30
    // white. If the clear half counted as dark, 70 of 100 pixels would be and the answer would
    // turn.
    for (int i = 50; i < 100; ++i) mixed.setPixelColor(i % 10, i / 10, i < 70 ? Qt::black : Qt::white);
    struct Case {
        const char* what;
        ImageRef image;
        bool dark;
    } cases[] = {
        {"black", solidImage(10, 10, Color::black()), true},
        {"white", solidImage(10, 10, Color::white()), false},
        {"lower 45 % black", twoBands(10, 20, 9, Qt::black, Qt::white), true},
        {"lower 40 % black", twoBands(10, 20, 8, Qt::black, Qt::white), false},
        {"grey of luma 149", solidImage(10, 10, Color::fromRGBA8(149, 149, 149)), true},
        {"grey of luma 151", solidImage(10, 10, Color::fromRGBA8(151, 151, 151)), false},
        {"all clear", Image::make(Size(10, 10)), false},
        {"clear pixels are not dark", Image::fromQImage(mixed), false},
        {"two pixels a point, 30 % black", twoBands(20, 20, 6, Qt::black, Qt::white), false},
        {"none", nullptr, false},
    };
    // Index 8 is the row for two pixels a point and must follow it if rows are added before it.
    // Its 20 × 20 pixels now show as 10 × 10 points; 120 dark pixels measured against 100 points
    // would wrongly make it dark, while against 400 pixels they are 30 %.
    cases[8].image->setSize(Size(10, 10));
    for (const Case& c : cases) EXPECT_EQ(isDarkImage(c.image), c.dark) << c.what;
}

TEST(ImageAdditions, ThreeWaySelection) {
    const ImageRef receiver = solidImage(4, 4, Color(1, 0, 0));
    const ImageRef filtered = Image::make(Size(4, 4), Color(0, 1, 0, 0.5));
    const ImageRef blurred = solidImage(4, 4, Color(0, 0, 1));
    // The mask's red value picks the colour source: 50 and 80 take the receiver, 90 the filtered
    // image, 100 to 200 the blurred one and 201 the filtered one again, so 80, 100 and 200 each
    // belong to the range they close or open. The alpha is the filtered image's 128 in each row,
    // even when the colour comes from an opaque image.
    struct Case {
        int mask;
        Rgba want;  // straight colour
    } cases[] = {{90, {0, 255, 0, 128}}, {50, {255, 0, 0, 128}}, {150, {0, 0, 255, 128}}, {80, {255, 0, 0, 128}},
                 {100, {0, 0, 255, 128}}, {200, {0, 0, 255, 128}}, {201, {0, 255, 0, 128}}};
    for (const Case& c : cases) {
        const ImageRef mask = solidImage(4, 4, Color::fromRGBA8(uint8_t(c.mask), 0, 0));
        const ImageRef out = filteredOvaelayAdjustWithFilteredImage(receiver, filtered, mask, blurred);
        ASSERT_TRUE(out) << c.mask;
        const Rgba p = pixelAt(*out, 2, 2);
        EXPECT_NEAR(p.a, c.want.a, 1) << c.mask;
        // The colour is stored under alpha 128 and divided out again on reading, which can cost a
        // step or two, so it gets a wider margin than the alpha.
        EXPECT_NEAR(p.r, c.want.r, 2) << c.mask;
        EXPECT_NEAR(p.g, c.want.g, 2) << c.mask;
        EXPECT_NEAR(p.b, c.want.b, 2) << c.mask;
    }
    const ImageRef mask = solidImage(4, 4, Color::black());
    // The inputs must agree in size: a mask one pixel narrower gives no result, as do a missing
    // input and one without pixels.
    EXPECT_FALSE(filteredOvaelayAdjustWithFilteredImage(receiver, filtered, solidImage(3, 4, Color::black()), blurred));
    EXPECT_FALSE(filteredOvaelayAdjustWithFilteredImage(receiver, nullptr, mask, blurred));
    EXPECT_FALSE(filteredOvaelayAdjustWithFilteredImage(receiver, filtered, mask, std::make_shared<Image>()));
}

TEST(ImageAdditions, SplitAndMosaic) {
    const std::vector<ImageRef> tiles =
        splitImagesIntoSubImagesWithImage(receiver(), solidImage(101, 61, Color::white()), 2, 2);
    ASSERT_EQ(tiles.size(), 4u);
    // Tiles are not rounded to whole points: 101 / 2 = 50.5 and 61 / 2 = 30.5.
    for (const ImageRef& t : tiles) EXPECT_EQ(t->size(), Size(50.5, 30.5));
    const ImageRef square = solidImage(4, 4, Color::white());
    // The tile limit has to hold for each count and for their product, 1024 · 1025 being 1049600.
    // The last pair is 2^40 by 2^40, whose product 2^80 wraps to 0 in 64 bits, so a limit checked
    // on the plain product would let it through.
    const uint64_t many = kMaxSplitTiles + 1, huge = uint64_t(1) << 40;
    for (auto [rows, columns] : {std::pair<uint64_t, uint64_t>{2, 0}, {0, 2}, {many, 1}, {1, many}, {1024, 1025}, {huge, huge}})
        EXPECT_TRUE(splitImagesIntoSubImagesWithImage(receiver(), square, rows, columns).empty())
            << rows << " x " << columns;
    EXPECT_TRUE(splitImagesIntoSubImagesWithImage(receiver(), nullptr, 2, 2).empty());
    // Tiles under a point high still cover the whole picture, row 0 at the
    // bottom: red below, blue above.
    const ImageRef bands = twoBands(4, 4, 2, QColor(255, 0, 0), QColor(0, 0, 255));
    // Five rows over four points make tiles of 4 / 5 = 0.8 points, each of which must still hold
    // at least one pixel to read. The front tile is row 0 at the bottom, so red, and the back one
    // is the topmost, so blue.
    const std::vector<ImageRef> thin = splitImagesIntoSubImagesWithImage(receiver(), bands, 5, 1);
    ASSERT_EQ(thin.size(), 5u);
    for (const ImageRef& t : thin) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->size(), Size(4, 0.8f));
    }
    EXPECT_EQ(pixelAt(*thin.front(), 1, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*thin.back(), 1, 0), (Rgba{0, 0, 255, 255}));

    std::vector<ImageRef> patches;
    for (const Color& c : {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color::white()})
        patches.push_back(solidImage(60, 40, c));
    // Patches are 60 × 40, but each takes up only 50 points across, so two by two come to 100 ×
    // 80. They fill the bottom row from left to right first, then the row above.
    const ImageRef mosaic = constructImageWithPatchArray(receiver(), patches, 2, 2, nullptr);
    ASSERT_TRUE(mosaic);
    EXPECT_EQ(mosaic->size(), Size(100, 80));
    EXPECT_EQ(pixelAt(*mosaic, 25, 60), (Rgba{255, 0, 0, 255}));   // first patch: bottom left, 50 × 40
    EXPECT_EQ(pixelAt(*mosaic, 75, 60), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(*mosaic, 25, 20), (Rgba{0, 0, 255, 255}));
    // Columns 49 and 50 are the two sides of the join: the first patch must end and the second
    // begin exactly there, although the patches are wider than their cells.
    EXPECT_EQ(pixelAt(*mosaic, 49, 60), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*mosaic, 50, 60), (Rgba{0, 255, 0, 255}));
    const std::vector<ImageRef> narrow(4, solidImage(10, 40, Color::white()));
    const std::vector<ImageRef> three(patches.begin(), patches.begin() + 3);
    // Refused cases: patches only 10 points wide, three patches for four cells, no patches at all
    // and a count of zero rows.
    EXPECT_FALSE(constructImageWithPatchArray(receiver(), narrow, 2, 2, nullptr));
    EXPECT_FALSE(constructImageWithPatchArray(receiver(), three, 2, 2, nullptr));
    EXPECT_FALSE(constructImageWithPatchArray(receiver(), {}, 1, 1, nullptr));
    EXPECT_FALSE(constructImageWithPatchArray(receiver(), patches, 0, 2, nullptr));
}

TEST(ImageEnhance, AutoEnhance) {
    // A grey of 0.4 is byte 102. A flat picture has no contrast to stretch, so enhancement should
    // leave it neutral and within 3 of where it was; a corner is read as well as the centre so
    // that an edge effect would show.
    const ImageRef grey = solidImage(16, 16, Color::gray(0.4));
    const ImageRef flat = NSImageEnhance::autoEnhance(grey);
    ASSERT_TRUE(flat);
    for (auto [x, y] : {std::pair{0, 0}, {8, 8}}) {
        const Rgba p = pixelAt(*flat, x, y);
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
        EXPECT_NEAR(p.g, 102, 3);
    }
    // Stripes of 110 and 140 spread out.
    QImage px(16, 16, Image::kFormat);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px.setPixelColor(x, y, x % 2 ? QColor(140, 140, 140) : QColor(110, 110, 110));
    const ImageRef dull = Image::fromQImage(px);
    const ImageRef enhanced = NSImageEnhance::autoEnhance(dull);
    ASSERT_TRUE(enhanced);
    // The stripes have a spread of 15, so the result must exceed 60.
    EXPECT_GT(spread(*enhanced), 4 * spread(*dull));
    EXPECT_EQ(enhanced->size(), dull->size());
    // Muted colour gains saturation.
    const ImageRef lively = NSImageEnhance::autoEnhance(twoBands(8, 8, 4, QColor(150, 120, 110), QColor(60, 50, 40)));
    ASSERT_TRUE(lively);
    const Rgba muted = pixelAt(*lively, 2, 6);
    // The lower band starts with 150 − 110 = 40 between red and blue, so anything above that is
    // gained. Row 6 lies in this band.
    EXPECT_GT(muted.r - muted.b, 40);
    EXPECT_FALSE(NSImageEnhance::autoEnhance(nullptr));
}

TEST(ImageEnhance, RedEyes) {
    // A red disc on a skin tone; the eye rectangle holds the left disc only.
    ImageRef picture = Image::make(Size(60, 30), Color(0.9, 0.7, 0.6));
    {
        GraphicsContext ctx(*picture);
        ctx.setFillColor(Color(0.9, 0.1, 0.1));
        ctx.fillEllipse(Rect(5, 5, 20, 20));
        ctx.fillEllipse(Rect(35, 5, 20, 20));
    }
    // The rectangle covers the left half only, while the right disc spans 35 to 55. Both discs are
    // equally red, so the untouched right one shows that the correction keeps to the rectangle;
    // the skin pixel shows that inside it a pixel must also be red enough.
    const ImageRef fixed = NSImageEnhance::correctRedEyes(picture, {Rect(0, 0, 30, 30)});
    ASSERT_TRUE(fixed);
    const Rgba left = pixelAt(*fixed, 15, 15), right = pixelAt(*fixed, 45, 15), skin = pixelAt(*fixed, 2, 2);
    EXPECT_LT(left.r, 40);
    EXPECT_GT(right.r, 200);
    EXPECT_EQ(skin, pixelAt(*picture, 2, 2));  // skin is not red enough to change
    // No faces in a flat picture: nothing found, an equal copy.
    const ImageRef plain = solidImage(80, 80, Color(0.9, 0.1, 0.1));
    EXPECT_TRUE(NSImageEnhance::eyeRectsInImage(plain).empty());
    const ImageRef same = NSImageEnhance::redEyeCorrection(plain);
    ASSERT_TRUE(same);
    EXPECT_TRUE(samePixels(*same, *plain));
    EXPECT_FALSE(NSImageEnhance::redEyeCorrection(nullptr));
}

TEST(ImageEnhance, RedEyesInAPhoto) {
    // The face in messi5.jpg is too small for the eye cascade; three times larger one eye shows.
    const ImageRef photo = Utils::sharedUtils().getImageWithFixedOrientionFromUrl(testing_support::examplePhotoPath("messi5.jpg"));
    ASSERT_TRUE(photo);
    const Size big(photo->size().width * 3, photo->size().height * 3);
    const ImageRef large = Utils::sharedUtils().scaleImage(photo->copy(), big);
    ASSERT_TRUE(large);
    const std::vector<Rect> eyes = NSImageEnhance::eyeRectsInImage(large);
    ASSERT_FALSE(eyes.empty());
    // Within the upper half of the face (about 678, 279, 117, 117 from the top).
    const Rect face(678, big.height - 279 - 117, 117, 117);
    for (const Rect& eye : eyes) {
        EXPECT_TRUE(face.contains(eye.center())) << eye.x() << "," << eye.y();
        EXPECT_GT(eye.midY(), face.midY());
    }
    // A red pupil painted into the found eye loses its red.
    const Rect pupil(eyes[0].midX() - 3, eyes[0].midY() - 3, 6, 6);
    {
        GraphicsContext ctx(*large);
        ctx.setFillColor(Color(0.95, 0.1, 0.1));
        ctx.fillEllipse(pupil);
    }
    // Turns the centre from points counted upward into a pixel row counted from the top. The
    // assertion that follows makes sure the paint landed at that pixel, since otherwise a low red
    // afterwards would prove nothing.
    const int column = int(pupil.midX()), row = int(big.height - pupil.midY());
    ASSERT_GT(pixelAt(*large, column, row).r, 200);
    const ImageRef fixed = NSImageEnhance::redEyeCorrection(large);
    ASSERT_TRUE(fixed);
    EXPECT_LT(pixelAt(*fixed, column, row).r, 60);
    EXPECT_EQ(pixelAt(*fixed, 10, 10), pixelAt(*large, 10, 10));
}

// A vivid colour (one channel full, one empty) whose hue lies in (lo, hi).
QColor colourWithHue(float lo, float hi) {
    // The six sides are the edges of the colour hexagon: side % 3 picks the full channel, and side
    // / 3 decides which of the other two is empty and which runs from 0 to 255. For hues in
    // (0.902, 0.91), side 0 reaches (255, 0, 138), whose hue is 1 − 138 / 1530 = 0.9098.
    for (int side = 0; side < 6; ++side)
        for (int v = 0; v < 256; ++v) {
            int c[3];
            c[side % 3] = 255;
            c[(side % 3 + 1 + side / 3) % 3] = 0;
            c[(side % 3 + 2 - side / 3) % 3] = v;
            const float h = rgbToHsl(float(c[0]), float(c[1]), float(c[2])).h;
            if (h > lo && h < hi) return QColor(c[0], c[1], c[2]);
        }
    // An invalid QColor when no 8-bit colour falls in the range; the caller asserts validity, so a
    // range chosen too narrow fails loudly instead of testing black.
    return {};
}

// Each colour's hue window, tried just inside and just outside both of its
// ends; a red made of the standard red's components stops below 0.9. The
// other standard colours are told by the objects themselves: the same
// colour made of their components chooses no hues.
TEST(ImageAdditions, SelectiveAdjustmentHueWindows) {
    const Color redByComponents(1, 0, 0);
    // Copies the four components into a new object, losing the identity that marks a standard
    // colour. The copies are kept in named variables because the cases hold pointers to them.
    const auto byComponents = [](const Color& c) { return Color(c.red, c.green, c.blue, c.alpha); };
    const Color blue = byComponents(blueColor()), cyan = byComponents(cyanColor()), green = byComponents(greenColor()),
                yellow = byComponents(yellowColor());
    struct Case {
        const char* name;
        const Color* color;
        float lo, hi;  // the hues the pixel's lies between
        bool changed;
    } cases[] = {
        {"cyan, above its start", &cyanColor(), 0.3255f, 0.328f, true},
        {"cyan, below its start", &cyanColor(), 0.322f, 0.3245f, false},
        {"cyan, below its end", &cyanColor(), 0.572f, 0.5745f, true},
        {"cyan, above its end", &cyanColor(), 0.5755f, 0.578f, false},
        {"yellow, above its start", &yellowColor(), 0.1005f, 0.103f, true},
        {"yellow, below its start", &yellowColor(), 0.097f, 0.0995f, false},
        {"yellow, below its end", &yellowColor(), 0.172f, 0.1745f, true},
        {"yellow, above its end", &yellowColor(), 0.1755f, 0.178f, false},
        {"red, above 0.9", &redColor(), 0.902f, 0.91f, true},
        {"red, below 0.9", &redColor(), 0.89f, 0.898f, true},
        {"red's components, above 0.9", &redByComponents, 0.902f, 0.91f, false},
        {"red's components, below 0.9", &redByComponents, 0.89f, 0.898f, true},
        {"blue, inside", &blueColor(), 0.6f, 0.7f, true},
        {"blue's components", &blue, 0.6f, 0.7f, false},
        {"cyan, inside", &cyanColor(), 0.45f, 0.5f, true},
        {"cyan's components", &cyan, 0.45f, 0.5f, false},
        {"green, inside", &greenColor(), 0.3f, 0.35f, true},
        {"green's components", &green, 0.3f, 0.35f, false},
        {"yellow, inside", &yellowColor(), 0.13f, 0.15f, true},
        {"yellow's components", &yellow, 0.13f, 0.15f, false},
    };
    for (const Case& c : cases) {
        const QColor colour = colourWithHue(c.lo, c.hi);
        ASSERT_TRUE(colour.isValid()) << c.name;
        const ImageRef picture = solidImage(2, 2, Color::fromRGBA8(uint8_t(colour.red()), uint8_t(colour.green()),
                                                                   uint8_t(colour.blue())));
        const ImageRef out = saturationAdjustWithColor(picture, c.color, -100);
        ASSERT_TRUE(out) << c.name;
        const Rgba p = pixelAt(*out, 1, 1);
        // Complete desaturation makes the channels equal. The input always has one channel at 255
        // and one at 0, so it is never grey by itself and equal channels can only mean that its
        // hue was chosen.
        const bool grey = p.r == p.g && p.g == p.b;
        EXPECT_EQ(grey, c.changed) << c.name << ": " << p.r << ", " << p.g << ", " << p.b;
    }
}

// No 8-bit colour has a hue of exactly 0.9 as rgbToHsl works it out, so the
// standard red's one exception is tried on the window itself.
TEST(ImageAdditions, StandardRedLeavesOutExactlyPointNine) {
    const Color redByComponents(1, 0, 0);
    // The floats directly beside 0.9f, so the gap is shown to be that single value and not a small
    // interval. For the red made of components 0.9 is instead the open end of its range: it takes
    // the float below, not 0.9 itself. The start, 0.725, is left out as well.
    const float below = std::nextafter(0.9f, 0.0f), above = std::nextafter(0.9f, 1.0f);
    EXPECT_FALSE(selectiveHueWindowContains(&redColor(), 0.9f));
    EXPECT_TRUE(selectiveHueWindowContains(&redColor(), below));
    EXPECT_TRUE(selectiveHueWindowContains(&redColor(), above));
    EXPECT_TRUE(selectiveHueWindowContains(&redColor(), 1.0f));
    EXPECT_FALSE(selectiveHueWindowContains(&redColor(), 0.725f));
    EXPECT_FALSE(selectiveHueWindowContains(&redByComponents, 0.9f));
    EXPECT_TRUE(selectiveHueWindowContains(&redByComponents, below));
    EXPECT_FALSE(selectiveHueWindowContains(nullptr, 0.5f));
}

// The gradient's alpha along its height, stop by stop: the start colour at
// alphas 1, 0.75, 0.5, 0 over the first three eighths, nothing up to five
// eighths, then the end colour at 0.5, 0.75, 1. Band from 0.1 to 0.9. The
// colours' own alphas play no part.
TEST(ImageAdditions, GradientStopsAlongTheHeight) {
    const int h = 160;
    const ImageRef receiver = Image::make(Size(4, h), Color::white());
    const float p = 0.1f, m = 0.8f;
    // Stop positions in eighths of the band, with the alpha at each. The equal zeros at 3 and 5
    // make the clear stretch in the middle.
    const double at[] = {0, 1, 2, 3, 5, 6, 7, 8}, alpha[] = {1, 0.75, 0.5, 0, 0, 0.5, 0.75, 1};
    auto expected = [&](double t) {  // t: fraction of the height from the bottom
        // Turns the height into eighths of the band, with the band's start p at 0 and its end p +
        // m at 8; outside it the end alphas hold. Then comes linear interpolation up to the first
        // stop not below k: t = 0.25 gives k = 1.5, between 0.75 and 0.5, so 0.625.
        const double k = (t - p) / (m / 8);
        if (k <= 0) return 1.0;
        for (int i = 1; i < 8; ++i)
            if (k <= at[i]) return alpha[i - 1] + (alpha[i] - alpha[i - 1]) * (k - at[i - 1]) / (at[i] - at[i - 1]);
        return 1.0;
    };
    const struct {
        const char* name;
        Color start, end;
    } colours[] = {{"opaque", Color(1, 0, 0), Color(0, 0, 1)},
                   {"translucent", Color(1, 0, 0, 0.3), Color(0, 0, 1, 0.6)},
                   {"clear", Color(1, 0, 0, 0), Color(0, 0, 1, 0)}};
    for (const auto& c : colours) {
        const ImageRef gradient = imageGradientWithStartColor(receiver, c.start, c.end, 0, 0, m, p);
        ASSERT_TRUE(gradient) << c.name;
        for (int row = 0; row < h; row += 5) {
            // The height fraction at the centre of the pixel row, flipped because rows count from
            // the top: row 0 gives 159.5 / 160.
            const double t = (h - row - 0.5) / h;
            const Rgba px = pixelAt(*gradient, 2, row);
            EXPECT_NEAR(px.a, 255 * expected(t), 3) << c.name << " colours, row " << row;
            // Below the middle the start colour (red), above it the end colour.
            if (px.a > 20) {
                EXPECT_NEAR(px.r, t < 0.5 ? 255 : 0, 2) << c.name << " colours, row " << row;
                EXPECT_NEAR(px.b, t < 0.5 ? 0 : 255, 2) << c.name << " colours, row " << row;
            }
        }
    }
}
