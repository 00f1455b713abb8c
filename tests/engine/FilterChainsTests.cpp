// The background and in-focus chains, the mask blend, the darkening, the
// box blur, the overlay and the two composition roads.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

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

// A photograph of the given size (one pixel per point).
ImageRef photo(int w, int h) {
    QImage px(QString::fromStdString(testing_support::examplePhotoPath("baboon.jpg")));
    return Image::fromQImage(px.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(Image::kFormat));
}

// A photograph whose fine detail runs up to its borders, of the given size.
ImageRef detailedPhoto(int w, int h) {
    QImage px(QString::fromStdString(testing_support::examplePhotoPath("aloeL.jpg")));
    if (px.isNull()) return nullptr;
    return Image::fromQImage(px.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(Image::kFormat));
}

// The difference of two pictures' channels that 99.9 % of them keep within,
// and the largest, in 8-bit steps.
std::pair<int, int> spread(const Image& a, const Image& b) {
    std::array<long, 256> count{};
    const int w = a.bitmap().width(), h = a.bitmap().height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) ++count[size_t(std::abs(d))];
        }
    const long total = 4L * w * h;
    int nearlyAll = -1, worst = 0;
    long seen = 0;
    for (int d = 0; d < 256; ++d) {
        seen += count[size_t(d)];
        if (nearlyAll < 0 && seen >= total - total / 1000) nearlyAll = d;
        if (count[size_t(d)]) worst = d;
    }
    return {nearlyAll, worst};
}

// Largest and mean difference of two pictures' channels, in 8-bit steps.
std::pair<int, double> difference(const Image& a, const Image& b) {
    int worst = 0;
    double sum = 0;
    const int w = a.bitmap().width(), h = a.bitmap().height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}) worst = std::max(worst, std::abs(d)), sum += std::abs(d);
        }
    return {worst, sum / (4.0 * w * h)};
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
    const ImageRef greyed = U().applyfilterOnBlurImage(src, std::nullopt, f);
    ASSERT_TRUE(greyed);
    const Rgba grey = pixelAt(*greyed, 5, 5);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
}

// A photograph whose top row and left column are one pixel of white.
ImageRef brightEdged(ImageRef picture) {
    if (!picture) return nullptr;
    QImage& px = picture->bitmap();
    for (int x = 0; x < px.width(); ++x) px.setPixelColor(x, 0, Qt::white);
    for (int y = 0; y < px.height(); ++y) px.setPixelColor(0, y, Qt::white);
    return picture;
}

// The per-pixel stages the composition roads add after the background
// chain: the clamp to displayable colours and the darkening.
std::vector<FilterStage> clampedAndDarkened() {
    return {{"CIColorClamp", true, {}}, {"CIExposureAdjust", false, {{"inputEV", -3.0}}}};
}

// Under wide blurs the Gaussian, the zoom and the per-pixel stages run on a
// coarser grid that the twist reads back; on a photograph whose detail runs
// to its borders (one of them with a bright edge line), and with every
// slider that shapes the background up to its end, the picture keeps to the
// one the stages give at full size.
TEST(Chains, WideBlursOnACoarserGridKeepToTheFullSizeRender) {
    const ImageRef photograph = detailedPhoto(1200, 800), edged = brightEdged(detailedPhoto(1200, 800));
    ASSERT_TRUE(photograph && edged);
    struct Case {
        const char* what;
        float blur, zoom, twist;
        Point centre;
        void (*colours)(CoreFilterObject&);
        bool brightEdge = false;
        bool finished = false;  // with the clamp to displayable colours and the darkening
    };
    auto none = [](CoreFilterObject&) {};
    auto oneEnd = [](CoreFilterObject& f) {
        f.contrastAmount = 400, f.saturationAmount = 100, f.highlightsAmount = 0, f.warmthAmount = 100;
    };
    auto otherEnd = [](CoreFilterObject& f) { f.contrastAmount = -400, f.saturationAmount = 0, f.warmthAmount = -100; };
    const std::vector<Case> cases = {
        {"blur 60", 60, 0, 0, {0.5, 0.5}, none},
        {"blur 100", 100, 0, 0, {0.5, 0.5}, none},
        {"blur 50, zoom 20, twist 45", 50, 20, 45, {0.5, 0.5}, none},
        {"blur 100, zoom 20, twist 45", 100, 20, 45, {0.5, 0.5}, none},
        {"blur 100, zoom 100, twist 100", 100, 100, 100, {0.5, 0.5}, none},
        {"blur 100, zoom 100, twist -100 off centre", 100, 100, -100, {0.15, 0.8}, none},
        {"blur 100, zoom 60 from a corner", 100, 60, 0, {0, 0}, none},
        {"blur 750, zoom 50, twist 2", 750, 50, 2, {0.4, 0.6}, none},
        {"blur 100, colour sliders at one end", 100, 30, 10, {0.5, 0.5}, oneEnd},
        {"blur 100, colour sliders at the other end", 100, 0, 0, {0.5, 0.5}, otherEnd},
        {"blur 100, colour sliders at one end, clamped and darkened", 100, 30, 10, {0.5, 0.5}, oneEnd, false, true},
        {"blur 60, colour sliders at the other end, clamped and darkened", 60, 0, 0, {0.5, 0.5}, otherEnd, false, true},
        {"bright edge, blur 100", 100, 0, 0, {0.5, 0.5}, none, true},
        {"bright edge, blur 400, zoom 60 from a corner", 400, 60, 0, {0, 1}, none, true},
        {"bright edge, blur 100, zoom 100, twist 100 off centre", 100, 100, 100, {0.1, 0.9}, oneEnd, true, true},
    };
    const Rect all(0, 0, 1200, 800);
    filters::FilterContext context;
    for (const Case& c : cases) {
        const ImageRef src = c.brightEdge ? edged : photograph;
        const auto source = Utils::getCIImageFromNSImage(src);
        ASSERT_TRUE(source);
        CoreFilterObject f = neutral();
        f.blurAmount = c.blur, f.motionBlurAmount = c.zoom, f.motionRadialTwist = c.twist, f.motionblurCenter = c.centre;
        c.colours(f);
        const std::vector<FilterStage> finishing = c.finished ? clampedAndDarkened() : std::vector<FilterStage>{};
        std::vector<FilterStage> stages = Utils::blurImageStages(f, src->size());
        stages.insert(stages.end(), finishing.begin(), finishing.end());
        const ImageRef coarse = context.render(Utils::backgroundFilterImage(source, f, src->size(), nullptr, finishing), all);
        const ImageRef full = context.render(Utils::filterImageThroughStages(source, stages), all);
        ASSERT_TRUE(coarse && full) << c.what;
        const auto [nearlyAll, worst] = spread(*coarse, *full);
        EXPECT_LE(nearlyAll, 2) << c.what;
        EXPECT_LE(worst, 6) << c.what;
    }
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
    ASSERT_TRUE(narrow && wide);
    // Pixel 200 + d of the narrow one sits where pixels 400 + 2d and 401 + 2d of the wide one meet.
    for (int d : {-6, -2, 1, 5}) {
        const int wideMean = (pixelAt(*wide, 400 + 2 * d, 4).r + pixelAt(*wide, 401 + 2 * d, 4).r) / 2;
        EXPECT_NEAR(pixelAt(*narrow, 200 + d, 4).r, wideMean, 3) << d;
    }
    EXPECT_GT(pixelAt(*narrow, 196, 4).r, 10);  // really blurred
    const ImageRef unblurred = U().applyBlurfilterOnMaskImage(edge(400), std::nullopt, neutral());
    ASSERT_TRUE(unblurred);
    EXPECT_EQ(unblurred->bitmap(), edge(400)->bitmap());
}

// Each effect moves a dark and a light grey its own way: the sign of the
// change of red and blue at a column of a picture dark left of x = 100 and
// light from there on (0: within a step).
TEST(Chains, EffectsMoveThePixelsTheirWay) {
    ImageRef src = solidImage(200, 20, Color::fromRGBA8(60, 60, 60));
    GraphicsContext(*src).drawImage(*solidImage(100, 20, Color::fromRGBA8(200, 200, 200)), Rect(100, 0, 100, 20));
    struct Case {
        const char* what;
        bool inFocus;
        void (*set)(CoreFilterObject&);
        int column, red, blue;
    };
    const std::vector<Case> cases = {
        {"contrast up, dark", false, [](CoreFilterObject& f) { f.contrastAmount = 400; }, 20, -1, -1},
        {"contrast up, light", false, [](CoreFilterObject& f) { f.contrastAmount = 400; }, 180, 1, 1},
        {"contrast down, dark", false, [](CoreFilterObject& f) { f.contrastAmount = -400; }, 20, 1, 1},
        {"contrast down, light", false, [](CoreFilterObject& f) { f.contrastAmount = -400; }, 180, -1, -1},
        {"highlights down, light", false, [](CoreFilterObject& f) { f.highlightsAmount = 0; }, 180, -1, -1},
        {"highlights down, dark", false, [](CoreFilterObject& f) { f.highlightsAmount = 0; }, 20, 0, 0},
        {"warmth up", false, [](CoreFilterObject& f) { f.warmthAmount = 100; }, 180, 1, -1},
        {"warmth down", false, [](CoreFilterObject& f) { f.warmthAmount = -100; }, 180, -1, 1},
        {"in-focus warmth up", true, [](CoreFilterObject& f) { f.inFocusWarmth = 100; }, 180, 1, -1},
        {"in-focus warmth down", true, [](CoreFilterObject& f) { f.inFocusWarmth = -100; }, 20, -1, 1},
        {"sharpening, light side of the edge", true, [](CoreFilterObject& f) { f.inFocusSharpness = 50; }, 100, 1, 1},
        {"sharpening, dark side of the edge", true, [](CoreFilterObject& f) { f.inFocusSharpness = 50; }, 99, -1, -1},
        {"sharpening, away from the edge", true, [](CoreFilterObject& f) { f.inFocusSharpness = 50; }, 20, 0, 0},
        {"clarity 20", true, [](CoreFilterObject& f) { f.inFocusClarity = 20; }, 20, 1, 1},
        {"clarity 10", true, [](CoreFilterObject& f) { f.inFocusClarity = 10; }, 180, 0, 0},
    };
    auto sign = [](int change) { return change >= 3 ? 1 : change <= -3 ? -1 : std::abs(change) <= 1 ? 0 : 99; };
    for (const Case& c : cases) {
        CoreFilterObject f = neutral();
        c.set(f);
        const ImageRef out = c.inFocus ? U().applyfilterOnInFocusImage(src, std::nullopt, f)
                                       : U().applyfilterOnBlurImage(src, std::nullopt, f);
        ASSERT_TRUE(out) << c.what;
        const Rgba before = pixelAt(*src, c.column, 10), after = pixelAt(*out, c.column, 10);
        EXPECT_EQ(sign(after.r - before.r), c.red) << c.what << ": red " << before.r << " to " << after.r;
        EXPECT_EQ(sign(after.b - before.b), c.blue) << c.what << ": blue " << before.b << " to " << after.b;
    }
}

TEST(MaskBlend, WhiteShowsTheReceiverBlackTheOverlap) {
    ImageRef background = solidImage(10, 6, Color(1, 0, 0)), inFocus = solidImage(10, 6, Color(0, 0, 1));
    ImageRef white = solidImage(10, 6, Color::white()), black = solidImage(10, 6, Color::black());
    ImageRef grey = solidImage(10, 6, Color::fromRGBA8(128, 128, 128));
    const ImageRef onWhite = NSImageFilters::blendWithAlphaMask(background, 20, inFocus, white);
    const ImageRef onBlack = NSImageFilters::blendWithAlphaMask(background, 20, inFocus, black);
    const ImageRef onGrey = NSImageFilters::blendWithAlphaMask(background, 20, inFocus, grey);
    ASSERT_TRUE(onWhite && onBlack && onGrey);
    EXPECT_EQ(onWhite->bitmap(), background->bitmap());
    EXPECT_EQ(onBlack->bitmap(), inFocus->bitmap());
    // Grey mixes the two in linear light by the mask's byte value.
    const double w = 128 / 255.0;
    const int expected = int(std::lround(255 * filters::srgbEncodeExact(w)));
    const Rgba mixed = pixelAt(*onGrey, 3, 3);
    EXPECT_NEAR(mixed.r, expected, 1);
    EXPECT_NEAR(mixed.b, int(std::lround(255 * filters::srgbEncodeExact(1 - w))), 1);
}

TEST(Darkening, IntensityIsTenStopsPerUnit) {
    ImageRef img = solidImage(4, 4, Color::fromRGBA8(200, 200, 200));
    EXPECT_EQ(NSImageFilters::vignetteWithRadius(img, 0, 0, Color::black()), img);
    EXPECT_EQ(NSImageFilters::vignetteWithRadius(img, 0, -1, Color::black()), img);
    // An intensity that is not a number darkens nothing either (not to black).
    EXPECT_EQ(NSImageFilters::vignetteWithRadius(img, 0, std::nanf(""), Color::black()), img);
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
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->size(), Size(40, 40));
    EXPECT_GT(pixelAt(*soft, 20, 20).r, 80);
    EXPECT_LT(pixelAt(*soft, 20, 20).r, 180);
    // Images that cannot become a matrix come back as they are.
    ImageRef empty = std::make_shared<Image>();
    EXPECT_EQ(ip.blurImageGaussian(empty, 5), empty);
    ImageRef thin = Image::make(Size(0.5, 10));
    EXPECT_EQ(ip.blurImageGaussian(thin, 5), thin);
    EXPECT_EQ(ip.blurImageGaussian(nullptr, 5), nullptr);
    const ImageRef huge = ip.blurImageGaussian(mask, 1 << 30);  // a box far larger than the picture
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->bitmap(), mask->bitmap());
    // Blurred in bands of rows across the pool, tall pictures come out as one blur of the whole.
    cv::Mat tall(700, 90, CV_8UC1), whole;
    cv::RNG(4).fill(tall, cv::RNG::UNIFORM, 0, 256);
    for (int k : {2, 9, 150}) {
        cv::blur(tall, whole, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_DEFAULT);
        EXPECT_EQ(cv::norm(ImageProcessing::boxBlurred(tall, k), whole, cv::NORM_INF), 0) << k;
    }
}

// A filter's output is rendered over exactly its extent into an image of
// the size given; an output without bounds (a colour, a clamped picture)
// gives none, as does a filter without output.
TEST(FilterRender, OutputOverItsExtentAtTheSizeGiven) {
    using namespace platform::filters;
    const FilterContext context;
    const ImageRef picture = solidImage(6, 4, Color(1, 0.5, 0));
    FilterRef invert = Filter::filterWithName("CIColorInvert");
    invert->setValue(FilterImage::imageWithImage(*picture), kCIInputImageKey);
    const ImageRef inverted = U().imageFromContext_withFilter_size(context, invert, Size(3, 2));
    ASSERT_TRUE(inverted);
    EXPECT_EQ(inverted->size(), Size(3, 2));
    EXPECT_EQ(inverted->pixelsWide(), 6);
    EXPECT_EQ(pixelAt(*inverted, 3, 2), (Rgba{0, 127, 255, 255}));

    FilterRef colour = Filter::filterWithName("CIConstantColorGenerator");
    colour->setValue(Color(0, 1, 0), "inputColor");
    ASSERT_TRUE(colour->outputImage() && colour->outputImage()->isInfinite());
    EXPECT_FALSE(U().imageFromContext_withFilter_size(context, colour, Size(3, 2)));
    FilterRef clamp = Filter::filterWithName("CIAffineClamp");
    clamp->setValue(FilterImage::imageWithImage(*picture), kCIInputImageKey);
    ASSERT_TRUE(clamp->outputImage() && clamp->outputImage()->isInfinite());
    EXPECT_FALSE(U().imageFromContext_withFilter_size(context, clamp, Size(6, 4)));
    EXPECT_FALSE(U().imageFromContext_withFilter_size(context, Filter::filterWithName("CIColorInvert"), Size(3, 2)));
    EXPECT_FALSE(U().imageFromContext_withFilter_size(context, nullptr, Size(3, 2)));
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
    ASSERT_TRUE(inFocus);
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

// A preview of fractional size (as a crop or a turn leaves it) has a mask of
// the same size, read as whole pixels: the mask still covers the picture's
// last column and top row, so a white mask gives background everywhere, on
// the preview and on a full-size picture of fractional size.
TEST(CompositionRoads, MaskCoversPicturesOfFractionalSize) {
    CoreFilterObject f = neutral();
    f.saturationAmount = 0;  // a grey background against the colourful picture in focus
    auto colouredPixels = [](const Image& image) {
        int coloured = 0;
        const QImage& px = image.bitmap();
        for (int y = 0; y < px.height(); ++y)
            for (int x = 0; x < px.width(); ++x) {
                const Rgba p = pixelAt(px, x, y);
                coloured += p.r != p.g || p.g != p.b;
            }
        return coloured;
    };
    for (Size size : {Size(60.6, 40.6), Size(60.4, 40.4), Size(61, 40.7)}) {
        const ImageRef mask = Image::make(size, Color::white());
        ImageRef preview = U().scaleImage(gradientImage(90, 60), size);
        ASSERT_TRUE(preview && mask);
        const ImageRef out = composePreviewImage(preview, mask, f);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), size);
        EXPECT_EQ(colouredPixels(*out), 0) << "preview " << size.width << " × " << size.height;
        // The save road scales the same mask to a full-size picture of fractional size.
        const Size fullSize(size.width * 2, size.height * 2);
        ImageRef picture = U().scaleImage(gradientImage(180, 120), fullSize);
        ASSERT_TRUE(picture);
        const ImageRef full = composeFullSizeImage(picture, mask, f);
        ASSERT_TRUE(full);
        EXPECT_EQ(colouredPixels(*full), 0) << "full size " << fullSize.width << " × " << fullSize.height;
    }
}

// The roads render both chains, the darkening and the blend as one graph;
// run one by one through 8-bit pictures the same operations give the same
// picture up to those pictures' rounding.
TEST(CompositionRoads, MatchTheOperationsRunOneByOne) {
    CoreFilterObject f;
    f.blurAmount = 250, f.motionBlurAmount = 100, f.motionRadialTwist = 45, f.contrastAmount = 40;
    f.saturationAmount = 80, f.highlightsAmount = 60, f.warmthAmount = 30;
    f.inFocusBrightness = 20, f.inFocusSharpness = 150, f.inFocusClarity = 20, f.inFocusVividness = 70;
    f.inFocusWarmth = 10, f.vignetteAmount = 30, f.edgeblurAmount = 12;
    f.motionblurCenter = Point(0.4, 0.6);
    ImageRef mask = solidImage(240, 160, Color::white());
    {
        GraphicsContext ctx(*mask);
        ctx.setFillColor(Color::black());
        ctx.fillEllipse(Rect(70, 40, 100, 80));
    }
    ImageProcessing& ip = ImageProcessing::sharedInstance();
    // At full size the background's clamp reads the picture as far inside
    // its edges as the preview's outermost pixels lie (half a pixel for a
    // preview half as wide), and the twist's radius is twice the preview's;
    // the chain is rendered with that clamp and that radius.
    auto oneByOne = [&](const ImageRef& picture, ImageRef softMask, Size edgeInset) {
        ImageRef bg = edgeInset.width > 0
                          ? filters::FilterContext().render(
                                Utils::backgroundFilterImage(Utils::getCIImageFromNSImage(picture), f,
                                                             picture->size(), nullptr, {}, edgeInset, 2),
                                Rect(PointZero, picture->size()))
                          : U().applyfilterOnBlurImage(picture, std::nullopt, f);
        ImageRef dark = NSImageFilters::vignetteWithRadius(bg, 0, f.vignetteAmount.floatValue() / 100, Color::black());
        ImageRef inFocus = U().applyfilterOnInFocusImage(picture, std::nullopt, f);
        return NSImageFilters::blendWithAlphaMask(dark, 0, inFocus, softMask);
    };
    const ImageRef preview = photo(240, 160), picture = photo(480, 320);
    const ImageRef soft = ip.blurImageGaussian(mask, int32_t(f.edgeblurAmount.floatValue()));
    ASSERT_TRUE(preview && picture && soft);
    // The save road scales the softened mask bilinearly with OpenCV, whose
    // weights are finer than the drawing layer's: within 2 steps of it.
    cv::Mat green, scaled;
    cv::extractChannel(ip.cvMatFromNSImage(soft), green, 1);
    cv::resize(green, scaled, cv::Size(480, 320), 0, 0, cv::INTER_LINEAR);
    const ImageRef fullMask = ip.NSImageFromCVMat(scaled);
    const ImageRef drawnMask = U().scaleImage(soft->copy(), picture->size());
    ASSERT_TRUE(fullMask && drawnMask);
    EXPECT_LE(difference(*fullMask, *drawnMask).first, 2);

    const ImageRef previewRoad = composePreviewImage(preview, mask, f), previewSteps = oneByOne(preview, soft, {});
    const ImageRef fullRoad = composeFullSizeImage(picture, mask, f);
    const ImageRef fullSteps = oneByOne(picture, fullMask, Size(0.5, 0.5));
    ASSERT_TRUE(previewRoad && previewSteps && fullRoad && fullSteps);
    const auto [previewWorst, previewMean] = difference(*previewRoad, *previewSteps);
    const auto [fullWorst, fullMean] = difference(*fullRoad, *fullSteps);
    // Each 8-bit picture between the operations rounds by up to half a step.
    EXPECT_LE(previewWorst, 2);
    EXPECT_LT(previewMean, 0.25);
    EXPECT_LE(fullWorst, 2);
    EXPECT_LT(fullMean, 0.25);
}

// A photograph whose top row or left column is one pixel of white: the
// preview, scaled down from it, never shows that line, and the saved
// picture must not spread it into a bright haze the preview did not have.
// The save road, scaled down to the preview's size, keeps to the preview
// within the steps of the coarse grid's accuracy.
TEST(CompositionRoads, SaveKeepsToThePreviewAtABrightEdge) {
    struct Case {
        const char* name;
        int width, height;  // the photograph; the preview is 600 × 400
        bool topRow, leftColumn;
        float blur, zoom;
    };
    const std::vector<Case> cases = {
        {"top row, 4.32 times the preview", 2592, 1728, true, false, 100, 0},
        {"left column, 2.4 times the preview", 1440, 960, false, true, 100, 0},
        {"top row and left column, 3 times the preview, zoom", 1800, 1200, true, true, 60, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage px(c.width, c.height, Image::kFormat);
        px.fill(QColor(179, 179, 179));
        for (int x = 0; c.topRow && x < c.width; ++x) px.setPixelColor(x, 0, Qt::white);
        for (int y = 0; c.leftColumn && y < c.height; ++y) px.setPixelColor(0, y, Qt::white);
        const ImageRef picture = Image::fromQImage(px);
        const ImageRef preview = U().scaleImage(picture->copy(), Size(600, 400));
        const ImageRef mask = solidImage(600, 400, Color::white());  // background everywhere
        CoreFilterObject f = neutral();
        f.blurAmount = c.blur, f.motionBlurAmount = c.zoom, f.motionblurCenter = Point(0.5, 0.5);
        const ImageRef shown = composePreviewImage(preview, mask, f), saved = composeFullSizeImage(picture, mask, f);
        ASSERT_TRUE(shown && saved && preview);
        cv::Mat full = ImageProcessing::sharedInstance().cvMatFromNSImage(saved), small;
        cv::resize(full, small, cv::Size(600, 400), 0, 0, cv::INTER_AREA);
        const ImageRef savedSmall = ImageProcessing::sharedInstance().NSImageFromCVMat(small);
        ASSERT_TRUE(savedSmall);
        const auto [nearlyAll, worst] = spread(*shown, *savedSmall);
        EXPECT_LE(nearlyAll, 2);
        EXPECT_LE(worst, 6);
        // The corner by the lines, where the haze was brightest; the lines
        // themselves, which the saved picture still holds, add a level or
        // so each.
        const Rgba cornerShown = pixelAt(*shown, 2, 2), cornerSaved = pixelAt(*savedSmall, 2, 2);
        EXPECT_NEAR(cornerSaved.g, cornerShown.g, 3);
    }
}

// Every background slider whose strength is a size in pixels: the saved
// picture, scaled down to the preview's size, shows what the preview
// showed, on a photograph with detail for the size to act on.
TEST(CompositionRoads, SaveKeepsToThePreviewForEverySizeInPixels) {
    struct Case {
        const char* name;
        float blur, zoom, twist, edge;
    };
    // Strong twists with a blur: unblurred, the turns near the centre fold
    // detail finer than the preview's pixels, which neither road can match.
    const std::vector<Case> cases = {
        {"blur", 60, 0, 0, 0},
        {"zoom", 0, 20, 0, 0},
        {"zoom, twist 5", 0, 20, 5, 0},
        {"blur, zoom, twist -12", 40, 10, -12, 0},
        {"blur, zoom, twist 100", 60, 20, 100, 0},
        {"edge softness", 30, 0, 0, 40},
    };
    // Detail coarse enough for the preview to hold what a strong twist makes of it.
    const ImageRef picture = U().scaleImage(photo(450, 300), Size(1800, 1200));
    ASSERT_TRUE(picture);
    const ImageRef preview = U().scaleImage(picture->copy(), Size(600, 400));
    // The subject in focus inside an oval, the background around it.
    const ImageRef mask = solidImage(600, 400, Color::white());
    {
        GraphicsContext ctx(*mask);
        ctx.setFillColor(Color::black());
        ctx.fillEllipse(Rect(200, 120, 200, 160));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreFilterObject f = neutral();
        f.blurAmount = c.blur, f.motionBlurAmount = c.zoom, f.motionRadialTwist = c.twist, f.edgeblurAmount = c.edge;
        f.motionblurCenter = Point(0.45, 0.55);
        const ImageRef shown = composePreviewImage(preview, mask, f), saved = composeFullSizeImage(picture, mask, f);
        ASSERT_TRUE(shown && saved);
        cv::Mat full = ImageProcessing::sharedInstance().cvMatFromNSImage(saved), small;
        cv::resize(full, small, cv::Size(600, 400), 0, 0, cv::INTER_AREA);
        const ImageRef savedSmall = ImageProcessing::sharedInstance().NSImageFromCVMat(small);
        ASSERT_TRUE(savedSmall);
        EXPECT_LT(difference(*shown, *savedSmall).second, 2.5);
    }
}
