// The rectangle GrabCut must give cv::grabCut's own answer: the same labels
// and colour models when it makes every pass, nearly the same foreground when
// it stops once the labels hold.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <ostream>
#include <string>

#include "Algorithms/GrabCut/GrabCutSolver.h"
#include "engine/ImageProcessing.h"
#include "tests/Algorithms/GrabCutScenes.h"
#include "tests/support/Fixtures.h"

using algorithms::grabcut::grabCutRect;

namespace {

constexpr uint64_t kSeed = 0x5eed;

cv::Mat rgbOf(const platform::ImageRef& image) {
    cv::Mat rgbx = engine::ImageProcessing::sharedInstance().cvMatFromNSImage(image), rgb;
    cv::cvtColor(rgbx, rgb, cv::COLOR_BGRA2BGR);
    return rgb;
}

// A photograph reduced to `width` columns, so the table stays quick.
cv::Mat smallPhoto(const std::string& name, int width) {
    cv::Mat bgr = cv::imread(testing_support::examplePhotoPath(name), cv::IMREAD_COLOR), small;
    if (bgr.empty()) return {};
    const double f = double(width) / bgr.cols;
    cv::resize(bgr, small, cv::Size(), f, f, cv::INTER_AREA);
    return small;
}

// Two flat colours: the object's and the ground's covariances are singular.
cv::Mat flatColours() {
    cv::Mat rgb(60, 80, CV_8UC3, cv::Scalar(20, 200, 40));
    cv::rectangle(rgb, cv::Rect(30, 20, 20, 20), cv::Scalar(230, 60, 10), cv::FILLED);
    return rgb;
}

struct SolverCase {
    const char* name;
    std::function<cv::Mat()> picture;
    cv::Rect rect;
    int iterations;
    friend void PrintTo(const SolverCase& c, std::ostream* os) { *os << c.name; }
};

class GrabCutSolver : public testing::TestWithParam<SolverCase> {};

TEST_P(GrabCutSolver, GivesOpenCvsAnswer) {
    const cv::Mat rgb = GetParam().picture();
    ASSERT_FALSE(rgb.empty()) << "missing picture";
    const cv::Rect rect = GetParam().rect;
    const int iterations = GetParam().iterations;

    cv::Mat expected, expectedBg, expectedFg;
    cv::theRNG() = cv::RNG(kSeed);
    cv::grabCut(rgb, expected, rect, expectedBg, expectedFg, iterations, cv::GC_INIT_WITH_RECT);

    // Every pass made: the same labels and models.
    cv::Mat labels, bg, fg;
    cv::theRNG() = cv::RNG(kSeed);
    ASSERT_TRUE(grabCutRect(rgb, rect, iterations, labels, bg, fg, false));
    ASSERT_EQ(labels.size(), rgb.size());
    ASSERT_EQ(labels.type(), CV_8U);
    EXPECT_EQ(cv::countNonZero(labels != expected), 0);
    ASSERT_EQ(bg.size(), cv::Size(65, 1));
    ASSERT_EQ(fg.size(), cv::Size(65, 1));
    EXPECT_LT(cv::norm(bg, expectedBg, cv::NORM_INF), 1e-6);
    EXPECT_LT(cv::norm(fg, expectedFg, cv::NORM_INF), 1e-6);

    // Stopping once the labels hold: nearly the same foreground.
    cv::Mat settled, settledBg, settledFg;
    cv::theRNG() = cv::RNG(kSeed);
    ASSERT_TRUE(grabCutRect(rgb, rect, iterations, settled, settledBg, settledFg));
    EXPECT_GE(grabcut_scenes::intersectionOverUnion((settled & 1) * 255, (expected & 1) * 255), 0.99);
    EXPECT_EQ(cv::countNonZero((settled == cv::GC_BGD) != (expected == cv::GC_BGD)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GrabCutSolver,
    testing::Values(
        SolverCase{"oneObject",
                   [] { return rgbOf(grabcut_scenes::makeScene(160, 120, {{{80, 60}, {40, 28}}}).image); },
                   {30, 20, 100, 80}, 5},
        SolverCase{"twoObjectsOnePass",
                   [] {
                       return rgbOf(
                           grabcut_scenes::makeScene(200, 140, {{{60, 60}, {30, 24}}, {{140, 80}, {28, 36}}}).image);
                   },
                   {15, 15, 170, 110}, 1},
        SolverCase{"modelsOnly", [] { return rgbOf(grabcut_scenes::makeScene(80, 60, {{{40, 30}, {20, 14}}}).image); },
                   {10, 8, 60, 44}, 0},
        SolverCase{"objectAtTheEdge",
                   [] { return rgbOf(grabcut_scenes::makeScene(120, 90, {{{20, 45}, {26, 20}}}).image); },
                   {0, 10, 60, 70}, 3},
        SolverCase{"flatColours", flatColours, {20, 10, 40, 40}, 5},
        SolverCase{"flowerPot", [] { return smallPhoto("aloeL.jpg", 320); }, {170, 197, 102, 78}, 5},
        SolverCase{"orangeSlice", [] { return smallPhoto("fruits.jpg", 300); }, {39, 19, 180, 258}, 5}),
    [](const testing::TestParamInfo<SolverCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    cv::Mat picture;
    cv::Rect rect;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class GrabCutSolverRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(GrabCutSolverRefuses, LeavesTheOutputsAlone) {
    const cv::Mat sentinel(2, 3, CV_8U, cv::Scalar(7));
    cv::Mat labels = sentinel.clone(), bg = sentinel.clone(), fg = sentinel.clone();
    EXPECT_FALSE(grabCutRect(GetParam().picture, GetParam().rect, 5, labels, bg, fg));
    EXPECT_EQ(cv::countNonZero(labels != sentinel), 0);
    EXPECT_EQ(cv::countNonZero(bg != sentinel), 0);
    EXPECT_EQ(cv::countNonZero(fg != sentinel), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, GrabCutSolverRefuses,
    testing::Values(RefusedCase{"noPixels", cv::Mat(), {0, 0, 4, 4}},
                    RefusedCase{"fourChannels", cv::Mat(20, 20, CV_8UC4, cv::Scalar::all(9)), {2, 2, 10, 10}},
                    RefusedCase{"rectangleOutside", cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(9)), {30, 30, 5, 5}},
                    RefusedCase{"noBackground", cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(9)), {0, 0, 20, 20}},
                    RefusedCase{"emptyRectangle", cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(9)), {5, 5, 0, 6}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
