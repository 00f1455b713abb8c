// The mean-shift filter shared across the cores gives OpenCV's own picture,
// byte for byte.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

#include "engine/MeanShiftFilter.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

namespace {

using testing_support::PrintTo;

// The height follows from the width by integer division, so it is rounded down. A photo that
// cannot be read gives an empty picture, which the test reports as missing.
cv::Mat photo(const std::string& name, int width) {
    const cv::Mat bgr = cv::imread(testing_support::examplePhotoPath(name), cv::IMREAD_COLOR);
    if (bgr.empty()) return {};
    cv::Mat small;
    cv::resize(bgr, small, cv::Size(width, bgr.rows * width / bgr.cols), 0, 0, cv::INTER_AREA);
    return small;
}

// Flat patches with noise: few pixels near an edge at the finer level.
cv::Mat patches() {
    cv::Mat m(150, 211, CV_8UC3, cv::Scalar(40, 90, 200)), noise(m.size(), CV_8UC3);
    cv::rectangle(m, cv::Rect(30, 20, 90, 70), cv::Scalar(200, 180, 20), cv::FILLED);
    cv::circle(m, cv::Point(150, 100), 40, cv::Scalar(10, 220, 120), cv::FILLED);
    // The fixed seed repeats the same noise on each run. The upper bound is left out, so it adds 0
    // to 24, and the brightest channel, 220, stays below 255.
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 25);
    return m + noise;
}

// The picture is a function pointer, so it is made when its test runs and not when the list is
// built. The lambdas in the list therefore cannot capture anything.
struct Case {
    const char* name;
    cv::Mat (*picture)();
    double spatial, colour;
    int maxLevel;
    cv::TermCriteria termination;
};

// Stops after 5 steps or once a step moves by no more than 1, whichever comes first.
const cv::TermCriteria kCartoon(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 5, 1);

class MeanShift : public testing::TestWithParam<Case> {};

TEST_P(MeanShift, GivesOpenCvsPicture) {
    const Case& c = GetParam();
    const cv::Mat src = c.picture();
    ASSERT_FALSE(src.empty()) << "missing picture";
    cv::Mat expected, ours;
    // The expected picture is computed here by the OpenCV in use, not read from a stored file.
    cv::pyrMeanShiftFiltering(src, expected, c.spatial, c.colour, c.maxLevel, c.termination);
    engine::pyrMeanShiftFilteringInParallel(src, ours, c.spatial, c.colour, c.maxLevel, c.termination);
    ASSERT_EQ(ours.size(), expected.size());
    ASSERT_EQ(ours.type(), expected.type());
    // NORM_INF is the largest difference in any channel, so 0 means that all bytes are equal.
    EXPECT_EQ(cv::norm(ours, expected, cv::NORM_INF), 0);
}

// The cases vary levels, radii and stopping rule. In the last one a radius of 130 makes a window
// of 2 × 130 + 1 = 261, wider than 256.
INSTANTIATE_TEST_SUITE_P(
    Pictures, MeanShift,
    testing::Values(
        Case{"baboonAsTheCartoonFiltersIt", [] { return photo("baboon.jpg", 210); }, 20, 30, 1, kCartoon},
        Case{"flowerPotAsTheCartoonFiltersIt", [] { return photo("aloeL.jpg", 231); }, 20, 30, 1, kCartoon},
        Case{"patchesAsTheCartoonFiltersIt", patches, 20, 30, 1, kCartoon},
        Case{"fruitsOneLevelNoEpsilon", [] { return photo("fruits.jpg", 240); }, 12, 25, 0,
             cv::TermCriteria(cv::TermCriteria::COUNT, 3, 0)},
        Case{"fruitsTwoLevelsHalfRadius", [] { return photo("fruits.jpg", 257); }, 15, 40, 2,
             cv::TermCriteria(cv::TermCriteria::EPS, 0, 2.5)},
        Case{"patchesSmallColourRadius", patches, 7.5, 3, 1, kCartoon},
        Case{"stripWithAWindowWiderThan256", [] { return cv::Mat(photo("fruits.jpg", 320)(cv::Rect(0, 100, 320, 10))); },
             130, 30, 0, kCartoon}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Inputs OpenCV refuses are refused alike.
TEST(MeanShiftRefuses, WhatOpenCvRefuses) {
    cv::Mat out;
    // One channel instead of three, then too many levels.
    EXPECT_THROW(engine::pyrMeanShiftFilteringInParallel(cv::Mat(10, 10, CV_8UC1, cv::Scalar(5)), out, 5, 5, 1, kCartoon),
                 cv::Exception);
    EXPECT_THROW(engine::pyrMeanShiftFilteringInParallel(patches(), out, 5, 5, 9, kCartoon), cv::Exception);
    // An empty source is no error: the call returns and leaves the output as it was.
    cv::Mat untouched(2, 2, CV_8UC3, cv::Scalar::all(7));
    engine::pyrMeanShiftFilteringInParallel(cv::Mat(), untouched, 5, 5, 1, kCartoon);
    EXPECT_EQ(untouched.at<cv::Vec3b>(0, 0), cv::Vec3b(7, 7, 7));
}

}  // namespace
