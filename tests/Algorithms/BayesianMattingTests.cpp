#include <gtest/gtest.h>

#include "Algorithms/BayesianMatting.h"

using algorithms::BayesianMatting;

namespace {

// Opens the sample gathering and the masks to the tests.
struct Probe : BayesianMatting {
    using BayesianMatting::BayesianMatting;
    using BayesianMatting::collectWeightedSamples;
    using BayesianMatting::unknownMask;
};

const cv::Vec3b kF(200, 180, 160), kB(20, 30, 40);

cv::Vec3b mix(double alpha) {
    cv::Vec3b c;
    for (int k = 0; k < 3; ++k) c[k] = uchar(std::lround(alpha * kF[k] + (1 - alpha) * kB[k]));
    return c;
}

// Flat foreground on the left, flat background on the right, and between
// them an undecided band of known mixes running over the top and bottom rows.
struct Ramp {
    cv::Mat image{12, 20, CV_8UC3, cv::Scalar(kB[0], kB[1], kB[2])};
    cv::Mat trimap{12, 20, CV_8U, cv::Scalar(0)};
    std::vector<double> truth = std::vector<double>(20, 0.0);
    Ramp() {
        for (int x = 0; x < 20; ++x) {
            truth[size_t(x)] = x < 5 ? 1.0 : x < 15 ? (15 - x) / 10.0 : 0.0;
            image.col(x).setTo(cv::Scalar(mix(truth[size_t(x)])[0], mix(truth[size_t(x)])[1], mix(truth[size_t(x)])[2]));
        }
        trimap.colRange(0, 5).setTo(255);
        trimap.colRange(5, 15).setTo(128);
    }
};

}  // namespace

TEST(BayesianMatting, WithoutUndecidedPixelsTheMatteIsTheForeground) {
    Ramp r;
    r.trimap.colRange(5, 15).setTo(0);
    testing::internal::CaptureStdout();
    const cv::Mat matte = BayesianMatting(r.image, r.trimap).solve();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Starting to solve\nStarting iterations\n");
    EXPECT_EQ(cv::norm(matte, r.trimap, cv::NORM_INF), 0.0);
}

// Single-colour clusters (singular covariances) on both sides, and undecided
// pixels on the image's top and bottom rows, which are solved as well.
TEST(BayesianMatting, SolvesMixesOfFlatColoursUpToTheBorder) {
    Ramp r;
    BayesianMatting solver(r.image, r.trimap);
    testing::internal::CaptureStdout();
    const cv::Mat matte = solver.solve();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Solve "), std::string::npos);
    for (int y : {0, 5, 11})
        for (int x = 0; x < 20; ++x) EXPECT_NEAR(matte.at<uchar>(y, x), 255 * r.truth[size_t(x)], 6) << x << "," << y;
    // Nothing left to solve: the same matte, no pass.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cv::norm(solver.solve(), matte, cv::NORM_INF), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Solve "), std::string::npos);
}

TEST(BayesianMatting, EveryOtherTrimapValueIsUndecided) {
    Ramp r;
    r.trimap.at<uchar>(3, 2) = 1;
    r.trimap.at<uchar>(4, 2) = 254;
    const Probe grey(r.image, r.trimap);
    EXPECT_EQ(cv::countNonZero(grey.unknownMask), 10 * 12 + 2);
    cv::Mat trimap3;
    cv::merge(std::vector<cv::Mat>{r.trimap, r.trimap, r.trimap}, trimap3);
    testing::internal::CaptureStdout();
    const cv::Mat a = BayesianMatting(r.image, r.trimap).solve(), b = BayesianMatting(r.image, trimap3).solve();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0);
}

// Far fewer known pixels than samples wanted, and known pixels so far away
// that every weight is 0: gathering ends and the matte is still sound.
TEST(BayesianMatting, FewOrFarKnownPixelsStillGiveASoundMatte) {
    cv::Mat image(5, 300, CV_8UC3, cv::Scalar(kB[0], kB[1], kB[2])), trimap(5, 300, CV_8U, cv::Scalar(128));
    image.colRange(0, 150).setTo(cv::Scalar(kF[0], kF[1], kF[2]));
    trimap.colRange(0, 2).setTo(255);
    trimap.colRange(298, 300).setTo(0);
    testing::internal::CaptureStdout();
    const cv::Mat matte = BayesianMatting(image, trimap).solve();
    testing::internal::GetCapturedStdout();
    EXPECT_GE(matte.at<uchar>(2, 140), 250);
    EXPECT_LE(matte.at<uchar>(2, 160), 5);
}

TEST(BayesianMatting, GathersNearestRingsFirstAndStopsAtTheImage) {
    cv::Mat image(41, 41, CV_8UC3, cv::Scalar::all(90)), trimap(41, 41, CV_8U, cv::Scalar(255));
    trimap.at<uchar>(20, 20) = 128;
    const Probe full(image, trimap);
    std::vector<BayesianMatting::WeightedSample> fg, bg;
    full.collectWeightedSamples(20, 20, fg, bg);
    ASSERT_EQ(fg.size(), 500u);
    EXPECT_TRUE(bg.empty());
    // Rings 1..10 (440 pixels), then ring 11's top row, bottom row and the
    // first 14 pixels of its left column.
    EXPECT_EQ(fg[499].x, 9);
    EXPECT_EQ(fg[499].y, 23);
    EXPECT_NEAR(fg[499].weight, std::exp(-130.0 / 128.0), 1e-6);
    // A corner with only a few known pixels in the image.
    cv::Mat few(6, 7, CV_8U, cv::Scalar(128));
    few(cv::Rect(4, 3, 3, 3)).setTo(255);
    few.at<uchar>(5, 0) = 0;
    const Probe corner(cv::Mat(6, 7, CV_8UC3, cv::Scalar::all(9)), few);
    corner.collectWeightedSamples(0, 0, fg, bg);
    EXPECT_EQ(fg.size(), 9u);
    EXPECT_EQ(bg.size(), 1u);
}

TEST(BayesianMatting, RefusesMismatchedInputs) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(BayesianMatting(cv::Mat(4, 4, CV_8UC3), cv::Mat(4, 5, CV_8U)).solve().empty());
    EXPECT_TRUE(BayesianMatting(cv::Mat(4, 4, CV_8UC4), cv::Mat(4, 4, CV_8U)).solve().empty());
    EXPECT_TRUE(BayesianMatting(cv::Mat(), cv::Mat()).solve().empty());
    testing::internal::GetCapturedStdout();
}
