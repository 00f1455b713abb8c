// The rectangle GrabCut must give cv::grabCut's own answer: the same labels
// and colour models, both from the solver and on the auto rectangle's road
// through GrabCutManager.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <ostream>
#include <string>

#include "Algorithms/GrabCut/GrabCutManager.h"
#include "Algorithms/GrabCut/GrabCutSolver.h"
#include "engine/ImageProcessing.h"
#include "tests/Algorithms/GrabCutScenes.h"
#include "tests/support/Fixtures.h"

using algorithms::grabcut::grabCutRect;

namespace {

// cv::grabCut starts its colour models with k-means, which draws from the thread's cv::theRNG().
// Setting the generator to this seed right before each run gives every run the same draws, without
// which the labels could differ for no fault of the solver.
constexpr uint64_t kSeed = 0x5eed;

cv::Mat rgbOf(const platform::ImageRef& image) {
    // The converted picture has four channels; dropping the fourth keeps the order of the other
    // three, so no red and blue swap happens here. cv::grabCut takes only CV_8UC3.
    cv::Mat rgbx = engine::ImageProcessing::sharedInstance().cvMatFromNSImage(image), rgb;
    cv::cvtColor(rgbx, rgb, cv::COLOR_BGRA2BGR);
    return rgb;
}

// A photograph reduced to `width` columns, so the table stays quick.
cv::Mat smallPhoto(const std::string& name, int width) {
    cv::Mat bgr = cv::imread(testing_support::examplePhotoPath(name), cv::IMREAD_COLOR), small;
    // An empty matrix goes back for a photograph that can't be read, because cv::resize would
    // throw on it; the test then stops with its "missing picture" message.
    if (bgr.empty()) return {};
    // One factor serves both axes, so the proportions stay. The rectangles in the case table are
    // in pixels of the reduced picture, so another width needs another rectangle.
    const double f = double(width) / bgr.cols;
    cv::resize(bgr, small, cv::Size(), f, f, cv::INTER_AREA);
    return small;
}

// Two flat colours: the object's and the ground's covariances are singular.
cv::Mat flatColours() {
    // The ground is 80 wide and 60 high, with the object in columns 30 to 49 and rows 20 to 39.
    // The rectangle {20, 10, 40, 40} therefore holds pixels of both colours.
    cv::Mat rgb(60, 80, CV_8UC3, cv::Scalar(20, 200, 40));
    cv::rectangle(rgb, cv::Rect(30, 20, 20, 20), cv::Scalar(230, 60, 10), cv::FILLED);
    return rgb;
}

struct SolverCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // A function instead of a matrix, so a picture is drawn or loaded when its test runs and not
    // while the table is being registered.
    std::function<cv::Mat()> picture;
    cv::Rect rect;
    // With 0, cv::grabCut only marks the rectangle and builds the two models, without moving any
    // label.
    int iterations;
    friend void PrintTo(const SolverCase& c, std::ostream* os) { *os << c.name; }
};

// The kept labels, read back from the manager's colour picture of them.
cv::Mat labelsOf(algorithms::GrabCutManager& manager, cv::Size size) {
    const cv::Mat colours = manager.maskImageToMatrix(platform::Size(size.width, size.height));
    // The position in this table is the label, in the order GC_BGD, GC_FGD, GC_PR_BGD, GC_PR_FGD:
    // a pixel of {0, 0, 255} reads back as 3, probable foreground.
    static const cv::Vec3b kColours[] = {{0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {0, 0, 255}};
    // 255 is no GrabCut label, so a pixel whose colour is missing from the table stays different
    // from the expected labels and counts as an error.
    cv::Mat labels(size, CV_8U, cv::Scalar(255));
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            for (uchar l = 0; l < 4; ++l)
                if (colours.at<cv::Vec3b>(y, x) == kColours[l]) labels.at<uchar>(y, x) = l;
    return labels;
}

// Shapes drawn on white, their edges smoothed: most of the picture is one
// colour, so the background's components are flat.
cv::Mat shapesOnWhite() {
    cv::Mat rgb(300, 400, CV_8UC3, cv::Scalar::all(255));
    cv::circle(rgb, {150, 140}, 60, cv::Scalar(200, 30, 40), cv::FILLED, cv::LINE_AA);
    cv::rectangle(rgb, cv::Rect(220, 90, 90, 120), cv::Scalar(30, 60, 190), cv::FILLED);
    cv::line(rgb, {100, 230}, {320, 250}, cv::Scalar(20, 20, 20), 4, cv::LINE_AA);
    return rgb;
}

// Flat grey bands with sparse steps of one level: nearly every component is
// close to singular.
cv::Mat greyBandsWithSparseNoise() {
    cv::Mat rgb(120, 160, CV_8UC3);
    cv::RNG rng(4242);
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x) {
            const int grey = y < 40 ? 90 : y < 80 ? 140 : 110;
            // About one pixel in fifty moves, half of them up and half down: a band of 140 gets
            // some 139s and 141s. All three channels move together, so the colours stay on the
            // grey line and vary in one direction only.
            const int step = rng.uniform(0, 50) == 0 ? (rng.uniform(0, 2) ? 1 : -1) : 0;
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(uchar(grey + step));
        }
    return rgb;
}

// A clipped sky over a dark ground with a flat sign in front.
cv::Mat clippedSky() {
    cv::Mat rgb(100, 140, CV_8UC3, cv::Scalar::all(0));
    rgb(cv::Rect(0, 0, 140, 45)).setTo(cv::Scalar::all(255));
    // The sign covers rows 30 to 69 and so crosses the edge between white and black at row 45.
    cv::rectangle(rgb, cv::Rect(50, 30, 40, 40), cv::Scalar(250, 210, 0), cv::FILLED);
    return rgb;
}

// Flat shapes on a flat ground, with sparse steps of one level in single
// channels: components whose covariance is small but not singular, which
// only OpenCV's threshold for a singular one treats as flat. Drawn from a
// fixed seed.
cv::Mat flatShapesWithSparseSteps(uint64_t seed) {
    // The pictures depend on the sequence of draws: adding or removing one changes what the seeds
    // 1033, 1063 and 1273 stand for in the case table, while their rectangles stay as they are.
    cv::RNG r(seed);
    // The upper bound is exclusive. The lower bound of 40 keeps the shape ranges below valid: w /
    // 3 is at least 13 and h / 2 at least 20, both above their lower limit of 5.
    const int w = r.uniform(40, 220), h = r.uniform(40, 170);
    const int kind = r.uniform(0, 4);
    const cv::Scalar ground = kind == 0   ? cv::Scalar::all(255)
                              : kind == 1 ? cv::Scalar::all(0)
                              : kind == 2 ? cv::Scalar::all(r.uniform(0, 256))
                                          : cv::Scalar(r.uniform(0, 256), r.uniform(0, 256), r.uniform(0, 256));
    cv::Mat m(h, w, CV_8UC3, ground);
    const int shapes = r.uniform(1, 6);
    for (int i = 0; i < shapes; ++i) {
        const cv::Scalar c(r.uniform(0, 256), r.uniform(0, 256), r.uniform(0, 256));
        const cv::Point p(r.uniform(0, w), r.uniform(0, h));
        const int line = r.uniform(0, 2) ? cv::LINE_AA : cv::LINE_8;
        switch (r.uniform(0, 3)) {
            case 0: cv::circle(m, p, r.uniform(5, w / 3), c, cv::FILLED, line); break;
            case 1: cv::rectangle(m, cv::Rect(p.x, p.y, r.uniform(5, w / 2), r.uniform(5, h / 2)), c, cv::FILLED, line); break;
            default: cv::line(m, p, cv::Point(r.uniform(0, w), r.uniform(0, h)), c, r.uniform(1, 6), line);
        }
    }
    if (r.uniform(0, 2)) {
        const double density = r.uniform(0.0, 0.05);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (r.uniform(0.0, 1.0) < density) {
                    uchar& v = m.at<cv::Vec3b>(y, x)[r.uniform(0, 3)];
                    // Saturation keeps a step at one level or none: 255 + 1 stays 255, where
                    // wrapping round to 0 would put a strong outlier into a flat colour.
                    v = cv::saturate_cast<uchar>(v + (r.uniform(0, 2) ? 1 : -1));
                }
    }
    return m;
}

class GrabCutSolver : public testing::TestWithParam<SolverCase> {};

TEST_P(GrabCutSolver, GivesOpenCvsAnswer) {
    const cv::Mat rgb = GetParam().picture();
    ASSERT_FALSE(rgb.empty()) << "missing picture";
    const cv::Rect rect = GetParam().rect;
    const int iterations = GetParam().iterations;

    cv::Mat expected, expectedBg, expectedFg;
    // The reference run comes first; the generator is set again before each later run, since a run
    // moves it on.
    cv::theRNG() = cv::RNG(kSeed);
    cv::grabCut(rgb, expected, rect, expectedBg, expectedFg, iterations, cv::GC_INIT_WITH_RECT);

    cv::Mat labels, bg, fg;
    cv::theRNG() = cv::RNG(kSeed);
    ASSERT_TRUE(grabCutRect(rgb, rect, iterations, labels, bg, fg));
    // Size and type are asserted first because comparing matrices of different shapes throws
    // instead of counting differences.
    ASSERT_EQ(labels.size(), rgb.size());
    ASSERT_EQ(labels.type(), CV_8U);
    EXPECT_EQ(cv::countNonZero(labels != expected), 0);
    // One row in OpenCV's own layout: five components of 13 numbers, namely a weight, three means
    // and nine covariance entries.
    ASSERT_EQ(bg.size(), cv::Size(65, 1));
    ASSERT_EQ(fg.size(), cv::Size(65, 1));
    // Labels must match exactly, but the models may differ by rounding, so the largest difference
    // of a single entry is bounded.
    EXPECT_LT(cv::norm(bg, expectedBg, cv::NORM_INF), 1e-6);
    EXPECT_LT(cv::norm(fg, expectedFg, cv::NORM_INF), 1e-6);

    // The screen's road: the kept labels are cv::grabCut's, label for label.
    algorithms::GrabCutManager manager;
    const platform::ImageRef image = engine::ImageProcessing::sharedInstance().NSImageFromCVMat(rgb);
    cv::theRNG() = cv::RNG(kSeed);
    ASSERT_TRUE(manager.doGrabCut(image, platform::Rect(rect.x, rect.y, rect.width, rect.height), iterations));
    EXPECT_EQ(cv::countNonZero(labelsOf(manager, rgb.size()) != expected), 0);
}

// In "oneObject" the ellipse spans columns 40 to 120 and rows 32 to 88, inside a rectangle of
// columns 30 to 129 and rows 20 to 99. In "leftOfThePicture" the start moves from -15 to 0 and the
// width stays 60, so columns 0 to 59 are marked, not 0 to 44.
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
        SolverCase{"shapesOnWhite", shapesOnWhite, {70, 60, 270, 210}, 5},
        SolverCase{"greyBandsWithSparseNoise", greyBandsWithSparseNoise, {30, 30, 100, 60}, 5},
        SolverCase{"clippedSky", clippedSky, {40, 20, 60, 60}, 5},
        SolverCase{"nearlySingularComponents", [] { return flatShapesWithSparseSteps(1033); }, {15, 25, 26, 79}, 5},
        SolverCase{"nearlySingularComponentsTwo", [] { return flatShapesWithSparseSteps(1063); }, {54, 45, 120, 151}, 5},
        // Colours that neither model explains at all, tied as OpenCV's
        // infinite weights tie them.
        SolverCase{"unexplainedColours", [] { return flatShapesWithSparseSteps(1273); }, {43, 18, 115, 27}, 5},
        // cv::grabCut keeps the sides of a rectangle that starts outside.
        SolverCase{"leftOfThePicture", flatColours, {-15, 10, 60, 40}, 5},
        SolverCase{"aboveThePicture",
                   [] { return rgbOf(grabcut_scenes::makeScene(120, 90, {{{50, 20}, {26, 16}}}).image); },
                   {10, -20, 80, 60}, 5},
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
    // Each output gets its own copy of the pixels. Plain assignment would share the sentinel's
    // memory, and a write into an output would change both sides of the comparison unseen.
    cv::Mat labels = sentinel.clone(), bg = sentinel.clone(), fg = sentinel.clone();
    EXPECT_FALSE(grabCutRect(GetParam().picture, GetParam().rect, 5, labels, bg, fg));
    EXPECT_EQ(cv::countNonZero(labels != sentinel), 0);
    EXPECT_EQ(cv::countNonZero(bg != sentinel), 0);
    EXPECT_EQ(cv::countNonZero(fg != sentinel), 0);
}

// Both models need samples: "noBackground" leaves no pixel outside the rectangle, while
// "rectangleOutside" and "emptyRectangle" leave none inside it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, GrabCutSolverRefuses,
    testing::Values(RefusedCase{"noPixels", cv::Mat(), {0, 0, 4, 4}},
                    RefusedCase{"fourChannels", cv::Mat(20, 20, CV_8UC4, cv::Scalar::all(9)), {2, 2, 10, 10}},
                    RefusedCase{"rectangleOutside", cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(9)), {30, 30, 5, 5}},
                    RefusedCase{"noBackground", cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(9)), {0, 0, 20, 20}},
                    RefusedCase{"emptyRectangle", cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(9)), {5, 5, 0, 6}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
