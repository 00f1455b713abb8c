// The effect filters: keys and defaults, and the properties of each kernel.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>

#include "platform/filters/EffectKernels.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::filters;
using testing_support::pixelAt;
using testing_support::Rgba;
using testing_support::solidImage;

namespace {

// Fills a w×h picture with random opaque colour. The fixed default seed gives the same bytes on
// each run, and callers pass another seed when they need a second, different picture. The upper
// bound of uniform() is exclusive, so channels run from 0 to 255. Alpha is 255, which makes
// premultiplied and straight colour the same bytes.
ImageRef noiseImage(int w, int h, unsigned seed = 3) {
    QImage px(w, h, Image::kFormat);
    cv::RNG rng(seed);
    for (int y = 0; y < h; ++y) {
        uchar* p = px.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            for (int c = 0; c < 3; ++c) p[c] = uchar(rng.uniform(0, 256));
            p[3] = 255;
        }
    }
    return Image::fromQImage(px);
}

// Left half black, right half white (a vertical step at x = w/2).
ImageRef stepImage(int w, int h) {
    // For w = 16, columns 0 to 7 stay black and 8 to 15 turn white, so the step lies between
    // columns 7 and 8. The kernel tests below pick their sample columns from this.
    ImageRef img = solidImage(w, h, Color::black());
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) img->bitmap().setPixelColor(x, y, Qt::white);
    return img;
}

// The image is dereferenced here, so callers must pass one that exists.
FilterImageRef pixelsOf(const ImageRef& image) { return FilterImage::imageWithImage(*image); }

// The named filter on the image with the settings, rendered over the image's extent.
ImageRef run(const char* name, const ImageRef& image, const std::vector<std::pair<std::string, FilterValue>>& settings = {}) {
    // An unknown name gives a null picture instead of a crash, which callers catch with
    // ASSERT_TRUE before reading pixels.
    FilterRef f = Filter::filterWithName(name);
    if (!f) return nullptr;
    const FilterImageRef input = pixelsOf(image);
    f->setValue(input, kCIInputImageKey);
    for (const auto& [key, value] : settings) f->setValue(value, key);
    // Renders over the input's extent, not the output's. A filter that widens its extent still
    // gives a picture of the source's size, and pixel (x, y) means the same place in both.
    return FilterContext().render(f->outputImage(), input->extent());
}

// Gives the largest difference found in one channel of one pixel, not a sum: (10, 20, 30, 255)
// against (12, 15, 30, 255) is 5. The loops follow the size of a, so b must be at least as large.
// Alpha counts like the colours.
int maxDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (int y = 0; y < a.pixelsHigh(); ++y)
        for (int x = 0; x < a.pixelsWide(); ++x) {
            const Rgba p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

}  // namespace

TEST(EffectFilters, KeysAndDefaults) {
    struct Case {
        const char* name;
        const char* key;
        FilterValue value;
    };
    // The values are variants, which are equal only when they hold the same kind as well as the
    // same value. The numbers are therefore written as doubles (50.0), since an integer would not
    // say which kind is expected.
    const Case cases[] = {
        {"CISepiaTone", "inputIntensity", 1.0},
        {"CISharpenLuminance", "inputSharpness", 0.4},
        {"CISharpenLuminance", "inputRadius", 1.69},
        {"CIVibrance", "inputAmount", 0.0},
        {"CIDisplacementDistortion", "inputScale", 50.0},
        {"CIGlassDistortion", "inputCenter", Vector{150, 150}},
        {"CIGlassDistortion", "inputScale", 200.0},
        {"CIToneCurve", "inputPoint0", Vector{0, 0}},
        {"CIToneCurve", "inputPoint1", Vector{0.25, 0.25}},
        {"CIToneCurve", "inputPoint2", Vector{0.5, 0.5}},
        {"CIToneCurve", "inputPoint3", Vector{0.75, 0.75}},
        {"CIToneCurve", "inputPoint4", Vector{1, 1}},
        {"CIEdges", "inputIntensity", 1.0},
        {"CIWhitePointAdjust", "inputColor", Color::white()},
        {"CIMaskedVariableBlur", "inputRadius", 5.0},
        {"CILanczosScaleTransform", "inputScale", 1.0},
        {"CILanczosScaleTransform", "inputAspectRatio", 1.0},
    };
    for (const Case& c : cases) {
        FilterRef f = Filter::filterWithName(c.name);
        // An assertion, because the next lines dereference the filter; a missing name ends the
        // test here.
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->valueForKey(c.key), c.value) << c.name << " " << c.key;
        // Nothing has been set on this filter, so defaults alone must not be enough to produce an
        // output.
        EXPECT_FALSE(f->outputImage()) << c.name << " without an input image";
    }
    for (const char* name : {"CIMultiplyBlendMode", "CIScreenBlendMode", "CIOverlayBlendMode", "CIDarkenBlendMode",
                             "CILightenBlendMode", "CIColorDodgeBlendMode", "CIColorBurnBlendMode",
                             "CIHardLightBlendMode", "CISoftLightBlendMode", "CIDifferenceBlendMode",
                             "CIExclusionBlendMode", "CISourceAtopCompositing", "CISourceInCompositing",
                             "CISourceOutCompositing", "CIMultiplyCompositing", "CIAdditionCompositing",
                             "CIMinimumCompositing", "CIMaximumCompositing"}) {
        FilterRef f = Filter::filterWithName(name);
        ASSERT_TRUE(f) << name;
        EXPECT_TRUE(f->hasInputKey(kCIInputBackgroundImageKey)) << name;
        // Only the foreground is set. The missing background must give no output, rather than
        // being taken as clear.
        f->setValue(pixelsOf(solidImage(2, 2, Color::white())), kCIInputImageKey);
        EXPECT_FALSE(f->outputImage()) << name << " without a background";
    }
    EXPECT_FALSE(Filter::filterWithName("CINoSuchBlendMode"));
    // The second images are required too.
    for (const char* name : {"CIDisplacementDistortion", "CIGlassDistortion", "CIMaskedVariableBlur"}) {
        // These three names are also in the table above, whose assertion has already ended the
        // test if one was not found, so the filter is used without another check.
        FilterRef f = Filter::filterWithName(name);
        f->setValue(pixelsOf(solidImage(2, 2, Color::white())), kCIInputImageKey);
        EXPECT_FALSE(f->outputImage()) << name;
    }
}

TEST(EffectFilters, NeutralSettingsLeaveThePictureAlone) {
    // Noise puts many different colours side by side, so a changed tone and a picture shifted by
    // one pixel both show up. A solid picture would hide the shift.
    const ImageRef src = noiseImage(24, 16);
    const ImageRef grey = solidImage(24, 16, Color::gray(0.5));
    const ImageRef black = solidImage(24, 16, Color::black());
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, FilterValue>> settings;
    };
    // Empty settings mean that the defaults themselves are neutral, such as a tone curve whose
    // five points lie on y = x. Sepia and sharpening default to a visible strength and need an
    // explicit 0. The glass case keeps its default scale of 200, so only the flatness of the
    // texture can hold the picture still, whereas the displacement case is neutral through its
    // scale of 0.
    const Case cases[] = {
        {"CISepiaTone", {{"inputIntensity", 0.0}}},
        {"CIVibrance", {}},
        {"CIToneCurve", {}},
        {"CIWhitePointAdjust", {}},
        {"CISharpenLuminance", {{"inputSharpness", 0.0}}},
        {"CILanczosScaleTransform", {}},
        {"CIMaskedVariableBlur", {{"inputMask", pixelsOf(black)}}},
        {"CIDisplacementDistortion", {{"inputScale", 0.0}, {"inputDisplacementImage", pixelsOf(grey)}}},
        {"CIGlassDistortion", {{"inputTexture", pixelsOf(grey)}}},  // a flat texture bends nothing
    };
    for (const Case& c : cases) {
        ImageRef out = run(c.name, src, c.settings);
        ASSERT_TRUE(out) << c.name;
        // One level is allowed for rounding on the way from bytes through the filter and back.
        EXPECT_LE(maxDifference(*out, *src), 1) << c.name;
    }
}

TEST(EffectFilters, ColourLooks) {
    const ImageRef grey = solidImage(4, 4, Color::gray(0.5));
    // Sepia warms a grey: red above green above blue.
    const ImageRef sepiaImage = run("CISepiaTone", grey);
    ASSERT_TRUE(sepiaImage);
    // The input has three equal channels, so an order among them can only come from the filter.
    const Rgba sepia = pixelAt(*sepiaImage, 1, 1);
    EXPECT_GT(sepia.r, sepia.g);
    EXPECT_GT(sepia.g, sepia.b);
    // Vibrance leaves greys and lifts a dull colour more than a vivid one.
    const ImageRef vibrantGrey = run("CIVibrance", grey, {{"inputAmount", 1.0}});
    ASSERT_TRUE(vibrantGrey);
    // Exact equality: a grey has no saturation to raise, so even full vibrance must not move it by
    // a level.
    EXPECT_EQ(pixelAt(*vibrantGrey, 1, 1), pixelAt(*grey, 1, 1));
    // The gap between the strongest and weakest channel stands in for saturation. The dull colour
    // (0.6, 0.5, 0.5) starts at about 25, while pure red starts at 255 and has no room to grow, so
    // its gain cannot be above 0.
    auto spread = [](Rgba p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); };
    const ImageRef dull = solidImage(4, 4, Color(0.6, 0.5, 0.5)), vivid = solidImage(4, 4, Color(1, 0, 0));
    const ImageRef dullOut = run("CIVibrance", dull, {{"inputAmount", 1.0}});
    const ImageRef vividOut = run("CIVibrance", vivid, {{"inputAmount", 1.0}});
    ASSERT_TRUE(dullOut && vividOut);
    const int dullGain = spread(pixelAt(*dullOut, 0, 0)) - spread(pixelAt(*dull, 0, 0));
    const int vividGain = spread(pixelAt(*vividOut, 0, 0)) - spread(pixelAt(*vivid, 0, 0));
    EXPECT_GT(dullGain, 0);
    EXPECT_GT(dullGain, vividGain);
    // The white point takes white to the colour and leaves black.
    const Color tint = Color::fromRGBA8(212, 235, 200);
    const ImageRef tintedWhite = run("CIWhitePointAdjust", solidImage(2, 2, Color::white()), {{"inputColor", tint}});
    const ImageRef tintedBlack = run("CIWhitePointAdjust", solidImage(2, 2, Color::black()), {{"inputColor", tint}});
    ASSERT_TRUE(tintedWhite && tintedBlack);
    EXPECT_EQ(pixelAt(*tintedWhite, 0, 0), (Rgba{212, 235, 200, 255}));
    EXPECT_EQ(pixelAt(*tintedBlack, 0, 0), (Rgba{0, 0, 0, 255}));
}

TEST(EffectFilters, ToneCurveIsAMonotoneSplineThroughItsPoints) {
    const std::vector<Point> s = {{0, 0}, {0.25, 0.15}, {0.5, 0.5}, {0.75, 0.85}, {1, 1}};
    // The curve must pass through its control points, not merely near them.
    for (const Point& p : s) EXPECT_NEAR(toneCurveAt(s, p.x), p.y, 1e-12);
    // Starts below the curve's range so that the first sample, at k = 0, has something to be
    // compared with.
    double last = -1;
    for (int k = 0; k <= 200; ++k) {
        // Steps of 0.005 land on the control points too (k = 50 is x = 0.25) and sample the
        // stretches between them, where a spline could dip or bulge.
        const double y = toneCurveAt(s, k / 200.0);
        EXPECT_GE(y, last) << k;  // no overshoot between rising points
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 1);
        last = y;
    }
    // Points out of order (the second point moved to x = 1) are sorted, the later of equal x kept.
    const std::vector<Point> moved = {{0, 0}, {1.0, 0.15}, {0.5, 0.5}, {0.75, 0.85}, {1, 1}};
    // Sorted by x, the list ends with (1, 0.15) and (1, 1). Keeping the later one gives 1 here;
    // keeping the earlier would give 0.15. Both cannot stay, since an interval of no width has no
    // slope.
    EXPECT_NEAR(toneCurveAt(moved, 1.0), 1.0, 1e-12);
    EXPECT_NEAR(toneCurveAt(moved, 0.5), 0.5, 1e-12);
    // Through the filter: the S curve darkens a dark grey and brightens a light one.
    const Vector p1{0.25, 0.15}, p3{0.75, 0.85};
    // Each run moves one point and leaves the other four at their defaults. The grey sits at the
    // moved point's x, so its expected output is that point's y.
    const ImageRef darkImage = run("CIToneCurve", solidImage(2, 2, Color::gray(0.25)), {{"inputPoint1", p1}});
    const ImageRef lightImage = run("CIToneCurve", solidImage(2, 2, Color::gray(0.75)), {{"inputPoint3", p3}});
    ASSERT_TRUE(darkImage && lightImage);
    const Rgba dark = pixelAt(*darkImage, 0, 0), light = pixelAt(*lightImage, 0, 0);
    // 0.15 × 255 is 38.25 and 0.85 × 255 is 216.75. The margin covers rounding both of the input
    // grey and of the result. The curve thus works on encoded values: decoded to linear light, a
    // grey of 0.25 would sit far lower on it.
    EXPECT_NEAR(dark.r, 0.15 * 255, 1.5);
    EXPECT_NEAR(light.r, 0.85 * 255, 1.5);
}

TEST(EffectFilters, NeighbourhoodKernels) {
    const ImageRef flat = solidImage(16, 8, Color(0.3, 0.6, 0.2));
    const ImageRef step = stepImage(16, 8);
    // Edges: flat areas are black, a unit step is bright on both sides of it.
    const ImageRef flatEdges = run("CIEdges", flat);
    ASSERT_TRUE(flatEdges);
    // Black here means opaque black: the edge filter takes away the colour but keeps alpha at 255.
    EXPECT_EQ(pixelAt(*flatEdges, 8, 4), (Rgba{0, 0, 0, 255}));
    const ImageRef edges = run("CIEdges", step);
    ASSERT_TRUE(edges);
    // Column 2 is well away from the step between columns 7 and 8, so nothing of it may reach this
    // far.
    EXPECT_EQ(pixelAt(*edges, 2, 4).r, 0);
    EXPECT_GT(pixelAt(*edges, 7, 4).r, 200);
    EXPECT_GT(pixelAt(*edges, 8, 4).r, 200);
    // Luminance sharpening: flat stays, a step overshoots on both sides, greys stay grey.
    const ImageRef sharpFlat = run("CISharpenLuminance", flat);
    ASSERT_TRUE(sharpFlat);
    EXPECT_LE(maxDifference(*sharpFlat, *flat), 1);
    const ImageRef sharp = run("CISharpenLuminance", solidImage(16, 8, Color::gray(0.3)), {});
    ASSERT_TRUE(sharp);
    EXPECT_LE(maxDifference(*sharp, *solidImage(16, 8, Color::gray(0.3))), 1);
    // The step runs from 51 (0.2 × 255) to 204 rather than from black to white. Overshoot on a
    // full step would be clipped at 0 and 255 and could not be seen.
    const ImageRef greySteps = solidImage(16, 8, Color::gray(0.2));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) greySteps->bitmap().setPixelColor(x, y, QColor(204, 204, 204));
    const ImageRef sharpened = run("CISharpenLuminance", greySteps, {{"inputSharpness", 2.0}});
    ASSERT_TRUE(sharpened);
    const Rgba below = pixelAt(*sharpened, 7, 4), above = pixelAt(*sharpened, 8, 4);
    EXPECT_LT(below.r, 51);
    EXPECT_GT(above.r, 204);
    // Sharpening moves the channels together, so no colour fringe appears beside a grey edge.
    EXPECT_EQ(below.r, below.b);
    // Masked blur: no blur where the mask is black, the full blur where it is white.
    const ImageRef mask = stepImage(16, 8);
    const ImageRef noise = noiseImage(16, 8);
    const ImageRef blurred = run("CIMaskedVariableBlur", noise, {{"inputMask", pixelsOf(mask)}, {"inputRadius", 3.0}});
    ASSERT_TRUE(blurred);
    // The plain blur is the reference for the white half of the mask. Its input is not clamped, so
    // clear pixels from outside mix in near the borders, while the masked blur extends the edge
    // pixels.
    const ImageRef full = run("CIGaussianBlur", noise, {{"inputRadius", 3.0}});
    ASSERT_TRUE(full);
    for (int y = 0; y < 8; ++y) {
        // Column 1 lies under black and must match exactly. Column 12 lies under white, away from
        // the mask's step. With only 8 rows and a radius of 3, each row is near a border, hence
        // the wide margin of 12.
        EXPECT_EQ(pixelAt(*blurred, 1, y), pixelAt(*noise, 1, y));
        const Rgba b = pixelAt(*blurred, 12, y), f = pixelAt(*full, 12, y);
        EXPECT_LE(std::abs(b.g - f.g), 12) << y;  // edges of the extent read extended, not clear
    }
}

TEST(EffectFilters, Distortions) {
    // A displacement of red 255 (green 128) reads scale/2 to the right.
    ImageRef stripes = solidImage(40, 4, Color::black());
    for (int y = 0; y < 4; ++y) stripes->bitmap().setPixelColor(20, y, Qt::white);
    // Red 255 is half a unit above the middle, so the offset is 0.5 × 20 = 10 pixels. Green 128 is
    // only a trace above it, about 0.04 pixel, and a vertical stripe does not change along y
    // anyway.
    const ImageRef right = solidImage(40, 4, Color::fromRGBA8(255, 128, 0));
    const ImageRef moved = run("CIDisplacementDistortion", stripes,
                               {{"inputDisplacementImage", pixelsOf(right)}, {"inputScale", 20.0}});
    // Output column 10 reads column 20, the white stripe, and output column 20 reads column 30,
    // which is black. The picture therefore appears to move left.
    EXPECT_GT(pixelAt(*moved, 10, 2).r, 240);
    EXPECT_LT(pixelAt(*moved, 20, 2).r, 10);
    // A glass texture with a slope bends the picture; a flat one does not (see above).
    ImageRef ramp(new Image(QImage(32, 32, Image::kFormat), Size(32, 32)));
    // A new QImage holds undefined pixels, so the loops must write each one. Grey rises by 8 per
    // column, from 0 to 248, which gives a steady horizontal slope and none vertically.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ramp->bitmap().setPixelColor(x, y, QColor(x * 8, x * 8, x * 8));
    const ImageRef noise = noiseImage(32, 32);
    const ImageRef glass = run("CIGlassDistortion", noise, {{"inputTexture", pixelsOf(ramp)}, {"inputCenter", Vector{0, 0}}});
    ASSERT_TRUE(glass);
    // Neighbouring noise pixels differ strongly, so even a small bend gives a difference far above
    // rounding.
    EXPECT_GT(maxDifference(*glass, *noise), 10);
}

TEST(EffectFilters, LanczosScalesAboutTheOrigin) {
    const FilterImageRef input = pixelsOf(solidImage(20, 10, Color(0.2, 0.4, 0.6)));
    struct Case {
        double scale, aspect;
        Rect extent;
    };
    // Scale applies to both sides and the aspect ratio to the width alone: 20 × 10 at scale 1 and
    // aspect 2 becomes 40 × 10.
    for (const Case& c : {Case{2, 1, Rect(0, 0, 40, 20)}, Case{0.5, 1, Rect(0, 0, 10, 5)}, Case{1, 2, Rect(0, 0, 40, 10)}}) {
        FilterRef f = Filter::filterWithName("CILanczosScaleTransform");
        f->setValue(input, kCIInputImageKey);
        f->setValue(c.scale, "inputScale");
        f->setValue(c.aspect, "inputAspectRatio");
        const FilterImageRef out = f->outputImage();
        ASSERT_TRUE(out) << c.scale;
        EXPECT_EQ(out->extent(), c.extent) << c.scale << " " << c.aspect;
        const ImageRef px = FilterContext().render(out, out->extent());
        ASSERT_TRUE(px);
        // The middle pixel avoids the borders. Resampling a solid colour must return it, here 0.4
        // × 255 = 102 in green, which also shows that the kernel's weights add up to one.
        const Rgba mid = pixelAt(*px, px->pixelsWide() / 2, px->pixelsHigh() / 2);
        EXPECT_NEAR(mid.g, 102, 1);
    }
    // NaN is listed because it makes every ordered comparison false, so a plain test for scale ≤ 0
    // would let it through.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        FilterRef f = Filter::filterWithName("CILanczosScaleTransform");
        f->setValue(input, kCIInputImageKey);
        f->setValue(bad, "inputScale");
        EXPECT_FALSE(f->outputImage()) << bad;
    }
}

TEST(EffectFilters, SeparableBlendModesOnStraightColour) {
    struct Case {
        BlendMode mode;
        // Backdrop first, then source. The order matters for the modes that treat them
        // differently, such as Overlay, Dodge and Burn.
        float b, s, expected;
    };
    // Overlay picks its branch by the backdrop: 2 × 0.25 × 0.5 = 0.25, but 1 − 2 × 0.25 × 0.5 =
    // 0.75 for a backdrop of 0.75. HardLight picks it by the source. Dodge divides by 1 − s and
    // Burn by s, so the rows with s = 1 and s = 0 fix the results where the divisor is zero: a
    // dodged 0 stays 0 and a burned 1 stays 1.
    const Case cases[] = {
        {BlendMode::Multiply, 0.5f, 0.5f, 0.25f},   {BlendMode::Screen, 0.5f, 0.5f, 0.75f},
        {BlendMode::Overlay, 0.25f, 0.5f, 0.25f},   {BlendMode::Overlay, 0.75f, 0.5f, 0.75f},
        {BlendMode::Darken, 0.3f, 0.6f, 0.3f},      {BlendMode::Lighten, 0.3f, 0.6f, 0.6f},
        {BlendMode::ColorDodge, 0.25f, 0.5f, 0.5f}, {BlendMode::ColorDodge, 0.0f, 1.0f, 0.0f},
        {BlendMode::ColorDodge, 0.5f, 1.0f, 1.0f},  {BlendMode::ColorBurn, 0.75f, 0.5f, 0.5f},
        {BlendMode::ColorBurn, 1.0f, 0.0f, 1.0f},   {BlendMode::ColorBurn, 0.5f, 0.0f, 0.0f},
        {BlendMode::HardLight, 0.5f, 0.25f, 0.25f}, {BlendMode::HardLight, 0.5f, 0.75f, 0.75f},
        {BlendMode::SoftLight, 0.5f, 0.5f, 0.5f},   {BlendMode::SoftLight, 0.25f, 1.0f, 0.5f},
        {BlendMode::Difference, 0.2f, 0.7f, 0.5f},  {BlendMode::Exclusion, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(blendChannel(c.mode, c.b, c.s), c.expected, 1e-6) << int(c.mode) << " " << c.b << " " << c.s;
}

TEST(EffectFilters, BlendAndCompositingRenders) {
    const ImageRef backdrop = noiseImage(8, 6, 5);
    const FilterImageRef bg = pixelsOf(backdrop);
    ASSERT_TRUE(bg);
    // The given picture is laid over the shared noise backdrop, and the result is rendered at the
    // backdrop's size.
    auto blend = [&](const char* name, const ImageRef& source) {
        FilterRef f = Filter::filterWithName(name);
        f->setValue(pixelsOf(source), kCIInputImageKey);
        f->setValue(bg, kCIInputBackgroundImageKey);
        return FilterContext().render(f->outputImage(), bg->extent());
    };
    const ImageRef white = solidImage(8, 6, Color::white()), black = solidImage(8, 6, Color::black());
    const ImageRef clear = Image::make(Size(8, 6));
    struct Case {
        const char* name;
        ImageRef source;
        ImageRef expected;
    };
    // Most rows use a source that is neutral for the mode, so the backdrop comes back: white for
    // multiply and minimum, black for screen, addition and maximum. A clear source must also leave
    // it alone, since it covers nothing. The backdrop is opaque, so source-in keeps the whole
    // source and source-out keeps none.
    const Case cases[] = {
        {"CIMultiplyBlendMode", white, backdrop},  {"CIScreenBlendMode", black, backdrop},
        {"CIScreenBlendMode", white, white},       {"CIDarkenBlendMode", white, backdrop},
        {"CILightenBlendMode", black, backdrop},   {"CIDifferenceBlendMode", black, backdrop},
        {"CIMultiplyBlendMode", clear, backdrop},  {"CISourceAtopCompositing", clear, backdrop},
        {"CISourceInCompositing", white, white},   {"CIMultiplyCompositing", white, backdrop},
        {"CIAdditionCompositing", black, backdrop}, {"CIMinimumCompositing", white, backdrop},
        {"CIMaximumCompositing", black, backdrop},  {"CISourceOutCompositing", white, clear},
    };
    for (const Case& c : cases) {
        ImageRef out = blend(c.name, c.source);
        ASSERT_TRUE(out) << c.name;
        EXPECT_LE(maxDifference(*out, *c.expected), 1) << c.name;
    }
}

// Numbers past any sensible range (NaN, ±1e39) neither fault nor reach
// far past the picture.
TEST(EffectFilters, OutlandishNumbersRenderWithoutFault) {
    const ImageRef src = noiseImage(6, 4);
    // Smaller than the first picture, so filters that read both also read past the edge of this
    // one.
    const FilterImageRef second = pixelsOf(noiseImage(5, 3, 9));
    // Walks the list of effect filters itself, so an entry added there is tested here without a
    // change.
    for (const FilterDescription& d : effectFilterDescriptions()) {
        // 1e39 fits in a double but is past the largest float, about 3.4e38.
        for (double number : {std::nan(""), 1e39, -1e39}) {
            FilterRef f = Filter::filterWithName(d.name);
            ASSERT_TRUE(f) << d.name;
            for (const std::string& key : f->inputKeys()) {
                // Read before anything is stored under this key, so v is the default and its kind
                // says what the input takes. Inputs without a default are given a picture, and the
                // others get the extreme number in their own kind.
                const FilterValue v = f->valueForKey(key);
                if (std::holds_alternative<std::monostate>(v)) f->setValue(key == kCIInputImageKey ? pixelsOf(src) : second, key);
                if (std::holds_alternative<double>(v)) f->setValue(number, key);
                if (std::holds_alternative<Vector>(v)) f->setValue(Vector{number, number}, key);
                if (std::holds_alternative<Color>(v)) f->setValue(Color(number, number, number, number), key);
            }
            const FilterImageRef out = f->outputImage();
            // Having no output is an accepted answer; the scale filter, for one, refuses NaN. What
            // does come out must render.
            if (out) {
                // The area is fixed at the source's size, because an output's extent may be
                // enormous with such settings.
                const ImageRef px = FilterContext().render(out, Rect(0, 0, 6, 4));
                EXPECT_TRUE(px) << d.name << " " << number;
            }
        }
    }
}
