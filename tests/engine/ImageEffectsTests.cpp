// The image-processing effects: sketch and cartoon, photographic looks,
// filter effects, the shock filter and its file driver, twirl and compositing.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/ImageProcessing.h"
#include "platform/filters/ColorSpace.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using namespace engine;
using platform::Color;
using platform::Image;
using platform::ImageRef;
using platform::Size;
using testing_support::pixelAt;
using testing_support::Rgba;
using testing_support::solidImage;

namespace {

ImageProcessing& ip() { return ImageProcessing::sharedInstance(); }

cv::Mat noiseMat(int rows, int cols, int type, unsigned seed = 11) {
    cv::Mat m(rows, cols, type);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

ImageRef noiseImage(int w, int h) {
    cv::Mat m = noiseMat(h, w, CV_8UC4);
    // A plain loop: OpenCV's own parallel loops would run this on threads
    // whose hand-overs the race checker cannot see.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.at<cv::Vec4b>(y, x)[3] = 255;
    return ip().NSImageFromCVMat(m);
}

const ImageRef& noPixels() {
    static const ImageRef image = std::make_shared<Image>(QImage(), Size(8, 8));
    return image;
}

// Kinds of matrix no effect can take.
std::vector<cv::Mat> unusableMats() {
    return {cv::Mat(), cv::Mat(4, 4, CV_16UC3, cv::Scalar::all(7)), cv::Mat(4, 4, CV_8UC2, cv::Scalar::all(7)),
            cv::Mat(4, 4, CV_32FC4, cv::Scalar::all(0.5))};
}

}  // namespace

// ---- Sketch and cartoon

TEST(SketchEffects, ColourDodgeTable) {
    const int in[] = {0, 32, 64, 100, 127, 128, 200, 254, 255};
    const int out[] = {0, 36, 85, 164, 253, 255, 255, 255, 255};
    for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(colourDodgeByte(uint8_t(in[i])), out[i]) << in[i];
}

TEST(SketchEffects, UniformPicturesSketchWhiteInEveryChannelCount) {
    for (int type : {CV_8UC1, CV_8UC3, CV_8UC4}) {
        const cv::Mat flat(9, 7, type, cv::Scalar::all(90));
        const cv::Mat before = flat.clone();
        for (const cv::Mat& out : {ip().sketchConversion(flat), ip().pencilSketchConversion(flat)}) {
            ASSERT_EQ(out.type(), CV_8UC4) << type;
            ASSERT_EQ(out.size(), flat.size());
            EXPECT_EQ(cv::countNonZero(out.reshape(1) != 255), 0) << type;
        }
        EXPECT_EQ(cv::norm(flat, before, cv::NORM_INF), 0);  // the caller's pixels are never written
    }
    // A dark spot on light ground comes out darker than white, in three equal bytes and 255.
    cv::Mat spot(15, 15, CV_8UC3, cv::Scalar::all(220));
    cv::circle(spot, {7, 7}, 2, cv::Scalar::all(20), -1);
    const cv::Mat grey = ip().pencilSketchConversion(spot);
    const cv::Vec4b centre = grey.at<cv::Vec4b>(7, 7);
    EXPECT_LT(centre[0], 200);
    EXPECT_EQ(centre[0], centre[1]);
    EXPECT_EQ(centre[1], centre[2]);
    EXPECT_EQ(centre[3], 255);
    EXPECT_LT(ip().sketchConversion(spot).at<cv::Vec4b>(7, 7)[0], 200);
    for (const cv::Mat& bad : unusableMats()) {
        EXPECT_TRUE(ip().sketchConversion(bad).empty());
        EXPECT_TRUE(ip().pencilSketchConversion(bad).empty());
    }
}

TEST(SketchEffects, ImageEffects) {
    const ImageRef flat = solidImage(24, 16, Color::fromRGBA8(60, 120, 200));
    // No edges above the thresholds: the cartoon is the (flat) mean-shift picture.
    const ImageRef cartoon = ip().cartoonizeImageUsingOpenCV(flat);
    ASSERT_TRUE(cartoon);
    EXPECT_EQ(cartoon->size(), Size(24, 16));
    EXPECT_EQ(pixelAt(*cartoon, 12, 8), (Rgba{60, 120, 200, 255}));
    // Strong edges turn exactly black.
    cv::Mat squares(32, 32, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    squares(cv::Rect(8, 8, 16, 16)).setTo(cv::Scalar(255, 255, 255, 255));
    const cv::Mat edged = ip().cvMatFromNSImage(ip().cartoonizeImageUsingOpenCV(ip().NSImageFromCVMat(squares)));
    bool black = false;
    for (int x = 0; x < 32; ++x) black = black || edged.at<cv::Vec4b>(16, x) == cv::Vec4b(0, 0, 0, 255);
    EXPECT_TRUE(black);
    const ImageRef sketch = ip().getSketchImageUsingOpenCV(flat);
    ASSERT_TRUE(sketch);
    EXPECT_EQ(pixelAt(*sketch, 5, 5), (Rgba{255, 255, 255, 255}));
    const ImageRef sharp = ip().getSharpenImage(flat, 2.0);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->size(), Size(24, 16));
    for (const ImageRef& bad : {ImageRef(), noPixels()}) {
        EXPECT_FALSE(ip().cartoonizeImageUsingOpenCV(bad));
        EXPECT_FALSE(ip().getSketchImageUsingOpenCV(bad));
        EXPECT_FALSE(ip().getSharpenImage(bad, 1));
    }
}

namespace {

// The share of a sampled Gaussian of σ (OpenCV's kernel for 8-bit pictures:
// 2·round(3σ) + 1 taps, weights exp(−i²/2σ²) normalised) that falls on
// columns at or right of `edge`, seen from column x.
double gaussianShareRightOf(int x, int edge, double sigma) {
    const int r = (int(std::lround(sigma * 6 + 1)) | 1) / 2;
    double all = 0, right = 0;
    for (int i = -r; i <= r; ++i) {
        const double w = std::exp(-i * i / (2 * sigma * sigma));
        all += w;
        if (x + i >= edge) right += w;
    }
    return right / all;
}

// Black left of column 24, white from it on, 48 × 8 pixels.
cv::Mat stepEdge(int type) {
    cv::Mat m(8, 48, type, cv::Scalar::all(0));
    m.colRange(24, 48).setTo(cv::Scalar::all(255));
    return m;
}

}  // namespace

TEST(SketchEffects, PencilSketchOfAnEdge) {
    // G averaged with its inverted blur (σ 2), then dodged; no final blur.
    const cv::Mat out = ip().pencilSketchConversion(stepEdge(CV_8UC3));
    ASSERT_EQ(out.type(), CV_8UC4);
    for (int x = 19; x <= 25; ++x) {
        const double g = x >= 24 ? 255 : 0, blur = 255 * gaussianShareRightOf(x, 24, 2);
        const int mixed = int(std::lround(0.5 * g + 0.5 * (255 - blur)));
        // One step of rounding either way in the mix (108 beside the edge).
        const int got = out.at<cv::Vec4b>(4, x)[0];
        EXPECT_GE(got, colourDodgeByte(uint8_t(std::max(mixed - 1, 0)))) << x;
        EXPECT_LE(got, colourDodgeByte(uint8_t(std::min(mixed + 1, 255)))) << x;
        EXPECT_EQ(out.at<cv::Vec4b>(4, x)[3], 255);
    }
}

TEST(SketchEffects, ColourSketchOfAnEdge) {
    // The same with σ 5, then a 3 × 3 blur (weights 1, 2, 1 across the edge).
    const cv::Mat out = ip().sketchConversion(stepEdge(CV_8UC4));
    ASSERT_EQ(out.type(), CV_8UC4);
    const auto dodged = [](int x) {
        const double g = x >= 24 ? 255 : 0, blur = 255 * gaussianShareRightOf(x, 24, 5);
        return double(colourDodgeByte(uint8_t(std::lround(0.5 * (255 - blur) + 0.5 * g))));
    };
    for (int x = 17; x <= 25; ++x) {
        const double want = (dodged(x - 1) + 2 * dodged(x) + dodged(x + 1)) / 4;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.at<cv::Vec4b>(4, x)[c], want, 3) << x << " channel " << c;
    }
}

TEST(SketchEffects, CartoonEdgesAreCannysOnTheGrey) {
    // The colours beside each step have equal linear luma, so the luminance
    // sharpening leaves them alone and the mean shift keeps them apart; the
    // grey (0.114 R + 0.587 G + 0.299 B) steps by h, and the 3-tap Sobel
    // reads 4h across a straight step, 3h + 3h (L1) across a diagonal one.
    // Both thresholds are 300.
    struct Case {
        const char* name;
        cv::Scalar other;
        bool diagonal, edged;
    } cases[] = {
        {"straight step of 89: 356", {255, 14, 5, 255}, false, true},
        {"straight step of 58.5: 234", {249, 14, 110, 255}, false, false},
        {"straight step of 48.5: 194", {208, 95, 0, 255}, false, false},
        {"diagonal step of 58.5: 351 by L1, 248 by L2", {249, 14, 110, 255}, true, true},
        {"diagonal step of 48.5: 291", {208, 95, 0, 255}, true, false},
    };
    for (const Case& c : cases) {
        cv::Mat m(32, 32, CV_8UC4, cv::Scalar(128, 128, 128, 255));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (c.diagonal ? x + y >= 32 : x >= 16) m.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(c.other[0]), uchar(c.other[1]), uchar(c.other[2]), 255);
        const cv::Mat out = ip().cvMatFromNSImage(ip().cartoonizeImageUsingOpenCV(ip().NSImageFromCVMat(m)));
        ASSERT_EQ(out.size(), m.size()) << c.name;
        int black = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) black += out.at<cv::Vec4b>(y, x) == cv::Vec4b(0, 0, 0, 255);
        EXPECT_EQ(black > 20, c.edged) << c.name << ": " << black << " edge pixels";
        if (!c.edged) {
            EXPECT_EQ(black, 0) << c.name;
        }
    }
}

TEST(SketchEffects, SketchIsThePencilConversionOfThePictureSharpenedByFive) {
    const ImageRef picture = noiseImage(24, 16);
    const ImageRef sketch = ip().getSketchImageUsingOpenCV(picture);
    const ImageRef sharpened = ip().getSharpenImage(picture, 5.0);
    ASSERT_TRUE(sketch && sharpened);
    const cv::Mat want = ip().pencilSketchConversion(ip().cvMatFromNSImage(sharpened));
    EXPECT_EQ(cv::norm(ip().cvMatFromNSImage(sketch), want, cv::NORM_INF), 0);
}

namespace {

// The cartoon of a 32 × 32 picture, one colour left of column 16 and
// another from it on; empty without a result.
cv::Mat cartoonOfHalves(const cv::Scalar& left, const cv::Scalar& right) {
    cv::Mat halves(32, 32, CV_8UC4, left);
    halves(cv::Rect(16, 0, 16, 32)).setTo(right);
    const ImageRef cartoon = ip().cartoonizeImageUsingOpenCV(ip().NSImageFromCVMat(halves));
    return cartoon ? ip().cvMatFromNSImage(cartoon) : cv::Mat();
}

}  // namespace

TEST(SketchEffects, CartoonSharpensByThreeBeforeItsEdges) {
    // A grey step of 30 alone reads 120 in the Sobel, far below 300; the
    // luminance sharpening by 3 overshoots it to 36 | 156 beside the step,
    // which Canny marks.
    const cv::Mat out = cartoonOfHalves(cv::Scalar(100, 100, 100, 255), cv::Scalar(130, 130, 130, 255));
    ASSERT_FALSE(out.empty());
    int black = 0;
    for (int y = 0; y < 32; ++y) black += out.at<cv::Vec4b>(y, 16) == cv::Vec4b(0, 0, 0, 255) || out.at<cv::Vec4b>(y, 15) == cv::Vec4b(0, 0, 0, 255);
    EXPECT_GT(black, 20);
}

TEST(SketchEffects, CartoonMeanShiftDrawsCloseColoursTogether) {
    // Two halves of equal linear luma (no sharpening) whose colours lie 18
    // apart, inside the colour window of 30, all within the spatial window
    // of 20: the mean shift takes every pixel to their mean.
    const cv::Mat out = cartoonOfHalves(cv::Scalar(128, 128, 128, 255), cv::Scalar(128, 126, 146, 255));
    ASSERT_FALSE(out.empty());
    for (int x : {0, 15, 16, 31}) {
        const cv::Vec4b p = out.at<cv::Vec4b>(16, x);
        EXPECT_NEAR(p[0], 128, 1) << x;
        EXPECT_NEAR(p[1], 127, 1) << x;
        EXPECT_NEAR(p[2], 137, 1) << x;
    }
}

TEST(SketchEffects, ConvertToGrayByChannelCount) {
    const cv::Mat one(2, 2, CV_8UC1, cv::Scalar(40));
    cv::Mat dst;
    ConvertToGray(one, dst);
    EXPECT_EQ(dst.data, one.data);  // shared, not copied
    // Blue-first weights on red-first bytes: red weighs 0.114.
    ConvertToGray(cv::Mat(2, 2, CV_8UC3, cv::Scalar(255, 0, 0)), dst);
    EXPECT_EQ(dst.at<uchar>(0, 0), 29);
    ConvertToGray(cv::Mat(2, 2, CV_8UC4, cv::Scalar(0, 0, 255, 255)), dst);
    EXPECT_EQ(dst.at<uchar>(0, 0), 76);
    cv::Mat kept(1, 1, CV_8UC1, cv::Scalar(5));
    ConvertToGray(cv::Mat(2, 2, CV_8UC2), kept);
    EXPECT_EQ(kept.at<uchar>(0, 0), 5);
}

// ---- Photographic looks

TEST(PhotoEffects, PinholeFalloffOnACopy) {
    const cv::Mat flat(9, 11, CV_8UC4, cv::Scalar(200, 10, 20, 200));
    const cv::Mat before = flat.clone();
    const cv::Mat out = ip().pinholeCameraConversion(flat);
    ASSERT_EQ(out.type(), CV_8UC3);
    EXPECT_EQ(cv::norm(flat, before, cv::NORM_INF), 0);  // the caller's pixels stay as they were
    struct Case {
        int row, col;
        double factor;
    };
    // hx = 5, hy = 4: the centre, the middle of the left and top edges, a corner.
    for (const Case& c : {Case{4, 5, 1.0}, Case{4, 0, std::exp(-1.5)}, Case{0, 5, std::exp(-1.5)}, Case{0, 0, std::exp(-3.0)}}) {
        const cv::Vec3b p = out.at<cv::Vec3b>(c.row, c.col);
        EXPECT_EQ(p[0], cvRound(200 * c.factor)) << c.row << "," << c.col;
        EXPECT_EQ(p[1], p[0]);  // every channel is the first one
        EXPECT_EQ(p[2], p[0]);
    }
    // Three channels and thin pictures are taken too.
    EXPECT_EQ(ip().pinholeCameraConversion(cv::Mat(5, 5, CV_8UC3, cv::Scalar::all(100))).at<cv::Vec3b>(2, 2)[0], 100);
    const cv::Mat thin = ip().pinholeCameraConversion(cv::Mat(1, 5, CV_8UC4, cv::Scalar::all(100)));
    ASSERT_EQ(thin.size(), cv::Size(5, 1));
    EXPECT_EQ(thin.at<cv::Vec3b>(0, 2)[0], 100);
    EXPECT_EQ(thin.at<cv::Vec3b>(0, 0)[0], cvRound(100 * std::exp(-1.5)));
    EXPECT_EQ(ip().pinholeCameraConversion(cv::Mat(1, 1, CV_8UC4, cv::Scalar::all(100))).at<cv::Vec3b>(0, 0)[0], 100);
    for (const cv::Mat& bad : unusableMats()) EXPECT_TRUE(ip().pinholeCameraConversion(bad).empty());
}

// On a textured picture the first channel is blurred 3 × 3 (sigma 3)
// before the falloff, the fourth too, and neither the others nor the fourth
// reach the result.
TEST(PhotoEffects, PinholeBlursTheFirstChannel) {
    const cv::Mat noise = noiseMat(12, 14, CV_8UC4);
    cv::Mat first, blurred;
    cv::extractChannel(noise, first, 0);
    cv::GaussianBlur(first, blurred, cv::Size(3, 3), 3, 0, cv::BORDER_DEFAULT);
    const cv::Mat out = ip().pinholeCameraConversion(noise);
    ASSERT_EQ(out.type(), CV_8UC3);
    const int hx = 7, hy = 6;
    for (int j = 0; j < out.rows; ++j)
        for (int i = 0; i < out.cols; ++i) {
            const double dx = double(i - hx) / hx, dy = double(j - hy) / hy;
            const uchar want = cv::saturate_cast<uchar>(blurred.at<uchar>(j, i) * std::exp(-1.5 * (dx * dx + dy * dy)));
            EXPECT_EQ(out.at<cv::Vec3b>(j, i), cv::Vec3b::all(want)) << j << "," << i;
        }
}

TEST(PhotoEffects, MatrixLooks) {
    const cv::Mat grey(12, 10, CV_8UC4, cv::Scalar(120, 120, 120, 0));
    const cv::Mat before = grey.clone();
    // Retro: a neutral grey stays neutral.
    const cv::Mat retro = ip().retroEffectConversion(grey);
    ASSERT_EQ(retro.type(), CV_8UC3);
    for (int y = 0; y < retro.rows; ++y)
        for (int x = 0; x < retro.cols; ++x) {
            const cv::Vec3b p = retro.at<cv::Vec3b>(y, x);
            EXPECT_LE(std::abs(p[0] - p[2]), 1);
            EXPECT_LE(std::abs(p[0] - p[1]), 1);
        }
    // Film grain: grey with a fourth byte of 255, never darker than the luma.
    const cv::Mat grain = ip().filmGrainConversion(grey);
    ASSERT_EQ(grain.type(), CV_8UC4);
    for (int y = 0; y < grain.rows; ++y)
        for (int x = 0; x < grain.cols; ++x) {
            const cv::Vec4b p = grain.at<cv::Vec4b>(y, x);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            EXPECT_EQ(p[3], 255);
            EXPECT_GE(p[0], 120);
        }
    // Soft focus: a uniform picture stays but for the fourth byte.
    const cv::Mat soft = ip().softFocusConversion(grey);
    ASSERT_EQ(soft.type(), CV_8UC4);
    EXPECT_EQ(soft.at<cv::Vec4b>(5, 5), cv::Vec4b(120, 120, 120, 255));
    EXPECT_EQ(cv::norm(grey, before, cv::NORM_INF), 0);
    for (const cv::Mat& in : {cv::Mat(6, 6, CV_8UC3, cv::Scalar::all(50)), cv::Mat(6, 6, CV_8UC1, cv::Scalar(50))}) {
        EXPECT_FALSE(ip().retroEffectConversion(in).empty());
        EXPECT_FALSE(ip().filmGrainConversion(in).empty());
        EXPECT_EQ(ip().softFocusConversion(in).at<cv::Vec4b>(3, 3), cv::Vec4b(50, 50, 50, 255));
    }
    for (const cv::Mat& bad : unusableMats()) {
        EXPECT_TRUE(ip().retroEffectConversion(bad).empty());
        EXPECT_TRUE(ip().filmGrainConversion(bad).empty());
        EXPECT_TRUE(ip().softFocusConversion(bad).empty());
    }
}

namespace {

double meanOfFirstChannel(const cv::Mat& m) {
    std::vector<cv::Mat> planes;
    cv::split(m, planes);
    return cv::mean(planes[0])[0];
}

// The third byte minus the first, on average.
double meanRedMinusBlue(const cv::Mat& m) {
    std::vector<cv::Mat> planes;
    cv::split(m, planes);
    cv::Mat difference;
    cv::subtract(planes[2], planes[0], difference, cv::noArray(), CV_32F);
    return cv::mean(difference)[0];
}

// The noisy looks on a 64 × 64 picture of one colour, from a seeded
// generator: a statistic of the result worked out from the formula.
struct NoiseLookCase {
    const char* name;
    cv::Mat (ImageProcessing::*effect)(cv::Mat);
    cv::Scalar colour;
    int type;
    double (*measure)(const cv::Mat&);
    double want;
};
using testing_support::PrintTo;

class NoiseLooks : public testing::TestWithParam<NoiseLookCase> {};

}  // namespace

TEST_P(NoiseLooks, GiveTheStatisticOfTheirFormula) {
    const NoiseLookCase& c = GetParam();
    cv::theRNG().state = 2024;
    const cv::Mat out = (ip().*c.effect)(cv::Mat(64, 64, CV_8UC3, c.colour));
    ASSERT_EQ(out.type(), c.type);
    EXPECT_NEAR(c.measure(out), c.want, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoiseLooks,
    testing::Values(
        // Grey 80 has luma 80 and neutral chroma. The noise N has mean 150
        // (its blur keeps the mean and leaves a variance of about 165):
        // Y = 1.7·80 + N − 128 = 8 + N, mean 158; then Y·Y/255, whose mean is
        // (158² + 165)/255 = 98.5.
        NoiseLookCase{"RetroBrightensByItsNoiseAndSquares", &ImageProcessing::retroEffectConversion,
                      cv::Scalar::all(80), CV_8UC3, meanOfFirstChannel, 98.5},
        // Both chroma channels halve their distance from 128; the conversion
        // back makes the third byte minus the first 1.403·ΔCr − 1.773·ΔCb, so
        // that difference halves too, whatever the luma does: 60 becomes 30.
        NoiseLookCase{"RetroMovesChromaHalfwayToNeutral", &ImageProcessing::retroEffectConversion,
                      cv::Scalar(60, 60, 120), CV_8UC3, meanRedMinusBlue, 30},
        // Uniform noise 0..254 has mean 127, its blur too: 100 + 0.3·127 = 138.1.
        NoiseLookCase{"FilmGrainAddsThreeTenthsOfItsNoise", &ImageProcessing::filmGrainConversion,
                      cv::Scalar::all(100), CV_8UC4, meanOfFirstChannel, 138.1}),
    [](const testing::TestParamInfo<NoiseLookCase>& info) { return std::string(info.param.name); });

TEST(PhotoEffects, SoftFocusMixesSixTenthsOfItsBlur) {
    // A one-pixel checkerboard of 0 and 200 blurs (σ 25) to 100 everywhere:
    // 0.6·100 + 0.4·0 = 60 on the dark squares, 0.6·100 + 0.4·200 = 140 on the light.
    cv::Mat board(32, 32, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x + y) % 2) board.at<cv::Vec4b>(y, x) = cv::Vec4b(200, 200, 200, 255);
    const cv::Mat soft = ip().softFocusConversion(board);
    ASSERT_EQ(soft.type(), CV_8UC4);
    for (auto [x, y] : {std::pair{0, 0}, {16, 16}, {1, 0}, {16, 17}}) {
        const int want = (x + y) % 2 ? 140 : 60;
        EXPECT_NEAR(soft.at<cv::Vec4b>(y, x)[0], want, 1) << x << "," << y;
        EXPECT_EQ(soft.at<cv::Vec4b>(y, x)[3], 255);
    }
}

TEST(PhotoEffects, SoftFocusBlurHasSigmaTwentyFive) {
    // Black left of column 100, 200 from it on: the blur is 200 times the
    // Gaussian's share right of the edge, then 0.6·blur + 0.4·picture.
    cv::Mat edge(8, 200, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    edge.colRange(100, 200).setTo(cv::Scalar(200, 200, 200, 255));
    const cv::Mat soft = ip().softFocusConversion(edge);
    ASSERT_EQ(soft.type(), CV_8UC4);
    for (int x : {80, 95, 99, 100, 105, 120}) {
        const double blur = std::round(200 * gaussianShareRightOf(x, 100, 25));
        EXPECT_NEAR(soft.at<cv::Vec4b>(4, x)[1], 0.6 * blur + 0.4 * (x >= 100 ? 200 : 0), 1.5) << x;
    }
}

TEST(PhotoEffects, GaussianBlurOfAnEdgeHasSigmaFive) {
    const ImageRef edge = ip().NSImageFromCVMat(stepEdge(CV_8UC4));
    const ImageRef blurred = ip().blurImageGaussian(edge);
    ASSERT_TRUE(blurred);
    const cv::Mat m = ip().cvMatFromNSImage(blurred);
    for (int x = 18; x <= 30; x += 2)
        EXPECT_NEAR(m.at<cv::Vec4b>(4, x)[1], 255 * gaussianShareRightOf(x, 24, 5), 1) << x;
}

TEST(PhotoEffects, HdrClipLimitIsAFifthOfTheAmount) {
    // A dull grey picture (values 100..120). Without a clip (amount 0) or at
    // the limit of 40 (amount 200) each tile is equalised over the full
    // range; at amount 25 (limit 5, at most a pixel and a quarter a bin in
    // an 8 × 8 tile) and 50 (limit 10) it is spread much less.
    cv::Mat dull(64, 64, CV_8UC4);
    cv::RNG(5).fill(dull, cv::RNG::UNIFORM, 100, 121);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            cv::Vec4b& p = dull.at<cv::Vec4b>(y, x);
            p = cv::Vec4b(p[0], p[0], p[0], 255);
        }
    const ImageRef picture = ip().NSImageFromCVMat(dull);
    struct Case {
        int amount;
        double least, most;  // the spread (standard deviation) of the result
    } cases[] = {{0, 60, 90}, {25, 20, 32}, {50, 36, 50}, {200, 60, 90}};
    for (const Case& c : cases) {
        const ImageRef hdr = ip().applyHDRalgoUsingOpenCv(picture, c.amount);
        ASSERT_TRUE(hdr) << c.amount;
        std::vector<cv::Mat> planes;
        cv::split(ip().cvMatFromNSImage(hdr), planes);
        cv::Scalar mean, spread;
        cv::meanStdDev(planes[0], mean, spread);
        EXPECT_GE(spread[0], c.least) << c.amount;
        EXPECT_LE(spread[0], c.most) << c.amount;
    }
}

TEST(PhotoEffects, ImageLooks) {
    // Black and white with the blue-first weights: red 29, green 150, blue 76.
    const ImageRef rgb = ip().NSImageFromCVMat(cv::Mat(cv::Matx<uchar, 1, 12>(255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255)).reshape(4, 1));
    const ImageRef bw = ip().blacknWhiteImage(rgb);
    ASSERT_TRUE(bw);
    EXPECT_EQ(pixelAt(*bw, 0, 0).r, 29);
    EXPECT_EQ(pixelAt(*bw, 1, 0).r, 150);
    EXPECT_EQ(pixelAt(*bw, 2, 0).r, 76);
    const ImageRef flat = solidImage(20, 14, Color::fromRGBA8(30, 90, 150));
    const ImageRef blurred = ip().blurImageGaussian(flat);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->size(), Size(20, 14));
    EXPECT_EQ(pixelAt(*blurred, 3, 3), (Rgba{30, 90, 150, 255}));
    const ImageRef noise = noiseImage(40, 30);
    for (int amount : {0, 200}) {
        const ImageRef hdr = ip().applyHDRalgoUsingOpenCv(noise, amount);
        ASSERT_TRUE(hdr) << amount;
        EXPECT_EQ(hdr->size(), Size(40, 30));
        const ImageRef clarity = ip().clarityFilter(noise, amount);
        ASSERT_TRUE(clarity) << amount;
        EXPECT_EQ(hdr->bitmap(), clarity->bitmap());
    }
    for (const ImageRef& bad : {ImageRef(), noPixels()}) {
        EXPECT_FALSE(ip().blacknWhiteImage(bad));
        EXPECT_FALSE(ip().blurImageGaussian(bad));
        EXPECT_FALSE(ip().applyHDRalgoUsingOpenCv(bad, 10));
    }
}

// ---- Filter effects

TEST(FilterImageEffects, KeepTheSourcesPointSizeAndRefuseUnreadableSources) {
    ImageRef source = noiseImage(30, 20);
    source->setSize(Size(15, 10));  // two pixels a point
    const ImageRef mask = solidImage(15, 10, Color::white());
    using Effect = std::function<ImageRef(const ImageRef&)>;
    const std::pair<const char*, Effect> effects[] = {
        {"zoom", [](const ImageRef& i) { return ip().zoomblurImage(i, 10, {7, 5}); }},
        {"masked", [&](const ImageRef& i) { return ip().blurrImage(i, mask, 4); }},
        {"scale up", [](const ImageRef& i) { return ip().scaleImageWithCenter(i, 2); }},
        {"scale down", [](const ImageRef& i) { return ip().scaleImageWithCenter(i, 0.5f); }},
        {"gradient", [](const ImageRef& i) {
             return ip().createGradientImage(i, 0, {5, 5}, 80, Color::black(), Color::white(), 0);
         }},
    };
    for (const auto& [name, effect] : effects) {
        const ImageRef out = effect(source);
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->size(), Size(15, 10)) << name;
        EXPECT_FALSE(effect(nullptr)) << name;
    }
    for (const auto& [name, effect] : std::vector(std::begin(effects), std::end(effects) - 1))
        EXPECT_FALSE(effect(noPixels())) << name;
}

TEST(FilterImageEffects, RescaleAboutTheOrigin) {
    // Quadrants: top left red, top right green, bottom left blue, bottom right white.
    cv::Mat m(40, 40, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    m(cv::Rect(0, 0, 20, 20)).setTo(cv::Scalar(255, 0, 0, 255));
    m(cv::Rect(20, 0, 20, 20)).setTo(cv::Scalar(0, 255, 0, 255));
    m(cv::Rect(0, 20, 20, 20)).setTo(cv::Scalar(0, 0, 255, 255));
    const ImageRef source = ip().NSImageFromCVMat(m);
    const ImageRef same = ip().scaleImageWithCenter(source, 1);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->bitmap(), source->bitmap());
    const ImageRef up = ip().scaleImageWithCenter(source, 2);
    ASSERT_TRUE(up);
    for (auto [x, y] : {std::pair{5, 5}, {34, 5}, {5, 34}, {34, 34}}) EXPECT_EQ(pixelAt(*up, x, y), (Rgba{0, 0, 255, 255}));
    const ImageRef down = ip().scaleImageWithCenter(source, 0.5f);
    ASSERT_TRUE(down);
    EXPECT_EQ(pixelAt(*down, 5, 25), (Rgba{255, 0, 0, 255}));   // the reduced picture, bottom left
    EXPECT_EQ(pixelAt(*down, 5, 35), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*down, 30, 10).a, 0);                      // clear elsewhere
}

TEST(FilterImageEffects, GradientOverWhite) {
    const ImageRef a = noiseImage(60, 40), b = solidImage(60, 40, Color::black());
    const Color inner = Color::fromRGBA8(255, 0, 0), outer = Color(0, 0, 1, 0.5);
    const ImageRef ga = ip().createGradientImage(a, 3, {30, 20}, 70, inner, outer, 2);
    const ImageRef gb = ip().createGradientImage(b, 9, {30, 20}, 70, inner, outer, 7);
    ASSERT_TRUE(ga && gb);
    EXPECT_EQ(ga->bitmap(), gb->bitmap());  // the source gives the size only
    const Rgba centre = pixelAt(*ga, 30, 19);  // half a pixel off the centre
    EXPECT_GT(centre.r, 250);
    EXPECT_LT(centre.b, 60);
    // Outer radius 70 − 50 = 20: beyond it the half-clear blue, drawn over
    // the white picture: 255·(1 − 0.5) in red and green. The pixel centred
    // at (54.5, 20.5) is 24.5 from the centre, already past it.
    for (auto [x, y] : {std::pair{0, 0}, {54, 19}}) {
        const Rgba far = pixelAt(*ga, x, y);
        EXPECT_EQ(far.a, 255);
        EXPECT_NEAR(far.r, 127.5, 1) << x;
        EXPECT_NEAR(far.g, 127.5, 1) << x;
        EXPECT_EQ(far.b, 255);
    }
    // A radius under 50 is an outer radius of 0: the outer colour everywhere.
    const ImageRef small = ip().createGradientImage(a, 0, {30, 20}, 20, inner, Color::black(), 0);
    ASSERT_TRUE(small);
    EXPECT_EQ(pixelAt(*small, 30, 19), (Rgba{0, 0, 0, 255}));
}

TEST(FilterImageEffects, ZoomBlurStreaksByTheAmountUnscaled) {
    // A white column at x = 30 on black, the centre far to the left: each
    // pixel averages the 10 pixels (the amount) on its left, so the column
    // spreads over the 10 columns right of it at a tenth of its light.
    ImageRef src = solidImage(80, 8, Color::black());
    for (int y = 0; y < 8; ++y) src->bitmap().setPixelColor(30, y, Qt::white);
    const ImageRef zoomed = ip().zoomblurImage(src, 10, {-100000, 4});
    ASSERT_TRUE(zoomed);
    const int tenth = int(std::lround(255 * platform::filters::srgbEncodeExact(0.1)));  // 89
    for (int x : {32, 35, 38}) EXPECT_NEAR(pixelAt(*zoomed, x, 4).r, tenth, 12) << x;
    for (int x : {28, 42, 50}) EXPECT_EQ(pixelAt(*zoomed, x, 4).r, 0) << x;
}

TEST(FilterImageEffects, MaskedBlurIsItsFilterWithTheRadiusAsGiven) {
    const ImageRef noise = noiseImage(32, 16);
    QImage ramp(32, 16, Image::kFormat);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ramp.setPixelColor(x, y, QColor(8 * x, 8 * x, 8 * x));
    const ImageRef mask = Image::fromQImage(ramp);
    const ImageRef blurred = ip().blurrImage(noise, mask, 3);
    ASSERT_TRUE(blurred);
    using namespace platform::filters;
    FilterRef filter = Filter::filterWithName("CIMaskedVariableBlur");
    filter->setValue(FilterImage::imageWithImage(*noise), kCIInputImageKey);
    filter->setValue(FilterImage::imageWithImage(*mask), "inputMask");
    filter->setValue(3.0f, "inputRadius");
    const ImageRef want = FilterContext().render(filter->outputImage(), platform::Rect(0, 0, 32, 16));
    ASSERT_TRUE(want);
    EXPECT_EQ(blurred->bitmap(), want->bitmap());
}

TEST(FilterImageEffects, MaskedBlurFollowsTheMask) {
    const ImageRef noise = noiseImage(32, 16);
    const ImageRef black = solidImage(32, 16, Color::black());
    const ImageRef none = ip().blurrImage(noise, black, 8);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->bitmap(), noise->bitmap());
    const ImageRef all = ip().blurrImage(noise, solidImage(32, 16, Color::white()), 8);
    ASSERT_TRUE(all);
    EXPECT_NE(pixelAt(*all, 16, 8), pixelAt(*noise, 16, 8));
}

// ---- Shock filter

TEST(ShockFilter, PropertiesOfTheFilter) {
    const cv::Mat noise = noiseMat(24, 20, CV_8UC3);
    const cv::Mat before = noise.clone();
    struct Case {
        int iterations;
        float blend;
        bool same;
    };
    for (const Case& c : {Case{0, 0.5f, true}, Case{-2, 1, true}, Case{3, 0, true}, Case{1, 0.5f, false}}) {
        const cv::Mat out = CoherenceShockFilter(noise, 3, 3, c.iterations, c.blend);
        ASSERT_EQ(out.type(), CV_8UC3);
        EXPECT_EQ(cv::norm(out, noise, cv::NORM_INF) == 0, c.same) << c.iterations << " " << c.blend;
    }
    EXPECT_EQ(cv::norm(noise, before, cv::NORM_INF), 0);
    const cv::Mat flat(10, 10, CV_8UC3, cv::Scalar(10, 100, 200));
    EXPECT_EQ(cv::norm(CoherenceShockFilter(flat, 11, 11, 3, 1), flat, cv::NORM_INF), 0);
    // Blend 1 takes the erosion or the dilation of each pixel.
    const cv::Mat one = CoherenceShockFilter(noise, 3, 3, 1, 1);
    cv::Mat ero, dil;
    cv::erode(noise, ero, cv::Mat());
    cv::dilate(noise, dil, cv::Mat());
    for (int y = 0; y < noise.rows; ++y)
        for (int x = 0; x < noise.cols; ++x) {
            const cv::Vec3b p = one.at<cv::Vec3b>(y, x);
            EXPECT_TRUE(p == ero.at<cv::Vec3b>(y, x) || p == dil.at<cv::Vec3b>(y, x)) << x << "," << y;
        }
    // Four channels are reduced to three; unusable input and apertures are refused.
    EXPECT_EQ(CoherenceShockFilter(cv::Mat(6, 6, CV_8UC4, cv::Scalar::all(9)), 3, 3, 1, 0.5f).type(), CV_8UC3);
    for (const cv::Mat& bad : unusableMats()) EXPECT_TRUE(CoherenceShockFilter(bad, 3, 3, 1, 0.5f).empty());
    for (int sigma : {0, 2, 33, -1}) EXPECT_TRUE(CoherenceShockFilter(noise, sigma, 3, 1, 0.5f).empty()) << sigma;
    const ImageRef three = ip().applyCoherenceFilterUsingOpencv(noiseImage(16, 12));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->size(), Size(16, 12));
    EXPECT_FALSE(ip().applyCoherenceFilterUsingOpencv(nullptr));
    EXPECT_FALSE(ip().applyCoherenceFilterUsingOpencv(noPixels()));
}

TEST(ShockFilter, ErodesBelowTheEdgeAndDilatesAboveIt) {
    // A soft vertical edge 50, 100, 150, 200 (columns 19..22). The first
    // eigenvector (channels 2 and 3) points across it, (±1, 0), so
    // g = Gxx: positive on the dark knee (column 20), which takes the
    // erosion (50), negative on the light one (column 21), which takes the
    // dilation (200). Blend 1 takes the choice, blend 0.5 half of it.
    cv::Mat ramp(16, 40, CV_8UC3, cv::Scalar::all(50));
    ramp.col(20).setTo(cv::Scalar::all(100));
    ramp.col(21).setTo(cv::Scalar::all(150));
    ramp.colRange(22, 40).setTo(cv::Scalar::all(200));
    struct Case {
        float blend;
        int dark, light;
    } cases[] = {{1, 50, 200}, {0.5f, 75, 175}, {0, 100, 150}};
    for (const Case& c : cases) {
        const cv::Mat out = CoherenceShockFilter(ramp, 11, 11, 1, c.blend);
        ASSERT_EQ(out.type(), CV_8UC3);
        EXPECT_EQ(out.at<cv::Vec3b>(8, 20), cv::Vec3b::all(uchar(c.dark))) << c.blend;
        EXPECT_EQ(out.at<cv::Vec3b>(8, 21), cv::Vec3b::all(uchar(c.light))) << c.blend;
        EXPECT_EQ(out.at<cv::Vec3b>(8, 5), cv::Vec3b::all(50)) << c.blend;
        EXPECT_EQ(out.at<cv::Vec3b>(8, 35), cv::Vec3b::all(200)) << c.blend;
    }
    // The picture operation runs it with sigma 11, block 11, 3 turns and blend 0.5.
    cv::Mat four;
    cv::cvtColor(ramp, four, cv::COLOR_BGR2BGRA);
    const ImageRef picture = ip().applyCoherenceFilterUsingOpencv(ip().NSImageFromCVMat(four));
    ASSERT_TRUE(picture);
    cv::Mat three;
    cv::cvtColor(ip().cvMatFromNSImage(picture), three, cv::COLOR_BGRA2BGR);
    EXPECT_EQ(cv::norm(three, CoherenceShockFilter(ramp, 11, 11, 3, 0.5f), cv::NORM_INF), 0);
}

// A linear ramp has no second derivative away from its borders: g is
// exactly 0 there, and such pixels take the erosion, not the dilation.
TEST(ShockFilter, NoCurvatureTakesTheErosion) {
    cv::Mat ramp(16, 40, CV_8UC3);
    for (int x = 0; x < ramp.cols; ++x) ramp.col(x).setTo(cv::Scalar::all(5 * x));
    const cv::Mat out = CoherenceShockFilter(ramp, 11, 11, 1, 1);
    for (int x = 8; x < 32; ++x) EXPECT_EQ(out.at<cv::Vec3b>(8, x), cv::Vec3b::all(uchar(5 * (x - 1)))) << x;
}

TEST(ShockFilter, FileDriverReportsFailures) {
    const std::filesystem::path dir = testing_support::artifactPath("shock");
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.png").string(), out = (dir / "out.png").string();
    const cv::Mat noise = noiseMat(12, 10, CV_8UC3);
    ASSERT_TRUE(cv::imwrite(in, noise));
    std::filesystem::remove(out);
    EXPECT_EQ(ApplyCoherenceFilterToFile(in.c_str(), out.c_str(), 0), 0);
    EXPECT_EQ(cv::norm(cv::imread(out, cv::IMREAD_COLOR), noise, cv::NORM_INF), 0);  // zero iterations: a copy
    EXPECT_EQ(ApplyCoherenceFilterToFile(in.c_str(), out.c_str(), 2), 0);
    const std::string unreadable = (dir / "missing.png").string();
    const std::string unwritable = (dir / "no-such-folder" / "out.png").string();
    const std::string noFormat = (dir / "out.unknown").string();
    EXPECT_NE(ApplyCoherenceFilterToFile(unreadable.c_str(), out.c_str(), 1), 0);
    EXPECT_NE(ApplyCoherenceFilterToFile(in.c_str(), unwritable.c_str(), 1), 0);
    EXPECT_NE(ApplyCoherenceFilterToFile(in.c_str(), noFormat.c_str(), 1), 0);
    EXPECT_NE(ApplyCoherenceFilterToFile(nullptr, out.c_str(), 1), 0);
    EXPECT_NE(ApplyCoherenceFilterToFile(in.c_str(), nullptr, 1), 0);
    EXPECT_NE(ApplyCoherenceFilterToFile("", out.c_str(), 1), 0);
}

namespace {

// A textured picture on which each of the filter's settings shows.
cv::Mat shockTexture() {
    cv::Mat m = noiseMat(40, 48, CV_8UC3, 23);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.2);
    return m;
}

struct ShockDriverCase {
    const char* name;
    int iterations;  // the ones the driver runs
    std::function<cv::Mat(const cv::Mat& bgr)> run;
};

class ShockDrivers : public testing::TestWithParam<ShockDriverCase> {};

// The file driver's output, read back, for the picture written as PNG.
cv::Mat throughTheFileDriver(const cv::Mat& bgr, int iterations) {
    const std::filesystem::path dir = testing_support::artifactPath("shock-settings");
    std::filesystem::create_directories(dir);
    const std::string turns = std::to_string(iterations);
    const std::string in = (dir / ("in-" + turns + ".png")).string(), out = (dir / ("out-" + turns + ".png")).string();
    if (!cv::imwrite(in, bgr)) return {};
    std::filesystem::remove(out);
    if (ApplyCoherenceFilterToFile(in.c_str(), out.c_str(), iterations) != 0) return {};
    return cv::imread(out, cv::IMREAD_COLOR);
}

cv::Mat throughThePictureOperation(const cv::Mat& bgr) {
    cv::Mat four, three;
    cv::cvtColor(bgr, four, cv::COLOR_BGR2BGRA);
    const ImageRef picture = ip().applyCoherenceFilterUsingOpencv(ip().NSImageFromCVMat(four));
    if (!picture) return {};
    cv::cvtColor(ip().cvMatFromNSImage(picture), three, cv::COLOR_BGRA2BGR);
    return three;
}

bool samePicture(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

// Each driver runs the filter with sigma 11, block 11, blend 0.5 and its
// own number of turns; on this texture a change of any one of them shows.
TEST_P(ShockDrivers, RunTheFilterAtTheirSettings) {
    const ShockDriverCase& c = GetParam();
    const cv::Mat texture = shockTexture();
    const cv::Mat expected = CoherenceShockFilter(texture, 11, 11, c.iterations, 0.5f);
    ASSERT_EQ(expected.type(), CV_8UC3);
    struct Other {
        const char* what;
        cv::Mat picture;
    } others[] = {{"sigma 9", CoherenceShockFilter(texture, 9, 11, c.iterations, 0.5f)},
                  {"block 3", CoherenceShockFilter(texture, 11, 3, c.iterations, 0.5f)},
                  {"one more turn", CoherenceShockFilter(texture, 11, 11, c.iterations + 1, 0.5f)},
                  {"blend 1", CoherenceShockFilter(texture, 11, 11, c.iterations, 1.0f)}};
    for (const Other& o : others) EXPECT_FALSE(samePicture(o.picture, expected)) << o.what << " looks the same";
    const cv::Mat got = c.run(texture);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(samePicture(got, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShockDrivers,
    testing::Values(ShockDriverCase{"PictureOperation", 3, throughThePictureOperation},
                    ShockDriverCase{"FileDriverOneTurn", 1, [](const cv::Mat& m) { return throughTheFileDriver(m, 1); }},
                    ShockDriverCase{"FileDriverFourTurns", 4,
                                    [](const cv::Mat& m) { return throughTheFileDriver(m, 4); }}),
    [](const testing::TestParamInfo<ShockDriverCase>& info) { return std::string(info.param.name); });

// ---- Twirl and compositing

TEST(TwirlEffects, TwirlTurnsOnlyInsideItsCircle) {
    const ImageRef source = noiseImage(20, 12);
    const cv::Mat s = ip().cvMatFromNSImage(source);
    const ImageRef twirled = ip().twirilEffect(source);
    ASSERT_TRUE(twirled);
    EXPECT_EQ(twirled->size(), Size(20, 12));
    const cv::Mat d = ip().cvMatFromNSImage(twirled);
    // R = 6 about (10, 6): the corners are outside; the last column repeats the second-to-last.
    auto rgb = [](const cv::Mat& m, int row, int col) {
        const cv::Vec4b p = m.at<cv::Vec4b>(row, col);
        return cv::Vec3b(p[0], p[1], p[2]);
    };
    for (int row : {0, 1, 10})
        for (int col : {0, 1, 2, 17}) EXPECT_EQ(rgb(d, row, col), rgb(s, row, col)) << row << "," << col;
    for (int row : {0, 5, 10}) EXPECT_EQ(rgb(d, row, 19), rgb(s, row, 18)) << row;
    EXPECT_EQ(rgb(d, 11, 0), rgb(s, 10, 0));
    EXPECT_NE(d.at<cv::Vec4b>(4, 10), s.at<cv::Vec4b>(4, 10));
    // Pictures under 2 pixels a side come back as they are.
    const ImageRef thin = noiseImage(1, 7);
    const ImageRef same = ip().twirilEffect(thin);
    ASSERT_TRUE(same);
    EXPECT_EQ(pixelAt(*same, 0, 3), pixelAt(*thin, 0, 3));
    EXPECT_FALSE(ip().twirilEffect(nullptr));
}

TEST(TwirlEffects, TurnFallsFromAThirdOfPiAtTheCentre) {
    // Bytes 10·column and 10·row: the bilinear read gives the sample point
    // itself, ten times, truncated. 20 × 20: R = 10 about (10, 10).
    cv::Mat ramp(20, 20, CV_8UC4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ramp.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(10 * x), uchar(10 * y), 0, 255);
    const ImageRef twirled = ip().twirilEffect(ip().NSImageFromCVMat(ramp));
    ASSERT_TRUE(twirled);
    const cv::Mat d = ip().cvMatFromNSImage(twirled);
    struct Case {
        int row, col;
        int x10, y10;
    } cases[] = {
        // (15, 10): r = 5, turned by (10 − 5)·(π/3)/10 = π/6 to (14.33, 12.5).
        {10, 15, 143, 125},
        // (10, 4): r = 6, at −π/2 + 0.4189 to (12.44, 4.52).
        {4, 10, 124, 45},
        // Outside the circle: the pixel itself.
        {1, 1, 10, 10},
    };
    for (const Case& c : cases) {
        const cv::Vec4b p = d.at<cv::Vec4b>(c.row, c.col);
        EXPECT_EQ(p[0], c.x10) << c.row << "," << c.col;
        EXPECT_EQ(p[1], c.y10) << c.row << "," << c.col;
    }
}

TEST(TwirlEffects, CrossFadeOverlayAndClone) {
    const ImageRef a = noiseImage(8, 6), b = solidImage(8, 6, Color::fromRGBA8(10, 20, 30));
    const ImageRef first = ip().vignettewithMaskImage(a, b, 0), second = ip().vignettewithMaskImage(a, b, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bitmap(), a->bitmap());
    EXPECT_EQ(second->bitmap(), b->bitmap());
    EXPECT_FALSE(ip().vignettewithMaskImage(a, solidImage(7, 6, Color::white()), 0.5f));  // sizes differ
    EXPECT_FALSE(ip().vignettewithMaskImage(a, nullptr, 0.5f));
    const ImageRef onItself = ip().addOverlayToimage(a, a), whole = ip().addOverlayToimage(a, b);
    ASSERT_TRUE(onItself && whole);
    EXPECT_EQ(onItself->bitmap(), a->bitmap());
    EXPECT_EQ(whole->bitmap(), b->bitmap());
    const ImageRef corner = ip().addOverlayToimage(a, solidImage(3, 2, Color::white()));
    ASSERT_TRUE(corner);
    EXPECT_EQ(pixelAt(*corner, 2, 1), (Rgba{255, 255, 255, 255}));  // the top-left corner
    EXPECT_EQ(pixelAt(*corner, 3, 1), pixelAt(*a, 3, 1));
    EXPECT_FALSE(ip().addOverlayToimage(a, solidImage(9, 2, Color::white())));  // larger than the image
    EXPECT_FALSE(ip().addOverlayToimage(nullptr, b));
    EXPECT_FALSE(ip().seamlessCloneImage(a, b));
}

TEST(TwirlEffects, WhiteBecomesClear) {
    const unsigned char bytes[] = {255, 255, 255, 255, 255, 254, 12, 34, 56, 0, 0, 0};
    const ImageRef masked = ip().convertBytesToNSImageByMaskingWhiteColor(bytes, 2, 2);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->size(), Size(2, 2));
    const Rgba expected[] = {{0, 0, 0, 0}, {255, 255, 254, 255}, {12, 34, 56, 255}, {0, 0, 0, 255}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(pixelAt(*masked, k % 2, k / 2), expected[k]) << k;
    EXPECT_EQ(masked->bitmap().pixel(0, 0), 0u);  // premultiplied clear: no colour left behind
    EXPECT_FALSE(ip().convertBytesToNSImageByMaskingWhiteColor(nullptr, 2, 2));
    EXPECT_FALSE(ip().convertBytesToNSImageByMaskingWhiteColor(bytes, 0, 2));
    EXPECT_FALSE(ip().convertBytesToNSImageByMaskingWhiteColor(bytes, 2, -1));
    // From an image: its four-byte pixels are read as they are laid out (odd width, padded rows).
    ImageRef image = solidImage(3, 2, Color::fromRGBA8(200, 40, 10));
    image->bitmap().setPixelColor(1, 0, Qt::white);
    const ImageRef clear = ip().changeWhiteColorTransparent(image);
    ASSERT_TRUE(clear);
    EXPECT_EQ(pixelAt(*clear, 1, 0), (Rgba{0, 0, 0, 0}));
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 1}, {2, 1}}) EXPECT_EQ(pixelAt(*clear, x, y), (Rgba{200, 40, 10, 255}));
    EXPECT_FALSE(ip().changeWhiteColorTransparent(nullptr));
    EXPECT_FALSE(ip().changeWhiteColorTransparent(noPixels()));

    // A picture of twice as many pixels as points keeps its point size and
    // every pixel.
    QImage pixels(8, 8, QImage::Format_ARGB32);
    pixels.fill(QColor(20, 90, 160));
    pixels.setPixelColor(5, 6, Qt::white);
    const ImageRef sharp = ip().changeWhiteColorTransparent(Image::fromQImage(pixels, Size(4, 4)));
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->size(), Size(4, 4));
    ASSERT_EQ(sharp->bitmap().size(), QSize(8, 8));
    EXPECT_EQ(sharp->bitmap().pixelColor(5, 6).alpha(), 0);
    EXPECT_EQ(sharp->bitmap().pixelColor(4, 6), QColor(20, 90, 160));
}
