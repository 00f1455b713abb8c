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
    cv::Mat fg, alpha, confidence;
    globalSamplingMatting(s.image, s.trimap, fg, alpha, confidence);
    const cv::Mat band = s.trimap == 128;
    EXPECT_EQ(cv::countNonZero(band), 40);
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

// Only 128 is undecided: a pixel of another value is skipped (black, alpha
// 0, confidence 0) and makes no known neighbour a sample.
TEST(GlobalSamplingMatting, OtherValuesAreSkipped) {
    Strip s;
    s.trimap.colRange(4, 8).setTo(77);
    s.trimap.at<uchar>(5, 5) = 128;
    cv::Mat fg, alpha, confidence;
    globalSamplingMatting(s.image, s.trimap, fg, alpha, confidence);
    EXPECT_EQ(alpha.at<uchar>(2, 5), 0);
    EXPECT_EQ(confidence.at<uchar>(2, 5), 0);
    EXPECT_EQ(fg.at<cv::Vec3b>(2, 5), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(confidence.at<uchar>(2, 1), 255);
    // The lone 128 has no known neighbour, so there is no sample to pair.
    EXPECT_TRUE(collectBoundaryPixels(s.trimap, 255).empty());
    EXPECT_EQ(confidence.at<uchar>(5, 5), 0);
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
    t.setTo(200, t == 128);  // neighbours of any other value do not count
    EXPECT_TRUE(collectBoundaryPixels(t, 255).empty());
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

// Only 128 is undecided during the passes; 254 and 1 become known after the
// first pass and any other value is undecided only after the erosion. The
// probe sits in the top-left corner, next to a known pixel of its colour.
TEST(GlobalSamplingMatting, ExpansionTakesOnly128AsUndecided) {
    struct Case {
        uchar probe;
        int passes;
        uchar expected;
    };
    for (const Case c : {Case{128, 1, 255}, Case{254, 1, 255}, Case{1, 1, 0}, Case{200, 1, 128}, Case{254, 0, 128},
                         Case{1, 0, 128}}) {
        cv::Mat image(4, 4, CV_8UC3, cv::Scalar::all(60)), trimap(4, 4, CV_8U, cv::Scalar(128));
        trimap.at<uchar>(0, 0) = c.probe;
        trimap.at<uchar>(0, 1) = 255;
        expandKnownRegions(image, trimap, c.passes);
        EXPECT_EQ(trimap.at<uchar>(0, 0), c.expected) << int(c.probe) << " with " << c.passes << " passes";
    }
}

TEST(GlobalSamplingMatting, ExpansionErodesKnownRegionsFromAboveAndLeft) {
    cv::Mat image(7, 7, CV_8UC3, cv::Scalar::all(0)), trimap(7, 7, CV_8U, cv::Scalar(128));
    trimap(cv::Rect(2, 2, 4, 4)).setTo(255);
    image(cv::Rect(2, 2, 4, 4)).setTo(cv::Scalar::all(200));
    trimap.at<uchar>(6, 0) = 3;  // neither known nor undecided: 128 after the erosion
    expandKnownRegions(image, trimap, 3);
    EXPECT_EQ(trimap.at<uchar>(2, 2), 128);
    EXPECT_EQ(trimap.at<uchar>(2, 5), 128);
    EXPECT_EQ(trimap.at<uchar>(5, 2), 128);
    EXPECT_EQ(trimap.at<uchar>(3, 3), 255);
    EXPECT_EQ(trimap.at<uchar>(5, 5), 255);
    EXPECT_EQ(trimap.at<uchar>(6, 0), 128);
}

// One foreground and one background sample: every undecided pixel takes the
// pair, so alpha and confidence follow from the colours alone. The cost of
// a pair is 1 + 1 (each sample is the nearest of its kind) plus the colour
// fit; confidence = trunc(exp(-cost / 6) * 255).
TEST(GlobalSamplingMatting, ConfidenceCountsBothDistancesAndTheColourFit) {
    cv::Mat image(3, 5, CV_8UC3, cv::Scalar::all(0)), trimap(3, 5, CV_8U, cv::Scalar(128));
    trimap.at<uchar>(1, 1) = 255;
    trimap.at<uchar>(1, 3) = 0;
    image.at<cv::Vec3b>(1, 1) = cv::Vec3b(200, 200, 200);
    struct Probe {
        cv::Point at;
        cv::Vec3b colour;
        uchar alpha, confidence;
    };
    const Probe probes[] = {
        {{2, 1}, {100, 100, 100}, 127, 182},  // the midpoint: alpha 0.5, cost 2
        {{0, 0}, {50, 50, 50}, 63, 182},      // alpha 0.25, cost 2
        {{4, 2}, {100, 100, 106}, 130, 80},   // alpha 0.51, fit sqrt(24): cost 6.899
    };
    for (const Probe& p : probes) image.at<cv::Vec3b>(p.at) = p.colour;
    cv::Mat fg, alpha, confidence;
    globalSamplingMatting(image, trimap, fg, alpha, confidence);
    for (const Probe& p : probes) {
        EXPECT_EQ(alpha.at<uchar>(p.at), p.alpha) << p.at;
        EXPECT_EQ(confidence.at<uchar>(p.at), p.confidence) << p.at;
        EXPECT_EQ(fg.at<cv::Vec3b>(p.at), cv::Vec3b(200, 200, 200)) << p.at;
    }
}

// A lone undecided pixel, exactly halfway between the brightest foreground
// colour (above it) and the brightest background colour (below it). All
// other known colours are darker, so the pair sits at the bright end of
// both sample lists; the random search climbs there from its random start
// over the passes, and the pair's cost is 2 (confidence 182).
TEST(GlobalSamplingMatting, SearchFindsTheBestPairOfALonePixel) {
    cv::Mat image(5, 7, CV_8UC3), trimap(5, 7, CV_8U, cv::Scalar(255));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uchar level = uchar(20 + 30 * ((3 * x + 5 * y) % 7));  // 20..200
            image.at<cv::Vec3b>(y, x) = y < 2 ? cv::Vec3b(level, 120, 0) : cv::Vec3b(0, 120, level);
            if (y >= 2) trimap.at<uchar>(y, x) = 0;
        }
    image.at<cv::Vec3b>(1, 3) = cv::Vec3b(230, 120, 0);
    image.at<cv::Vec3b>(3, 3) = cv::Vec3b(0, 120, 230);
    image.at<cv::Vec3b>(2, 3) = cv::Vec3b(115, 120, 115);
    trimap.at<uchar>(2, 3) = 128;
    cv::Mat fg, alpha, confidence;
    globalSamplingMatting(image, trimap, fg, alpha, confidence);
    EXPECT_EQ(alpha.at<uchar>(2, 3), 127);
    EXPECT_EQ(confidence.at<uchar>(2, 3), 182);
    EXPECT_EQ(fg.at<cv::Vec3b>(2, 3), cv::Vec3b(230, 120, 0));
}

TEST(GlobalSamplingMatting, BeatsHalfAlphaOnASyntheticCase) {
    using namespace testing_support;
    const MattingCase c = makeMattingCase(MattingShape::SoftDisc, MattingBackground::Noisy, 8);
    cv::Mat fg, alpha;
    globalSamplingMatting(c.image, c.trimap, fg, alpha);
    EXPECT_LT(mattingError(alpha, c.alpha, c.trimap).sad, 0.5 * mattingError(halfAlphaMatte(c.trimap), c.alpha, c.trimap).sad);
}
