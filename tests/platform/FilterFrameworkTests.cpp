// The filter framework: images and extents, filters by name, renders.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "platform/filters/ColorSpace.h"
#include "platform/filters/GaussianBlur.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::filters;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

// A w×h image of random premultiplied bytes (some opaque, some not).
ImageRef noiseImage(int w, int h, bool opaque) {
    QImage px(w, h, Image::kFormat);
    cv::RNG rng(7);
    for (int y = 0; y < h; ++y) {
        uchar* p = px.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            const int a = opaque ? 255 : rng.uniform(0, 256);
            for (int c = 0; c < 3; ++c) p[c] = uchar(rng.uniform(0, a + 1));
            p[3] = uchar(a);
        }
    }
    return Image::fromQImage(px);
}

ImageRef render(const FilterImageRef& image, const Rect& r) { return FilterContext().render(image, r); }

FilterImageRef applyFilter(const char* name, const FilterImageRef& input) {
    FilterRef f = Filter::filterWithName(name);
    f->setValue(input, kCIInputImageKey);
    return f->outputImage();
}

// A cube of the given dimension holding the identity, grid point i at i/(d−1).
FilterData identityCube(int d) {
    auto cube = std::make_shared<std::vector<float>>();
    for (int b = 0; b < d; ++b)
        for (int g = 0; g < d; ++g)
            for (int r = 0; r < d; ++r)
                cube->insert(cube->end(), {float(r) / (d - 1), float(g) / (d - 1), float(b) / (d - 1), 1.0f});
    return cube;
}

}  // namespace

TEST(FilterImage, EightBitRoundTripIsExact) {
    for (bool opaque : {true, false}) {
        ImageRef src = noiseImage(37, 23, opaque);
        ImageRef out = render(FilterImage::imageWithImage(*src), Rect(0, 0, 37, 23));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->bitmap(), src->bitmap()) << "opaque " << opaque;
    }
}

TEST(FilterImage, RendersAreYUpAndClearOutsideTheExtent) {
    ImageRef img = testing_support::solidImage(3, 2, Color::white());
    img->bitmap().setPixelColor(0, 0, Qt::red);  // top-left pixel: filter (0, 1)
    FilterImageRef fi = FilterImage::imageWithImage(*img);
    EXPECT_EQ(fi->extent(), Rect(0, 0, 3, 2));
    ImageRef topLeft = render(fi, Rect(0, 1, 1, 1));
    EXPECT_EQ(pixelAt(*topLeft, 0, 0), (Rgba{255, 0, 0, 255}));
    ImageRef beyond = render(fi, Rect(2, 0, 2, 1));
    EXPECT_EQ(pixelAt(*beyond, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*beyond, 1, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(render(fi, Rect(0, 0, 0, 5)));
    EXPECT_FALSE(render(nullptr, Rect(0, 0, 1, 1)));
}

TEST(FilterImage, ClampExtendsEdgesWithoutEnd) {
    ImageRef img = testing_support::solidImage(2, 2, Color::white());
    img->bitmap().setPixelColor(0, 1, Qt::blue);  // bottom-left: filter (0, 0)
    FilterImageRef clamped = applyFilter("CIAffineClamp", FilterImage::imageWithImage(*img));
    EXPECT_TRUE(clamped->isInfinite());
    ImageRef out = render(clamped, Rect(-3, -3, 8, 8));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelAt(*out, 0, 7), (Rgba{0, 0, 255, 255}));    // far below-left reads the corner
    EXPECT_EQ(pixelAt(*out, 7, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*out, 3, 5), (Rgba{0, 0, 255, 255}));    // the corner itself
}

TEST(FilterImage, TransformScalesTheExtent) {
    ImageRef img = testing_support::solidImage(8, 4, Color(0, 1, 0));
    FilterImageRef half =
        FilterImage::imageWithImage(*img)->imageByApplyingTransform(AffineTransform::makeScale(0.5, 0.5));
    EXPECT_EQ(half->extent(), Rect(0, 0, 4, 2));
    ImageRef out = render(half, half->extent());
    EXPECT_EQ(out->size(), Size(4, 2));
    EXPECT_EQ(pixelAt(*out, 1, 1), (Rgba{0, 255, 0, 255}));
}

TEST(Filter, ByNameWithDefaultsAndKeys) {
    EXPECT_FALSE(Filter::filterWithName("CINoSuchFilter"));
    FilterRef blur = Filter::filterWithName("CIGaussianBlur");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->inputKeys(), (std::vector<std::string>{"inputImage", "inputRadius"}));
    EXPECT_EQ(blur->numberForKey("inputRadius"), 10);  // never set: the default
    EXPECT_FALSE(blur->outputImage());                 // no input image
    EXPECT_FALSE(blur->setValue(1.0, "inputIntensity"));

    FilterImageRef image = FilterImage::imageWithImage(*testing_support::solidImage(2, 2, Color::white()));
    blur->setValue(image, kCIInputImageKey);
    blur->setValue(3, "inputRadius");
    EXPECT_EQ(blur->numberForKey("inputRadius"), 3);
    blur->setDefaults();  // numbers reset, images kept
    EXPECT_EQ(blur->numberForKey("inputRadius"), 10);
    EXPECT_EQ(blur->imageForKey(kCIInputImageKey), image);
    blur->setValue(Vector{1, 2}, "inputRadius");  // wrong kind reads the default
    EXPECT_EQ(blur->numberForKey("inputRadius"), 10);
}

TEST(Filter, DefaultsOfEveryFilter) {
    struct Case {
        const char* name;
        const char* key;
        FilterValue value;
    };
    const Case cases[] = {
        {"CIGaussianBlur", "inputRadius", 10.0},
        {"CIZoomBlur", "inputCenter", Vector{150, 150}},
        {"CIZoomBlur", "inputAmount", 20.0},
        {"CIVortexDistortion", "inputCenter", Vector{150, 150}},
        {"CIVortexDistortion", "inputRadius", 300.0},
        {"CIVortexDistortion", "inputAngle", 56.55},
        {"CIColorControls", "inputSaturation", 1.0},
        {"CIColorControls", "inputBrightness", 0.0},
        {"CIColorControls", "inputContrast", 1.0},
        {"CIHighlightShadowAdjust", "inputRadius", 0.0},
        {"CIHighlightShadowAdjust", "inputShadowAmount", 0.0},
        {"CIHighlightShadowAdjust", "inputHighlightAmount", 1.0},
        {"CITemperatureAndTint", "inputNeutral", Vector{6500, 0}},
        {"CITemperatureAndTint", "inputTargetNeutral", Vector{6500, 0}},
        {"CIUnsharpMask", "inputRadius", 2.5},
        {"CIUnsharpMask", "inputIntensity", 0.5},
        {"CIExposureAdjust", "inputEV", 0.0},
        {"CIAffineClamp", "inputTransform", AffineTransform::identity()},
    };
    for (const Case& c : cases) {
        FilterRef f = Filter::filterWithName(c.name);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->valueForKey(c.key), c.value) << c.name << " " << c.key;
    }
    for (const char* name : {"CIBlendWithMask", "CIColorInvert", "CISourceOverCompositing", "CIColorCube", "CIMaskToAlpha"})
        EXPECT_TRUE(Filter::filterWithName(name)) << name;
    EXPECT_TRUE(Filter::filterWithName("CIBlendWithMask")->hasInputKey(kCIInputMaskImageKey));
    EXPECT_FALSE(Filter::filterWithName("CIColorInvert")->hasInputKey(kCIInputBackgroundImageKey));
}

TEST(Filter, DefaultSettingsLeaveThePictureAlone) {
    ImageRef src = noiseImage(16, 12, true);
    FilterImageRef image = FilterImage::imageWithImage(*src);
    for (const char* name : {"CIColorControls", "CIHighlightShadowAdjust", "CITemperatureAndTint", "CIExposureAdjust",
                             "CIColorCube"}) {
        ImageRef out = render(applyFilter(name, image), image->extent());
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->bitmap(), src->bitmap()) << name;
    }
}

TEST(ColorCube, LooksUpEncodedColours) {
    ImageRef src = noiseImage(20, 20, true);
    FilterRef cube = Filter::filterWithName("CIColorCube");
    cube->setValue(FilterImage::imageWithImage(*src), kCIInputImageKey);
    cube->setValue(64, "inputCubeDimension");
    cube->setValue(identityCube(64), "inputCubeData");
    EXPECT_EQ(render(cube->outputImage(), Rect(0, 0, 20, 20))->bitmap(), src->bitmap());

    // A cube that maps everything to the grey 128/255 gives exactly 128.
    auto grey = std::make_shared<std::vector<float>>();
    for (int i = 0; i < 8; ++i) grey->insert(grey->end(), {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f});
    cube->setValue(2, "inputCubeDimension");
    cube->setValue(FilterData(grey), "inputCubeData");
    ImageRef out = render(cube->outputImage(), Rect(0, 0, 20, 20));
    for (int y = 0; y < 20; y += 7)
        for (int x = 0; x < 20; x += 7) EXPECT_EQ(pixelAt(*out, x, y), (Rgba{128, 128, 128, 255}));

    cube->setValue(3, "inputCubeDimension");  // data of the wrong size
    EXPECT_FALSE(cube->outputImage());
}

TEST(ColorInvert, InvertsEncodedBytesAndKeepsAlpha) {
    QImage px(3, 1, Image::kFormat);
    px.setPixelColor(0, 0, QColor(0, 128, 255));
    px.setPixelColor(1, 0, QColor(10, 20, 30));
    px.setPixelColor(2, 0, QColor(0, 0, 0, 0));
    ImageRef out = render(applyFilter("CIColorInvert", FilterImage::imageWithImage(*Image::fromQImage(px))), Rect(0, 0, 3, 1));
    EXPECT_EQ(pixelAt(*out, 0, 0), (Rgba{255, 127, 0, 255}));
    EXPECT_EQ(pixelAt(*out, 1, 0), (Rgba{245, 235, 225, 255}));
    EXPECT_EQ(pixelAt(*out, 2, 0), (Rgba{0, 0, 0, 0}));
}

TEST(GaussianBlur, MatchesTheSampledKernelAwayFromTheBorders) {
    for (double sigma : {1.5, 2.0, 5.0, 20.0}) {
        cv::Mat src(160, 200, CV_32FC4);
        cv::RNG(3).fill(src, cv::RNG::UNIFORM, 0.0, 1.0);
        cv::Mat ours = src.clone(), theirs;
        gaussianBlurInPlace(ours, sigma);
        cv::GaussianBlur(src, theirs, cv::Size(), sigma, sigma, cv::BORDER_REPLICATE);
        const cv::Rect inner(40, 40, 120, 80);
        EXPECT_LT(cv::norm(ours(inner), theirs(inner), cv::NORM_INF), 1.0 / 255) << sigma;
        // Replicated edges: a flat picture stays flat to the border.
        cv::Mat flat(30, 40, CV_32FC4, cv::Scalar(0.25, 0.5, 0.75, 1));
        gaussianBlurInPlace(flat, sigma);
        EXPECT_LT(cv::norm(flat, cv::Mat(30, 40, CV_32FC4, cv::Scalar(0.25, 0.5, 0.75, 1)), cv::NORM_INF), 1e-4);
    }
}

TEST(ZoomAndVortex, CentreStaysAndOutsideTheRadiusIsUntouched) {
    ImageRef src = noiseImage(40, 40, true);
    FilterImageRef image = FilterImage::imageWithImage(*src);
    FilterRef zoom = Filter::filterWithName("CIZoomBlur");
    zoom->setValue(image, kCIInputImageKey);
    zoom->setValue(Vector{20.5, 20.5}, "inputCenter");
    zoom->setValue(8, "inputAmount");
    ImageRef zoomed = render(zoom->outputImage(), Rect(0, 0, 40, 40));
    EXPECT_EQ(pixelAt(*zoomed, 20, 19), pixelAt(*src, 20, 19));  // the centre pixel
    EXPECT_NE(pixelAt(*zoomed, 2, 2), pixelAt(*src, 2, 2));

    FilterRef vortex = Filter::filterWithName("CIVortexDistortion");
    vortex->setValue(image, kCIInputImageKey);
    vortex->setValue(Vector{10, 10}, "inputCenter");
    vortex->setValue(6, "inputRadius");
    ImageRef swirled = render(vortex->outputImage(), Rect(0, 0, 40, 40));
    EXPECT_EQ(pixelAt(*swirled, 30, 5), pixelAt(*src, 30, 5));
    EXPECT_NE(pixelAt(*swirled, 11, 29), pixelAt(*src, 11, 29));
}

TEST(ZoomAndVortex, LongStreaksSpreadALineEvenly) {
    // A white column at x = 30 on black; the centre far to the left, so each
    // pixel averages the 20 pixels on its left.
    ImageRef src = testing_support::solidImage(80, 8, Color::black());
    for (int y = 0; y < 8; ++y) src->bitmap().setPixelColor(30, y, Qt::white);
    FilterRef zoom = Filter::filterWithName("CIZoomBlur");
    zoom->setValue(FilterImage::imageWithImage(*src)->imageByClampingToExtent(), kCIInputImageKey);
    zoom->setValue(Vector{-100000, 4}, "inputCenter");
    zoom->setValue(20, "inputAmount");
    ImageRef out = render(zoom->outputImage(), Rect(0, 0, 80, 8));
    const int expected = int(std::lround(255 * srgbEncodeExact(1.0 / 20)));
    for (int x : {32, 38, 45}) EXPECT_NEAR(pixelAt(*out, x, 4).r, expected, 12) << x;
    for (int x : {25, 29, 53}) EXPECT_EQ(pixelAt(*out, x, 4).r, 0) << x;
}
