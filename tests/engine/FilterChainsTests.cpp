// The background and in-focus chains, the mask blend, the darkening, the
// box blur, the overlay and the two composition roads.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/FocusComposition.h"
#include "engine/ImageProcessing.h"
#include "engine/NSImageFilters.h"
#include "engine/Utils.h"
#include "platform/filters/ColorSpace.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using namespace platform;
using platform::filters::FilterValue;
using platform::filters::Vector;
using testing_support::pixelAt;
using testing_support::Rgba;
using testing_support::solidImage;

namespace {

Utils& U() { return Utils::sharedUtils(); }

// Every background setting neutral, every in-focus setting neutral.
CoreFilterObject neutral() {
    CoreFilterObject f;
    f.blurAmount = 0, f.motionBlurAmount = 0, f.motionRadialTwist = 0, f.contrastAmount = 0;
    f.saturationAmount = 50, f.highlightsAmount = 100, f.warmthAmount = 0;
    f.inFocusBrightness = 0, f.inFocusSharpness = 0, f.inFocusClarity = 0, f.inFocusVividness = 50;
    f.inFocusWarmth = 0, f.vignetteAmount = 0, f.edgeblurAmount = 0;
    f.motionblurCenter = Point(0.5, 0.5);
    return f;
}

// A smooth colourful picture (one pixel per point).
ImageRef gradientImage(int w, int h) {
    QImage px(w, h, Image::kFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.setPixelColor(x, y, QColor(255 * x / w, 255 * y / h, 128));
    return Image::fromQImage(px);
}

std::vector<std::string> names(const std::vector<FilterStage>& stages) {
    std::vector<std::string> n;
    for (const FilterStage& s : stages) n.push_back(s.name);
    return n;
}

FilterValue valueOf(const std::vector<FilterStage>& stages, const std::string& name, const std::string& key) {
    for (const FilterStage& s : stages)
        if (s.name == name)
            for (const auto& [k, v] : s.values)
                if (k == key) return v;
    return {};
}

}  // namespace

TEST(BackgroundChain, StagesForSnapshots) {
    struct Case {
        const char* what;
        void (*set)(CoreFilterObject&);
        double width;
        std::vector<std::string> stages;
        const char* filter;
        const char* key;
        FilterValue value;
    };
    const std::vector<Case> cases = {
        {"neutral", [](CoreFilterObject&) {}, 1000, {"CITemperatureAndTint"}, "CITemperatureAndTint",
         "inputTargetNeutral", Vector{6500, 0}},
        {"saturation 0", [](CoreFilterObject& f) { f.saturationAmount = 0; }, 1000,
         {"CIColorControls", "CITemperatureAndTint"}, "CIColorControls", "inputSaturation", 0.0},
        {"contrast 40", [](CoreFilterObject& f) { f.contrastAmount = 40; }, 1000,
         {"CIColorControls", "CITemperatureAndTint"}, "CIColorControls", "inputContrast", double(float(1.05))},
        {"blur 5 at 1000", [](CoreFilterObject& f) { f.blurAmount = 5; }, 1000,
         {"CIAffineClamp", "CIGaussianBlur", "CITemperatureAndTint"}, "CIGaussianBlur", "inputRadius", 1.0},
        {"blur 5 at 3000", [](CoreFilterObject& f) { f.blurAmount = 5; }, 3000,
         {"CIAffineClamp", "CIGaussianBlur", "CITemperatureAndTint"}, "CIGaussianBlur", "inputRadius", 3.0},
        {"twist without zoom", [](CoreFilterObject& f) { f.motionRadialTwist = 45; }, 1000,
         {"CITemperatureAndTint"}, "CIVortexDistortion", "inputRadius", {}},
        {"zoom 5 with twist", [](CoreFilterObject& f) { f.motionBlurAmount = 5, f.motionRadialTwist = 45; }, 1000,
         {"CIAffineClamp", "CIZoomBlur", "CIVortexDistortion", "CITemperatureAndTint"}, "CIVortexDistortion",
         "inputRadius", 300.0},
        {"zoom centre", [](CoreFilterObject& f) { f.motionBlurAmount = 5, f.motionRadialTwist = 45; }, 1000,
         {"CIAffineClamp", "CIZoomBlur", "CIVortexDistortion", "CITemperatureAndTint"}, "CIVortexDistortion",
         "inputCenter", Vector{500, 250}},
        {"highlights 60", [](CoreFilterObject& f) { f.highlightsAmount = 60; }, 1000,
         {"CIHighlightShadowAdjust", "CITemperatureAndTint"}, "CIHighlightShadowAdjust", "inputHighlightAmount",
         double(0.6f)},
        {"warmth -260", [](CoreFilterObject& f) { f.warmthAmount = -260; }, 1000, {}, "", "", {}},
        {"warmth 40", [](CoreFilterObject& f) { f.warmthAmount = 40; }, 1000, {"CITemperatureAndTint"},
         "CITemperatureAndTint", "inputTargetNeutral", Vector{7500, 0}},
    };
    for (const Case& c : cases) {
        CoreFilterObject f = neutral();
        c.set(f);
        const auto stages = Utils::blurImageStages(f, Size(c.width, c.width / 2));
        EXPECT_EQ(names(stages), c.stages) << c.what;
        if (*c.filter) {
            EXPECT_EQ(valueOf(stages, c.filter, c.key), c.value) << c.what;
        }
    }
    CoreFilterObject f = neutral();
    f.blurAmount = 5;
    EXPECT_TRUE(Utils::blurImageStages(f, Size(100, 100)).front().readsSource);  // the clamp reads the source
}

TEST(InFocusChain, StagesForSnapshots) {
    CoreFilterObject f = neutral();
    f.inFocusBrightness = 20, f.inFocusSharpness = 30, f.inFocusVividness = 70, f.inFocusClarity = 10;
    auto stages = Utils::inFocusImageStages(f, Size(2000, 1000));
    EXPECT_EQ(names(stages), (std::vector<std::string>{"CIColorControls", "CIUnsharpMask", "CITemperatureAndTint"}));
    EXPECT_EQ(valueOf(stages, "CIColorControls", "inputBrightness"), FilterValue(double(0.02f)));
    EXPECT_EQ(valueOf(stages, "CIColorControls", "inputSaturation"), FilterValue(double(1.4f)));
    EXPECT_EQ(valueOf(stages, "CIUnsharpMask", "inputRadius"), FilterValue(6.0));
    EXPECT_FALSE(stages[1].setDefaults);  // the intensity stays the filter's default
    EXPECT_EQ(stages[1].values.size(), 1u);

    f.inFocusClarity = 10.5;
    stages = Utils::inFocusImageStages(f, Size(2000, 1000));
    EXPECT_EQ(names(stages).back(), "CIExposureAdjust");
    EXPECT_NEAR(std::get<double>(valueOf(stages, "CIExposureAdjust", "inputEV")), 0.105, 1e-6);
}

TEST(Chains, NeutralSettingsReturnTheSource) {
    ImageRef src = gradientImage(64, 40);
    ImageRef bg = U().applyfilterOnBlurImage(src, std::nullopt, neutral());
    ImageRef fg = U().applyfilterOnInFocusImage(src, std::nullopt, neutral());
    ASSERT_TRUE(bg && fg);
    EXPECT_EQ(bg->size(), Size(64, 40));
    EXPECT_EQ(bg->bitmap(), src->bitmap());
    EXPECT_EQ(fg->bitmap(), src->bitmap());
    EXPECT_FALSE(U().applyfilterOnBlurImage(std::make_shared<Image>(), std::nullopt, neutral()));
    EXPECT_FALSE(U().applyfilterOnInFocusImage(nullptr, std::nullopt, neutral()));
}

TEST(Chains, EverySettingRendersTheWholeRectangleWithClampedEdges) {
    ImageRef src = solidImage(120, 80, Color(0.2, 0.5, 0.8));
    CoreFilterObject f = neutral();
    f.blurAmount = 50, f.motionBlurAmount = 20, f.motionRadialTwist = 45, f.contrastAmount = 40;
    f.saturationAmount = 80, f.highlightsAmount = 60, f.warmthAmount = 30;
    ImageRef bg = U().applyfilterOnBlurImage(src, std::nullopt, f);
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->size(), Size(120, 80));
    // A flat picture stays flat to its corners: nothing fades in from outside.
    const Rgba centre = pixelAt(*bg, 60, 40);
    EXPECT_EQ(centre.a, 255);
    for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {0, 79}, {119, 79}}) EXPECT_EQ(pixelAt(*bg, x, y), centre);
    // Saturation 0 gives grey.
    f = neutral();
    f.saturationAmount = 0;
    const Rgba grey = pixelAt(*U().applyfilterOnBlurImage(src, std::nullopt, f), 5, 5);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
}

TEST(Chains, WideBlursRenderBelowFullSizeAlmostUnchanged) {
    ImageRef src = gradientImage(240, 160);
    GraphicsContext(*src).drawImage(*solidImage(40, 40, Color(1, 1, 0)), Rect(100, 60, 40, 40));
    CoreFilterObject f = neutral();
    f.blurAmount = 750, f.motionBlurAmount = 50, f.motionRadialTwist = 2, f.saturationAmount = 80;  // σ = 36: a quarter
    const auto source = Utils::getCIImageFromNSImage(src);
    const Rect all(0, 0, 240, 160);
    filters::FilterContext context;
    ImageRef reduced = context.render(Utils::backgroundFilterImage(source, f, src->size()), all);
    ImageRef full = context.render(Utils::filterImageThroughStages(source, Utils::blurImageStages(f, src->size())), all);
    int worst = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            const Rgba a = pixelAt(*reduced, x, y), b = pixelAt(*full, x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 3);
}

TEST(Chains, StrengthsScaleWithTheWidth) {
    // A vertical edge blurred at two widths: the profile stretches with the picture.
    auto edge = [](int w) {
        ImageRef img = solidImage(w, 8, Color::black());
        GraphicsContext(*img).drawImage(*solidImage(w / 2, 8, Color::white()), Rect(w / 2, 0, w / 2, 8));
        return img;
    };
    CoreFilterObject f = neutral();
    f.blurAmount = 50;  // radius 10 per mille
    ImageRef narrow = U().applyBlurfilterOnMaskImage(edge(400), std::nullopt, f);
    ImageRef wide = U().applyBlurfilterOnMaskImage(edge(800), std::nullopt, f);
    // Pixel 200 + d of the narrow one sits where pixels 400 + 2d and 401 + 2d of the wide one meet.
    for (int d : {-6, -2, 1, 5}) {
        const int wideMean = (pixelAt(*wide, 400 + 2 * d, 4).r + pixelAt(*wide, 401 + 2 * d, 4).r) / 2;
        EXPECT_NEAR(pixelAt(*narrow, 200 + d, 4).r, wideMean, 3) << d;
    }
    EXPECT_GT(pixelAt(*narrow, 196, 4).r, 10);  // really blurred
    EXPECT_EQ(U().applyBlurfilterOnMaskImage(edge(400), std::nullopt, neutral())->bitmap(), edge(400)->bitmap());
}

TEST(MaskBlend, WhiteShowsTheReceiverBlackTheOverlap) {
    ImageRef background = solidImage(10, 6, Color(1, 0, 0)), inFocus = solidImage(10, 6, Color(0, 0, 1));
    ImageRef white = solidImage(10, 6, Color::white()), black = solidImage(10, 6, Color::black());
    ImageRef grey = solidImage(10, 6, Color::fromRGBA8(128, 128, 128));
    EXPECT_EQ(NSImageFilters::blendWithAlphaMask(background, 20, inFocus, white)->bitmap(), background->bitmap());
    EXPECT_EQ(NSImageFilters::blendWithAlphaMask(background, 20, inFocus, black)->bitmap(), inFocus->bitmap());
    // Grey mixes the two in linear light by the mask's byte value.
    const double w = 128 / 255.0;
    const int expected = int(std::lround(255 * filters::srgbEncodeExact(w)));
    const Rgba mixed = pixelAt(*NSImageFilters::blendWithAlphaMask(background, 20, inFocus, grey), 3, 3);
    EXPECT_NEAR(mixed.r, expected, 1);
    EXPECT_NEAR(mixed.b, int(std::lround(255 * filters::srgbEncodeExact(1 - w))), 1);
}

TEST(Darkening, IntensityIsTenStopsPerUnit) {
    ImageRef img = solidImage(4, 4, Color::fromRGBA8(200, 200, 200));
    EXPECT_EQ(NSImageFilters::vignetteWithRadius(img, 0, 0, Color::black()), img);
    EXPECT_EQ(NSImageFilters::vignetteWithRadius(img, 0, -1, Color::black()), img);
    ImageRef dark = NSImageFilters::vignetteWithRadius(img, 0, 0.5f, Color::black());
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->size(), img->size());
    const double linear = filters::srgbDecodeExact(200 / 255.0) / 32;  // −5 EV
    EXPECT_EQ(pixelAt(*dark, 1, 1).g, int(std::lround(255 * filters::srgbEncodeExact(linear))));
}

TEST(BoxBlur, SizesAndFailures) {
    ImageProcessing& ip = ImageProcessing::sharedInstance();
    ImageRef mask = solidImage(20, 10, Color::white());
    EXPECT_EQ(ip.blurImageGaussian(mask, 0), mask);
    ImageRef one = ip.blurImageGaussian(mask, 1);
    ASSERT_TRUE(one);
    EXPECT_NE(one, mask);
    EXPECT_EQ(one->bitmap(), mask->bitmap());
    // A black square softens into grey at its edge.
    ImageRef square = solidImage(40, 40, Color::white());
    GraphicsContext(*square).drawImage(*solidImage(20, 40, Color::black()), Rect(0, 0, 20, 40));
    ImageRef soft = ip.blurImageGaussian(square, 9);
    EXPECT_EQ(soft->size(), Size(40, 40));
    EXPECT_GT(pixelAt(*soft, 20, 20).r, 80);
    EXPECT_LT(pixelAt(*soft, 20, 20).r, 180);
    // Images that cannot become a matrix come back as they are.
    ImageRef empty = std::make_shared<Image>();
    EXPECT_EQ(ip.blurImageGaussian(empty, 5), empty);
    ImageRef thin = Image::make(Size(0.5, 10));
    EXPECT_EQ(ip.blurImageGaussian(thin, 5), thin);
    EXPECT_EQ(ip.blurImageGaussian(nullptr, 5), nullptr);
    EXPECT_EQ(ip.blurImageGaussian(mask, 1 << 30)->bitmap(), mask->bitmap());  // a box far larger than the picture
}

TEST(Overlay, LaysTheScaledOverlayOverTheBase) {
    ImageRef base = solidImage(20, 10, Color(0, 0, 1));
    ImageRef overlay = Image::make(Size(4, 2));
    GraphicsContext(*overlay).drawImage(*solidImage(2, 2, Color(1, 0, 0)), Rect(0, 0, 2, 2));  // left half red
    ImageRef out = U().addImageToBg(base, overlay);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), Size(20, 10));
    EXPECT_EQ(overlay->size(), Size(20, 10));  // the documented side effect
    EXPECT_EQ(pixelAt(*out, 2, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*out, 17, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(U().addImageToBg(base, nullptr), base);
}

TEST(CompositionRoads, PreviewAndSaveJoinTheChainsThroughTheMask) {
    ImageRef picture = gradientImage(90, 60);
    CoreFilterObject f = neutral();
    f.blurAmount = 50, f.saturationAmount = 0, f.inFocusBrightness = 50, f.vignetteAmount = 30, f.edgeblurAmount = 5;
    // Left half in focus (black), right half background (white).
    ImageRef mask = solidImage(30, 20, Color::white());
    GraphicsContext(*mask).drawImage(*solidImage(15, 20, Color::black()), Rect(0, 0, 15, 20));
    ImageRef preview = composePreviewImage(Utils::sharedUtils().scaleImage(picture->copy(), Size(30, 20)), mask, f);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), Size(30, 20));

    ImageRef overlay = solidImage(3, 3, Color(0, 1, 0, 0.0));
    ImageRef full = composeFullSizeImage(picture, mask, f, overlay);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), Size(90, 60));
    EXPECT_EQ(mask->size(), Size(30, 20));     // the screen's mask is left alone
    EXPECT_EQ(overlay->size(), Size(3, 3));    // and so is its overlay
    const Rgba left = pixelAt(*full, 5, 30), right = pixelAt(*full, 85, 30);
    EXPECT_NE(left.r, left.b);                 // in focus: colour kept (and brightened)
    EXPECT_EQ(right.r, right.g);               // background: grey
    const ImageRef inFocus = U().applyfilterOnInFocusImage(picture, std::nullopt, f);
    EXPECT_EQ(left, pixelAt(*inFocus, 5, 30));

    // Without a mask the picture passes unfiltered.
    EXPECT_EQ(composeFullSizeImage(picture, nullptr, f), picture);
    EXPECT_EQ(composePreviewImage(picture, nullptr, f), picture);
    EXPECT_FALSE(composeFullSizeImage(nullptr, mask, f));
    // Edge softness 0 scales a copy of the mask, never the mask itself.
    f.edgeblurAmount = 0;
    ASSERT_TRUE(composeFullSizeImage(picture, mask, f));
    EXPECT_EQ(mask->size(), Size(30, 20));
}
