#include <gtest/gtest.h>

#include <thread>

#include "Algorithms/GlobalSamplingMatting.h"
#include "tests/Algorithms/SyntheticMattingSet.h"

using namespace algorithms;

namespace {

// A 12 × 10 picture: left third foreground (bright), right third background
// (dark), a band of 128 between.
struct Strip {
    cv::Mat image{10, 12, CV_8UC3, cv::Scalar(20, 30, 40)};
    cv::Mat trimap{10, 12, CV_8U, cv::Scalar(0)};
    Strip() {
        image.colRange(0, 6).setTo(cv::Scalar(220, 200, 180));
        trimap.colRange(0, 4).setTo(255);
        trimap.colRange(4, 8).setTo(128);
    }
};

}  // namespace

TEST(GlobalSamplingMatting, KnownPixelsCopyTheTrimap) {
    Strip s;
    s.trimap.colRange(4, 8).setTo(255);
    cv::Mat fg, alpha, confidence;
    globalSamplingMatting(s.image, s.trimap, fg, alpha, confidence);
    EXPECT_EQ(cv::norm(alpha, s.trimap, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::countNonZero(confidence != 255), 0);
    EXPECT_EQ(fg.at<cv::Vec3b>(0, 5), s.image.at<cv::Vec3b>(0, 5));
    EXPECT_EQ(fg.at<cv::Vec3b>(0, 10), cv::Vec3b(0, 0, 0));
}

TEST(GlobalSamplingMatting, SolvesTheBandAndRepeatsItself) {
    Strip s;
    cv::Mat fg, alpha, confidence;
    globalSamplingMatting(s.image, s.trimap, fg, alpha, confidence);
    // Columns 4 and 5 carry the foreground colour, 6 and 7 the background's.
    for (int y = 0; y < 10; ++y) {
        EXPECT_GE(alpha.at<uchar>(y, 5), 250) << y;
        EXPECT_LE(alpha.at<uchar>(y, 6), 5) << y;
        EXPECT_GT(confidence.at<uchar>(y, 5), 0) << y;
    }
    // Same inputs, same matte, also from two threads at once.
    cv::Mat again[2], fgAgain[2];
    std::thread t([&] { globalSamplingMatting(s.image, s.trimap, fgAgain[0], again[0]); });
    globalSamplingMatting(s.image, s.trimap, fgAgain[1], again[1]);
    t.join();
    for (const cv::Mat& a : again) EXPECT_EQ(cv::norm(a, alpha, cv::NORM_INF), 0.0);
}

// Without any background sample the undecided pixels still get a matte (the
// foreground), flagged with confidence 0; no index is drawn from an empty list.
TEST(GlobalSamplingMatting, MissingSampleKindStillFillsEveryPixel) {
    Strip s;
    s.trimap.colRange(8, 12).setTo(255);
    s.trimap.at<uchar>(3, 5) = 77;  // any value besides 0 and 255 is undecided
    cv::Mat fg, alpha, confidence;
    globalSamplingMatting(s.image, s.trimap, fg, alpha, confidence);
    const cv::Mat band = s.trimap != 255;
    EXPECT_EQ(cv::countNonZero((alpha != 255) & band), 0);
    EXPECT_EQ(cv::countNonZero((confidence != 0) & band), 0);
    s.trimap.setTo(128);
    globalSamplingMatting(s.image, s.trimap, fg, alpha, confidence);
    EXPECT_EQ(cv::countNonZero(alpha), 0);
}

TEST(GlobalSamplingMatting, RefusesMismatchedInputs) {
    Strip s;
    cv::Mat fg(2, 2, CV_8UC3), alpha(2, 2, CV_8U);
    globalSamplingMatting(s.image, s.trimap.colRange(0, 11), fg, alpha);
    EXPECT_TRUE(fg.empty() && alpha.empty());
    globalSamplingMatting(cv::Mat(), cv::Mat(), fg, alpha);
    EXPECT_TRUE(fg.empty() && alpha.empty());
    cv::Mat trimap = s.trimap.clone();
    expandKnownRegions(s.image.rowRange(0, 9), trimap, 3);
    EXPECT_EQ(cv::norm(trimap, s.trimap, cv::NORM_INF), 0.0);
}

TEST(GlobalSamplingMatting, BoundaryPixelsSkipTheOutermostFrame) {
    cv::Mat t(5, 5, CV_8U, cv::Scalar(128));
    t.at<uchar>(0, 2) = 255;  // top row: never a sample
    t.at<uchar>(2, 1) = 255;
    t.at<uchar>(1, 3) = 255;
    t.at<uchar>(3, 3) = 0;
    const std::vector<cv::Point> fg = collectBoundaryPixels(t, 255);
    ASSERT_EQ(fg.size(), 2u);
    EXPECT_EQ(fg[0], cv::Point(1, 2));  // x outer, y inner
    EXPECT_EQ(fg[1], cv::Point(3, 1));
    EXPECT_EQ(collectBoundaryPixels(t, 0), std::vector<cv::Point>{cv::Point(3, 3)});
    EXPECT_TRUE(collectBoundaryPixels(cv::Mat(2, 9, CV_8U, cv::Scalar(255)), 255).empty());
}

TEST(GlobalSamplingMatting, PairMeasures) {
    EXPECT_NEAR(distanceToNearest({}, {0, 0}), 46340.95f, 0.01f);
    EXPECT_FLOAT_EQ(distanceToNearest({{9, 9}, {3, 4}}, {0, 0}), 5.0f);
    const cv::Vec3b F(200, 100, 50), B(20, 10, 5);
    EXPECT_EQ(alphaForPair(F, F, F), 0.0f);
    EXPECT_NEAR(alphaForPair(F, B, F), 1.0f, 1e-6f);
    EXPECT_LT(alphaForPair(cv::Vec3b(21, 10, 5), B, cv::Vec3b(21, 10, 5)), 1.0f);
    EXPECT_EQ(alphaForPair(F, B, cv::Vec3b(255, 255, 255)), 1.0f);
    EXPECT_EQ(alphaForPair(F, B, cv::Vec3b(0, 0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(colorFitError(F, B, cv::Vec3b(110, 55, 27), 0.5f), std::sqrt(0.25f));
}

// Three passes: reach 1, 2, 3 with tolerance 3, 2, 1. The probe sits in the
// top-left corner, where the closing erosion cannot take it.
TEST(GlobalSamplingMatting, ExpansionGrowsReachAndShrinksTolerance) {
    struct Case {
        int steps;       // columns between the probe and the known block
        int difference;  // per channel
        uchar expected;
    };
    for (const Case c : {Case{1, 1, 255}, Case{2, 1, 255}, Case{3, 1, 128}, Case{1, 2, 128}}) {
        cv::Mat image(6, 6, CV_8UC3, cv::Scalar::all(0)), trimap(6, 6, CV_8U, cv::Scalar(128));
        image.colRange(c.steps, 6).setTo(cv::Scalar::all(100));
        trimap.colRange(c.steps, 6).setTo(255);
        image.at<cv::Vec3b>(0, 0) = cv::Vec3b::all(uchar(100 + c.difference));
        expandKnownRegions(image, trimap, 3);
        EXPECT_EQ(trimap.at<uchar>(0, 0), c.expected) << c.steps << " steps, difference " << c.difference;
    }
}

TEST(GlobalSamplingMatting, ExpansionErodesKnownRegionsFromAboveAndLeft) {
    cv::Mat image(7, 7, CV_8UC3, cv::Scalar::all(0)), trimap(7, 7, CV_8U, cv::Scalar(128));
    trimap(cv::Rect(2, 2, 4, 4)).setTo(255);
    image(cv::Rect(2, 2, 4, 4)).setTo(cv::Scalar::all(200));
    trimap.at<uchar>(6, 0) = 3;  // an odd undecided value is not a pass marker
    expandKnownRegions(image, trimap, 3);
    EXPECT_EQ(trimap.at<uchar>(2, 2), 128);
    EXPECT_EQ(trimap.at<uchar>(2, 5), 128);
    EXPECT_EQ(trimap.at<uchar>(5, 2), 128);
    EXPECT_EQ(trimap.at<uchar>(3, 3), 255);
    EXPECT_EQ(trimap.at<uchar>(5, 5), 255);
    EXPECT_EQ(trimap.at<uchar>(6, 0), 128);
}

TEST(GlobalSamplingMatting, BeatsHalfAlphaOnASyntheticCase) {
    using namespace testing_support;
    const MattingCase c = makeMattingCase(MattingShape::SoftDisc, MattingBackground::Noisy, 8);
    cv::Mat fg, alpha;
    globalSamplingMatting(c.image, c.trimap, fg, alpha);
    EXPECT_LT(mattingError(alpha, c.alpha, c.trimap).sad, 0.5 * mattingError(halfAlphaMatte(c.trimap), c.alpha, c.trimap).sad);
}
