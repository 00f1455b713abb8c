// The one-call effects of the Filters additions and their colour functions.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "engine/NSImageFilters.h"
#include "platform/filters/ColorSpace.h"
#include "tests/engine/FilterFormulas.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using platform::Color;
using platform::Image;
using platform::ImageRef;
using platform::Size;
using platform::filters::srgbDecodeExact;
using platform::filters::srgbEncodeExact;
using namespace testing_support;
using testing_support::pixelAt;
using testing_support::Rgba;
using testing_support::solidImage;

namespace {

// A picture of the given colours side by side, one pixel each.
ImageRef swatches(const std::vector<Rgba>& colours) {
    // The black canvas only provides the pixels, since the loop overwrites each of them. The
    // QColor is built from three components, so the swatches are opaque whatever alpha the given
    // colours carry.
    ImageRef img = solidImage(int(colours.size()), 1, Color::black());
    for (size_t i = 0; i < colours.size(); ++i)
        img->bitmap().setPixelColor(int(i), 0, QColor(colours[i].r, colours[i].g, colours[i].b));
    return img;
}

// w × h pixels shown at half the size in points.
ImageRef retinaImage(int w, int h) {
    // Only the size in points is halved; the pixels stay. A 20 × 12 picture then reports 10 × 6,
    // which lets a test tell a result sized in points from one sized in pixels.
    ImageRef img = solidImage(w, h, Color(0.4, 0.5, 0.6));
    img->setSize(Size(w / 2.0, h / 2.0));
    return img;
}

// A picture of w × h pixels of reproducible noise, opaque.
ImageRef noise(int w, int h) {
    QImage px(w, h, Image::kFormat);
    // The state starts afresh on every call, so two calls with the same dimensions give the same
    // pixels. The displacement and glass cases rely on this when they build noise(7, 5) once for
    // the effect and once for the expected filter.
    unsigned state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps without undefined behaviour, and the shift keeps the top
            // eight bits of the 32, giving 0 to 255. The low bits of such a generator repeat after
            // short periods and would make poor noise.
            auto next = [&] { return int((state = state * 1103515245u + 12345u) >> 24); };
            // Separate declarators are evaluated from left to right. Calling next() three times
            // inside the QColor arguments would leave the order to the compiler, and the pictures
            // could differ between builds.
            const int r = next(), g = next(), b = next();
            px.setPixelColor(x, y, QColor(r, g, b));
        }
    return Image::fromQImage(px);
}

// The common sepia matrix, clamped, mixed in by the intensity.
Encoded sepia(Encoded e, double intensity) {
    // All three sums are finished before any component is overwritten, because each needs the
    // original red, green and blue. The first two rows add up to more than 1, so bright colours
    // need the clamp: white would give 1.351 in red.
    const double s[3] = {clamp01(0.393 * e[0] + 0.769 * e[1] + 0.189 * e[2]),
                         clamp01(0.349 * e[0] + 0.686 * e[1] + 0.168 * e[2]),
                         clamp01(0.272 * e[0] + 0.534 * e[1] + 0.131 * e[2])};
    // The intensity is a linear mix. For red 0.2 with a sepia value of 0.4996, half intensity
    // gives 0.2 + 0.5·0.2996 = 0.35.
    for (int c = 0; c < 3; ++c) e[c] = clamp01(e[c] + intensity * (s[c] - e[c]));
    return e;
}

// Every component moves towards the largest M by −3·amount·(M − mean).
Encoded vibrance(Encoded e, double amount) {
    // The mean and the largest component are taken before the loop changes e. The largest
    // component itself never moves, since its distance to M is 0, and a grey stays as it is
    // because M equals the mean.
    const double mean = (e[0] + e[1] + e[2]) / 3, most = std::max({e[0], e[1], e[2]});
    const double t = (most - mean) * -3 * amount;
    for (double& v : e) v = clamp01(v + t * (most - v));
    return e;
}

using testing_support::PrintTo;

// The fixture holds no state; it only ties the table of cases to the test body, which passes each
// one on to the shared check.
class OneFilterFormulas : public testing::TestWithParam<ColourFormulaCase> {};

// A filter and its keys applied straight to the picture's pixels, rendered
// over the output's extent: what a one-filter effect must give.
struct KeysCase {
    // It becomes the end of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::function<ImageRef(const ImageRef&)> effect;
    const char* filter;
    // Runs after the input image has been set, so a case can read that image back from the filter
    // and put another in its place, as the last one does.
    std::function<void(platform::filters::Filter&)> keys;
    // Needed where the keys below leave some inputs unset, as with the tone curve of an unknown
    // kind, which sets none at all.
    bool defaults = false;  // reset to the filter's defaults first
};

class OneFilterKeys : public testing::TestWithParam<KeysCase> {};

}  // namespace

TEST_P(OneFilterFormulas, GiveTheColourWorkedOutByHand) { expectColourWorkedOut(GetParam()); }

// Worked out on the colours themselves: (255, 128, 0) is (1, 0.502, 0)
// encoded, with luma 0.5715; (51, 102, 153) is (0.2, 0.4, 0.6).
INSTANTIATE_TEST_SUITE_P(
    Table, OneFilterFormulas,
    testing::Values(
        ColourFormulaCase{"SaturationHalfContrastOneAndAHalf",
                    [](const ImageRef& i) { return NSImageFilters::saturateImage(i, 0.5f, 1.5f); }, {255, 128, 0, 255},
                    colourControls(encoded({255, 128, 0, 255}), 0.5, 0, 1.5)},  // (0.93, 0.55, 0.18)
        ColourFormulaCase{"SaturationTwiceContrastAHalf",
                    [](const ImageRef& i) { return NSImageFilters::saturateImage(i, 2, 0.5f); }, {51, 102, 153, 255},
                    colourControls(encoded({51, 102, 153, 255}), 2, 0, 0.5)},
        ColourFormulaCase{"GreyAtSaturationZero", [](const ImageRef& i) { return NSImageFilters::saturateImage(i, 0, 1); },
                    {255, 128, 0, 255}, {0.5715, 0.5715, 0.5715}},
        ColourFormulaCase{"BrightnessAddsToEveryComponent",
                    [](const ImageRef& i) { return NSImageFilters::brightenImageWithAmount(i, 0.1f); },
                    {51, 102, 153, 255}, {0.3, 0.5, 0.7}},
        ColourFormulaCase{"SepiaAtFullIntensity", [](const ImageRef& i) { return NSImageFilters::sefiaToneImage(i, 1); },
                    {51, 102, 153, 255}, sepia({0.2, 0.4, 0.6}, 1)},  // (0.50, 0.44, 0.35)
        ColourFormulaCase{"SepiaAtHalfIntensity", [](const ImageRef& i) { return NSImageFilters::sefiaToneImage(i, 0.5f); },
                    {51, 102, 153, 255}, sepia({0.2, 0.4, 0.6}, 0.5)},
        ColourFormulaCase{"ExposureOneStopUpInLinearLight",
                    [](const ImageRef& i) { return NSImageFilters::exposureAdjust(i, 1); }, {64, 128, 32, 255},
                    exposure(encoded({64, 128, 32, 255}), 1)},  // 64 becomes 89, not 128
        ColourFormulaCase{"ExposureHalfAStopDown",
                    [](const ImageRef& i) { return NSImageFilters::exposureAdjust(i, -0.5f); }, {200, 100, 50, 255},
                    exposure(encoded({200, 100, 50, 255}), -0.5)},
        ColourFormulaCase{"VibranceMovesAwayFromTheLargest",
                    [](const ImageRef& i) { return NSImageFilters::vibranceAdjust(i, 0.5f); }, {153, 102, 102, 255},
                    vibrance({0.6, 0.4, 0.4}, 0.5)},  // t = −0.133·1.5 = −0.2: (0.6, 0.36, 0.36)
        ColourFormulaCase{"NegativeVibranceMovesTowardsTheLargest",
                    [](const ImageRef& i) { return NSImageFilters::vibranceAdjust(i, -0.5f); }, {153, 102, 102, 255},
                    vibrance({0.6, 0.4, 0.4}, -0.5)},  // (0.6, 0.44, 0.44)
        ColourFormulaCase{"ToneCurveThroughItsPoints", [](const ImageRef& i) { return NSImageFilters::curveFilter(i); },
                    {64, 191, 128, 255}, {0.15, 0.85, 0.5}},
        ColourFormulaCase{"InvertedBytes", [](const ImageRef& i) { return NSImageFilters::invertColorOfImage(i); },
                    {51, 102, 0, 255}, {0.8, 0.6, 1}}),
    colourFormulaName);

TEST_P(OneFilterKeys, AreTheirFilterWithTheKeysSet) {
    const KeysCase& c = GetParam();
    // Noise has many different colours and hard edges, so a wrong key shows up in the pixels even
    // for filters that read neighbours; a plain picture would pass through sharpening unchanged.
    const ImageRef picture = noise(12, 9);
    const ImageRef out = c.effect(picture);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), picture->size());
    using namespace platform::filters;
    FilterRef filter = Filter::filterWithName(c.filter);
    ASSERT_TRUE(filter);
    // The reset comes first so that it cannot undo the image or the keys set after it.
    if (c.defaults) filter->setDefaults();
    filter->setValue(FilterImage::imageWithImage(*picture), kCIInputImageKey);
    c.keys(*filter);
    const FilterImageRef output = filter->outputImage();
    ASSERT_TRUE(output);
    const ImageRef want = FilterContext().render(output, output->extent());
    ASSERT_TRUE(want);
    // Both pictures come from the same filter code, so the bitmaps must be identical and no
    // tolerance is given. The formula table checks the colours themselves; this one checks that
    // the right filter receives the right values.
    EXPECT_EQ(out->bitmap(), want->bitmap());
}

namespace {

// Wraps a picture for the keys that take an image instead of a number. The pointer is
// dereferenced, so it must not be null.
platform::filters::FilterImageRef pixelsOf(const ImageRef& image) {
    return platform::filters::FilterImage::imageWithImage(*image);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, OneFilterKeys,
    testing::Values(
        KeysCase{"Saturation", [](const ImageRef& i) { return NSImageFilters::saturateImage(i, 0.3f, 1.7f); },
                 "CIColorControls",
                 [](auto& f) { f.setValue(0.3f, "inputSaturation"), f.setValue(1.7f, "inputContrast"); }},
        KeysCase{"Brightness", [](const ImageRef& i) { return NSImageFilters::brightenImageWithAmount(i, -0.2f); },
                 "CIColorControls",
                 [](auto& f) {
                     // This case does not reset the filter to its defaults, so the neutral values
                     // 1 and 1 are written out and only the brightness changes the picture.
                     f.setValue(1.0, "inputSaturation"), f.setValue(1.0, "inputContrast");
                     f.setValue(-0.2f, "inputBrightness");
                 }},
        KeysCase{"Sepia", [](const ImageRef& i) { return NSImageFilters::sefiaToneImage(i, 0.7f); }, "CISepiaTone",
                 [](auto& f) { f.setValue(0.7f, "inputIntensity"); }},
        KeysCase{"SharpLuminance", [](const ImageRef& i) { return NSImageFilters::sharpImage(i, 0.9f); },
                 "CISharpenLuminance", [](auto& f) { f.setValue(0.9f, "inputSharpness"); }},
        KeysCase{"UnsharpMask",
                 [](const ImageRef& i) { return NSImageFilters::unSharpMaskImageWithInputRadius(i, 1.5f, 0.8f); },
                 "CIUnsharpMask", [](auto& f) { f.setValue(1.5f, "inputRadius"), f.setValue(0.8f, "inputIntensity"); }},
        KeysCase{"Exposure", [](const ImageRef& i) { return NSImageFilters::exposureAdjust(i, 0.6f); },
                 "CIExposureAdjust", [](auto& f) { f.setValue(0.6f, "inputEV"); }},
        KeysCase{"Vibrance", [](const ImageRef& i) { return NSImageFilters::vibranceAdjust(i, 0.4f); }, "CIVibrance",
                 [](auto& f) { f.setValue(0.4f, "inputAmount"); }},
        KeysCase{"Displacement",
                 [](const ImageRef& i) { return NSImageFilters::displacementImageWithAlphaMask(i, 0.3f, noise(7, 5), nullptr); },
                 "CIDisplacementDistortion", [](auto& f) { f.setValue(pixelsOf(noise(7, 5)), "inputDisplacementImage"); }},
        KeysCase{"Glass",
                 [](const ImageRef& i) { return NSImageFilters::glassDistortedImageWithAlphaMask(i, 0.3f, noise(7, 5), nullptr); },
                 "CIGlassDistortion", [](auto& f) { f.setValue(pixelsOf(noise(7, 5)), "inputTexture"); }},
        KeysCase{"ToneCurveOfKind2", [](const ImageRef& i) { return NSImageFilters::curveAdjustMentFilters(i, 2); },
                 "CIToneCurve",
                 [](auto& f) {
                     // The second point lies at x = 0.75 for this kind, the same x as the fourth,
                     // so the points are not in rising order. They are passed on in this order and
                     // not sorted.
                     const platform::Point points[] = {{0, 0}, {0.75, 0.15}, {0.5, 0.5}, {0.75, 0.85}, {1, 1}};
                     const char* keys[] = {"inputPoint0", "inputPoint1", "inputPoint2", "inputPoint3", "inputPoint4"};
                     for (int k = 0; k < 5; ++k) f.setValue(platform::filters::Vector(points[k]), keys[k]);
                 },
                 true},
        KeysCase{"ToneCurveOfAnUnknownKind", [](const ImageRef& i) { return NSImageFilters::curveAdjustMentFilters(i, 9); },
                 "CIToneCurve", [](auto&) {}, true},
        KeysCase{"Edges", [](const ImageRef& i) { return NSImageFilters::edgeDetectedImage(i); }, "CIEdges",
                 [](auto& f) { f.setValue(1.0, "inputIntensity"); }, true},
        // The last stage of a chain: white point (212, 235, 200), then
        // saturation and contrast 0.8, then the white balance.
        KeysCase{"Worn", [](const ImageRef& i) { return NSImageFilters::worn(i); }, "CITemperatureAndTint",
                 [](auto& f) {
                     using namespace platform::filters;
                     // The first two stages are rebuilt here because the filter under test is only
                     // the last one. Each stage takes the output of the one before, so the order
                     // of these calls is the order of the effect.
                     FilterRef white = Filter::filterWithName("CIWhitePointAdjust");
                     // The original picture is read from the last filter's input. This has to
                     // happen before that input is replaced by the chain's output further down.
                     white->setValue(f.valueForKey(kCIInputImageKey), kCIInputImageKey);
                     // The bytes stand for fractions per channel: 212/255 = 0.83, 235/255 = 0.92
                     // and 200/255 = 0.78.
                     white->setValue(Color::fromRGBA8(212, 235, 200), "inputColor");
                     FilterRef controls = Filter::filterWithName("CIColorControls");
                     controls->setValue(white->outputImage(), kCIInputImageKey);
                     controls->setValue(0.8, "inputSaturation");
                     controls->setValue(0.8, "inputContrast");
                     // From here on the last filter works on the result of the chain and no longer
                     // on the picture.
                     f.setValue(controls->outputImage(), kCIInputImageKey);
                     f.setValue(Vector{6500, 3000, 0}, "inputNeutral");
                     f.setValue(Vector{5000, 0, 0}, "inputTargetNeutral");
                 }}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST(ColourFunctions, HsvConversions) {
    struct Case {
        // The RGB triple comes first in both tables. It is the input in the first table and the
        // expected result in the second.
        std::array<float, 3> rgb, hsv;
    };
    // This direction gives the hue in degrees and the saturation and value in percent. Greys and
    // black have no hue and report 0 for it, which also covers the case where the largest and
    // smallest components are equal.
    const Case toHsv[] = {
        {{1, 0, 0}, {0, 100, 100}},     {{0, 1, 0}, {120, 100, 100}}, {{0, 0, 1}, {240, 100, 100}},
        {{1, 0, 1}, {300, 100, 100}},   {{0.5f, 0.5f, 0.5f}, {0, 0, 50}}, {{0, 0, 0}, {0, 0, 0}},
        {{1, 1, 0}, {60, 100, 100}},    {{0, 1, 1}, {180, 100, 100}},
    };
    for (const Case& c : toHsv) {
        const auto hsv = rgbToHsv(c.rgb[0], c.rgb[1], c.rgb[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(hsv[k], c.hsv[k], 1e-4) << c.rgb[0] << c.rgb[1] << c.rgb[2] << " " << k;
    }
    // This direction takes all three as fractions, with 1 as a full turn of hue, so the output of
    // rgbToHsv cannot be passed in unscaled. Hues from 1 upwards wrap: 1.25 gives x = 7.5, which
    // is sector 1 with f = 0.5, the same as 0.25.
    const Case toRgb[] = {
        {{1, 0, 0}, {0, 1, 1}},           {{0, 1, 0}, {1.0f / 3, 1, 1}}, {{1, 0, 0}, {1, 1, 1}},
        {{0.7f, 0.7f, 0.7f}, {0.5f, 0, 0.7f}}, {{0.5f, 1, 0}, {0.25f, 1, 1}},  {{0.5f, 1, 0}, {1.25f, 1, 1}},
        {{1, 1, 1}, {0.5f, 0, 2}},  // value clamped to 1
        // Sectors 2 to 5, each with v = 0.8, s = 0.5: p = 0.4 and f = 0.5,
        // so q = v(1 − s f) = 0.6 and t = v(1 − s(1 − f)) = 0.6 too; then
        // f = 0.25 (q = 0.7, t = 0.5) tells q from t.
        {{0.4f, 0.8f, 0.6f}, {2.5f / 6, 0.5f, 0.8f}},    // 2: (p, v, t)
        {{0.4f, 0.7f, 0.8f}, {3.25f / 6, 0.5f, 0.8f}},   // 3: (p, q, v)
        {{0.5f, 0.4f, 0.8f}, {4.25f / 6, 0.5f, 0.8f}},   // 4: (t, p, v)
        {{0.8f, 0.4f, 0.7f}, {5.25f / 6, 0.5f, 0.8f}},   // 5: (v, p, q)
        // Below 0 the hue keeps its own sector's fraction: x = 6h, f = x − floor(x),
        // and every sector below 0 gives (v, p, q).
        {{1, 0, 0.6f}, {-0.1f, 1, 1}},   // x = −0.6, f = 0.4, q = 1 − 0.4
        {{1, 0, 0.5f}, {-0.25f, 1, 1}},  // x = −1.5, f = 0.5
        {{1, 0, 1}, {-3.5f, 1, 1}},      // x = −21, f = 0
    };
    for (const Case& c : toRgb) {
        const auto rgb = hsvToRgb(c.hsv[0], c.hsv[1], c.hsv[2]);
        // The tolerance is tighter than for the other direction because these results lie between
        // 0 and 1 instead of reaching 100 or 300.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], c.rgb[k], 1e-5) << c.hsv[0] << " " << k;
    }
    // Hues without a sector of their own fall in the last one, without an out-of-range cast.
    for (float hue : {std::nanf(""), -1e30f, -0.5f}) EXPECT_EQ(hsvToRgb(hue, 1, 1)[0], 1.0f) << hue;
}

TEST(ColourFunctions, SmallestAndLargestValue) {
    // The index place is written only when an element after the first takes
    // the lead; 99 is what the place held before.
    constexpr size_t kUntouched = 99;
    struct Case {
        std::vector<double> values;
        double min, max;
        // Indices expected in the place afterwards. In {3, 1, 2} the largest is already first, so
        // nothing takes the lead from it and the place keeps 99.
        size_t minAt, maxAt;
    };
    const Case cases[] = {
        {{3, 1, 2}, 1, 3, 1, kUntouched},
        {{1, 2, 3}, 1, 3, kUntouched, 2},
        {{2, 2, 1, 3, 3}, 1, 3, 2, 3},  // ties keep the earlier
        {{5, 1, 0.5, 9}, 0.5, 9, 2, 3},  // the last to take the lead
        {{-5}, -5, -5, kUntouched, kUntouched},
        {{}, -3.4028235e38f, -1, kUntouched, kUntouched},  // the most negative finite float
    };
    for (const Case& c : cases) {
        // An optional compares unequal to a number once it is emptied, so these checks also catch
        // a function that clears the place instead of leaving it alone.
        std::optional<size_t> at = kUntouched;
        EXPECT_EQ(minValueInArray(c.values, &at), c.min);
        EXPECT_EQ(at, c.minAt);
        // Without this reset the largest-value check would start from the index the smallest-value
        // call wrote, and an untouched place could not be recognised.
        at = kUntouched;
        EXPECT_EQ(maxValueInArray(c.values, &at), c.max);
        EXPECT_EQ(at, c.maxAt);
        EXPECT_EQ(minValueInArray(c.values), c.min);  // the index place is optional
    }
}

// A colour turns white only with a hue strictly between 90 and 150 degrees. For (85, 170, 0) the
// hue is 60·(2 + (0 − 85)/170) = 90, and for (0, 170, 85) it is 60·(2 + 85/170) = 150, so both
// limits are met exactly and both colours stay.
TEST(FilterEffects, GreenKeyCubeWhitensOnlyStrictGreens) {
    struct Case {
        Rgba in, out;
    };
    const Rgba white{255, 255, 255, 255};
    const Case cases[] = {
        {{255, 255, 0, 255}, {255, 255, 0, 255}},  // hue 60
        {{85, 170, 0, 255}, {85, 170, 0, 255}},    // hue 90 exactly
        {{0, 255, 0, 255}, white},                 // hue 120
        {{0, 170, 85, 255}, {0, 170, 85, 255}},    // hue 150 exactly
        {{0, 170, 170, 255}, {0, 170, 170, 255}},  // hue 180
        {{255, 0, 0, 255}, {255, 0, 0, 255}},
        {{0, 0, 255, 255}, {0, 0, 255, 255}},
        {{85, 255, 85, 255}, white},               // a paler green
    };
    std::vector<Rgba> in;
    for (const Case& c : cases) in.push_back(c.in);
    // All colours go through in one picture, so the column of a pixel is the index of its case.
    const ImageRef out = NSImageFilters::colorCubeFilteredImage(swatches(in));
    ASSERT_TRUE(out);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(pixelAt(*out, int(i), 0), cases[i].out) << i;
}

TEST(FilterEffects, CurvePointsByKind) {
    struct Case {
        int kind;
        // The x of the second point, the only part of the checked points that varies with the
        // kind. Kinds 4 and 7 share 0.25 with kind 0.
        double x1;
    };
    for (const Case& c : {Case{0, 0.25}, Case{1, 0.5}, Case{2, 0.75}, Case{3, 1.0}, Case{4, 0.25}, Case{7, 0.25}}) {
        const auto points = NSImageFilters::curvePointsForKind(c.kind);
        // Must stop the test here, since the optional is dereferenced on the next lines.
        ASSERT_TRUE(points) << c.kind;
        EXPECT_EQ((*points)[1], platform::Point(c.x1, 0.15)) << c.kind;
        EXPECT_EQ((*points)[3], platform::Point(0.75, 0.85));
    }
    for (int kind : {8, -1}) EXPECT_FALSE(NSImageFilters::curvePointsForKind(kind)) << kind;
    // Kinds outside 0..7 keep the straight default curve.
    const ImageRef grey = solidImage(3, 3, Color::gray(0.25));
    // The two calls differ in the points alone: kind 8 has none, so its curve is the identity,
    // while curveFilter maps an input of 0.25 down to 0.15.
    const ImageRef straight = NSImageFilters::curveAdjustMentFilters(grey, 8), curved = NSImageFilters::curveFilter(grey);
    ASSERT_TRUE(straight && curved);
    EXPECT_EQ(pixelAt(*straight, 1, 1), pixelAt(*grey, 1, 1));
    // Shows that a curve does change this grey, so the equality above is not passing merely
    // because the filter had no effect.
    EXPECT_LT(pixelAt(*curved, 1, 1).r, pixelAt(*grey, 1, 1).r);
}

TEST(FilterEffects, EveryEffectKeepsItsSizeAndRefusesMissingPixels) {
    using Effect = std::function<ImageRef(const ImageRef&)>;
    // Its 5 × 7 size matches neither the points nor the pixels of the receivers below, so a result
    // that took its size from the second picture would be caught.
    const ImageRef other = solidImage(5, 7, Color(0.9, 0.1, 0.3));
    // These results have the receiver's size in points, so a 20 × 12 pixel picture shown at 10 × 6
    // gives 10 × 6. The blend gets a copy of the other picture because blending resizes its
    // overlay, which would otherwise change the shared one for the effects that follow.
    const std::pair<const char*, Effect> receiverSized[] = {
        {"saturate", [](const ImageRef& i) { return NSImageFilters::saturateImage(i, 0.5f, 1.2f); }},
        {"brighten", [](const ImageRef& i) { return NSImageFilters::brightenImageWithAmount(i, 0.1f); }},
        {"sepia", [](const ImageRef& i) { return NSImageFilters::sefiaToneImage(i, 1); }},
        {"sharp", [](const ImageRef& i) { return NSImageFilters::sharpImage(i, 0.8f); }},
        {"unsharp", [](const ImageRef& i) { return NSImageFilters::unSharpMaskImageWithInputRadius(i, 2, 0.5f); }},
        {"exposure", [](const ImageRef& i) { return NSImageFilters::exposureAdjust(i, 0.5f); }},
        {"vibrance", [](const ImageRef& i) { return NSImageFilters::vibranceAdjust(i, 0.5f); }},
        {"displacement", [&](const ImageRef& i) { return NSImageFilters::displacementImageWithAlphaMask(i, 0, other, nullptr); }},
        {"glass", [&](const ImageRef& i) { return NSImageFilters::glassDistortedImageWithAlphaMask(i, 0, other, nullptr); }},
        {"curve", [](const ImageRef& i) { return NSImageFilters::curveFilter(i); }},
        {"curve kind", [](const ImageRef& i) { return NSImageFilters::curveAdjustMentFilters(i, 2); }},
        {"worn", [](const ImageRef& i) { return NSImageFilters::worn(i); }},
        {"blend", [&](const ImageRef& i) { return NSImageFilters::blendImage(i, i, "CIMultiplyBlendMode", other->copy()); }},
    };
    // These results are sized by the pixels of the filter's output and lose the receiver's scale,
    // so the same picture gives 20 × 12. A caller that lays out by points has to allow for the
    // difference.
    const std::pair<const char*, Effect> extentSized[] = {
        {"invert", [](const ImageRef& i) { return NSImageFilters::invertColorOfImage(i); }},
        {"edges", [](const ImageRef& i) { return NSImageFilters::edgeDetectedImage(i); }},
        {"cube", [](const ImageRef& i) { return NSImageFilters::colorCubeFilteredImage(i); }},
        {"combine", [&](const ImageRef& i) { return NSImageFilters::combineImage(i, "CIScreenBlendMode", other->copy()); }},
    };
    // A picture with a size but a null bitmap: checking the pointer or the size alone would let it
    // through.
    const ImageRef noPixels = std::make_shared<Image>(QImage(), Size(4, 4));
    for (const auto& [name, effect] : receiverSized) {
        const ImageRef out = effect(retinaImage(20, 12));
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->size(), Size(10, 6)) << name;
        // A missing receiver gives a null result instead of a crash, so callers can chain effects
        // and test only the last result.
        EXPECT_FALSE(effect(nullptr)) << name;
        EXPECT_FALSE(effect(noPixels)) << name;
    }
    for (const auto& [name, effect] : extentSized) {
        const ImageRef out = effect(retinaImage(20, 12));
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->size(), Size(20, 12)) << name;  // the pixel extent
        EXPECT_FALSE(effect(nullptr)) << name;
        EXPECT_FALSE(effect(noPixels)) << name;
    }
}

TEST(FilterEffects, CompositingByName) {
    // No channel is 0 or 1, so multiplying by anything but white would visibly change this colour.
    const ImageRef a = solidImage(6, 4, Color(0.2, 0.4, 0.8));
    const ImageRef white = solidImage(3, 2, Color::white());
    // Multiply by white is the backdrop; the overlay is scaled to the receiver
    // and takes the receiver's size itself.
    const ImageRef multiplied = NSImageFilters::blendImage(a, a, "CIMultiplyBlendMode", white);
    ASSERT_TRUE(multiplied);
    EXPECT_EQ(pixelAt(*multiplied, 2, 2), pixelAt(*a, 2, 2));
    // The call changes the caller's own overlay from 3 × 2 to 6 × 4. An overlay that is used
    // elsewhere should be copied before it is passed in.
    EXPECT_EQ(white->size(), Size(6, 4));
    // Each further call gets a fresh overlay, so none of them starts from one that has already
    // been resized.
    const ImageRef over = NSImageFilters::blendImage(a, a, "CISourceOverCompositing", solidImage(3, 2, Color::white()));
    ASSERT_TRUE(over);
    // An opaque overlay hides the backdrop completely. Together with the multiply case this shows
    // that the name really selects the mode.
    EXPECT_EQ(pixelAt(*over, 2, 2), (Rgba{255, 255, 255, 255}));
    EXPECT_FALSE(NSImageFilters::blendImage(a, a, "CINoSuchMode", solidImage(3, 2, Color::white())));
    EXPECT_FALSE(NSImageFilters::blendImage(a, a, "CIScreenBlendMode", nullptr));
    EXPECT_FALSE(NSImageFilters::combineImage(a, "CINoSuchMode", solidImage(3, 2, Color::white())));
    // An image by name comes through the lookup the layers above hand in.
    NSImageFilters::setImageNamedLookup(nullptr);
    // With no lookup set, no name can be resolved and the result is null, even though the blend
    // mode is a valid one.
    EXPECT_FALSE(NSImageFilters::blendMode(a, "CIMultiplyBlendMode", "texture"));
    const ImageRef texture = solidImage(2, 2, Color::white());
    // The lookup is shared by all callers and holds the local texture by reference, so it must not
    // outlive this test.
    NSImageFilters::setImageNamedLookup([&](const std::string& name) { return name == "texture" ? texture : nullptr; });
    const ImageRef named = NSImageFilters::blendMode(a, "CIMultiplyBlendMode", "texture");
    ASSERT_TRUE(named);
    EXPECT_EQ(pixelAt(*named, 1, 1), pixelAt(*a, 1, 1));
    // Unlike the overlay handed straight to blendImage, a picture found by name is not resized,
    // because other users of the same resource would see the change.
    EXPECT_EQ(texture->size(), Size(2, 2));  // the shared resource keeps its size
    EXPECT_FALSE(NSImageFilters::blendMode(a, "CIMultiplyBlendMode", "missing"));
    // Removes the lookup before the texture it refers to goes out of scope, and leaves later tests
    // without one.
    NSImageFilters::setImageNamedLookup(nullptr);
}

TEST(FilterEffects, WornTintsWithoutBlowingOut) {
    // Three neutral colours are used so that any difference between the channels of a result comes
    // from the effect and not from the input.
    const ImageRef out = NSImageFilters::worn(swatches({{255, 255, 255, 255}, {128, 128, 128, 255}, {0, 0, 0, 255}}));
    ASSERT_TRUE(out);
    const Rgba white = pixelAt(*out, 0, 0), grey = pixelAt(*out, 1, 0);
    // The white point (a fraction per channel) tints white before the warmer
    // balance: its red stays clear of 255 instead of blowing out.
    EXPECT_LT(white.r, 250);
    EXPECT_LT(white.g, 250);
    // Wide bounds are enough here, since the exact pixels of the chain are compared in the table
    // of filters and keys. These limits only rule out a grey that has been crushed to black or
    // pushed to white.
    EXPECT_GT(grey.r, 60);
    EXPECT_LT(grey.r, 200);
    EXPECT_LT(std::max({grey.r, grey.g, grey.b}), 250);
}

TEST(FilterEffects, PlainImagesAndDrawing) {
    const ImageRef receiver = solidImage(2, 2, Color::black());
    // The two calls differ in the receiver, a black picture against none, and in the alpha, 0.1
    // against 0.9. Equal bitmaps therefore show that neither has any influence on the result.
    const ImageRef a = NSImageFilters::getTansparentImageWithSize(receiver, Size(5, 3), 0.1f, Color(1, 0, 0));
    const ImageRef b = NSImageFilters::getTansparentImageWithSize(nullptr, Size(5, 3), 0.9f, Color(1, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->bitmap(), b->bitmap());  // the alpha plays no part
    // The last pixel of the 5 × 3 picture, which shows that the fill reaches the far corner and is
    // fully opaque despite the alpha of 0.1.
    EXPECT_EQ(pixelAt(*a, 4, 2), (Rgba{255, 0, 0, 255}));
    const auto filterImage = platform::filters::FilterImage::imageWithImage(*solidImage(4, 4, Color::white()));
    // The 4 × 4 picture is drawn at the origin of an 8 × 8 canvas and covers a quarter of it, so
    // one pixel inside and one outside are enough to show where it landed.
    const ImageRef drawn = NSImageFilters::getDrawedImage(nullptr, filterImage, Size(8, 8), platform::Rect(0, 0, 4, 4),
                                                          platform::Rect(0, 0, 4, 4));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->size(), Size(8, 8));
    // Bitmap rows count from the top, so row 6 of 8 lies between 1 and 2 above the bottom edge,
    // inside the drawn square.
    EXPECT_EQ(pixelAt(*drawn, 1, 6), (Rgba{255, 255, 255, 255}));  // bottom left, y up
    // Nothing was drawn here, so the canvas must start out transparent rather than filled.
    EXPECT_EQ(pixelAt(*drawn, 6, 1).a, 0);
    EXPECT_FALSE(NSImageFilters::getDrawedImage(nullptr, nullptr, Size(8, 8), platform::Rect(0, 0, 4, 4),
                                                platform::Rect(0, 0, 4, 4)));
    // A rectangle without width gives no picture at all, rather than an empty canvas of the
    // requested size.
    EXPECT_FALSE(NSImageFilters::getDrawedImage(nullptr, filterImage, Size(8, 8), platform::Rect(0, 0, 4, 4),
                                                platform::Rect(0, 0, 0, 4)));
}
