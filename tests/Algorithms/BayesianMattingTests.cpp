#include <gtest/gtest.h>

#include "Algorithms/BayesianMatting.h"

using algorithms::BayesianMatting;

namespace {

// Opens the sample gathering and the masks to the tests.
struct Probe : BayesianMatting {
    using BayesianMatting::BayesianMatting;
    using BayesianMatting::ClusterMats;
    using BayesianMatting::backgroundImage;
    using BayesianMatting::clusterSamples;
    using BayesianMatting::collectWeightedSamples;
    using BayesianMatting::estimateAlpha;
    using BayesianMatting::foregroundImage;
    using BayesianMatting::sourceImage;
    using BayesianMatting::unknownMask;
};

// The clusters of pixel (x, y), every sample weighing 1.
struct Clusters {
    Probe::ClusterMats meanF, inverseF, meanB, inverseB;
};
Clusters clustersOf(const cv::Mat& image, const cv::Mat& trimap, int x, int y) {
    Probe p(image, trimap);
    p.setParameters(500, 1e4, 5.0);
    Clusters c;
    for (int k = 0; k < 3; ++k) {
        c.meanF[k].create(3, 1, CV_32F);
        c.meanB[k].create(3, 1, CV_32F);
        c.inverseF[k].create(3, 3, CV_32F);
        c.inverseB[k].create(3, 3, CV_32F);
    }
    p.clusterSamples(x, y, c.meanF, c.inverseF, c.meanB, c.inverseB);
    return c;
}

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

// alpha = (C - B).(F - B) / |F - B|^2, clamped to 0..1; F = B explains
// any colour, with alpha 1.
TEST(BayesianMatting, AlphaOfAColourBetweenItsForegroundAndBackground) {
    struct Case {
        cv::Vec3b C, F, B;
        float alpha;
    };
    const Case cases[] = {
        {{110, 105, 100}, {200, 180, 160}, {20, 30, 40}, 0.5f},
        {{200, 180, 160}, {200, 180, 160}, {20, 30, 40}, 1.0f},
        {{20, 30, 40}, {200, 180, 160}, {20, 30, 40}, 0.0f},
        {{255, 255, 255}, {200, 180, 160}, {20, 30, 40}, 1.0f},
        {{0, 0, 0}, {200, 180, 160}, {20, 30, 40}, 0.0f},
        {{90, 90, 90}, {77, 77, 77}, {77, 77, 77}, 1.0f},
    };
    for (const Case& c : cases) {
        Probe p(cv::Mat(1, 1, CV_8UC3, cv::Scalar(c.C[0], c.C[1], c.C[2])), cv::Mat(1, 1, CV_8U, cv::Scalar(128)));
        p.foregroundImage.at<cv::Vec3b>(0, 0) = c.F;
        p.backgroundImage.at<cv::Vec3b>(0, 0) = c.B;
        EXPECT_FLOAT_EQ(p.estimateAlpha(0, 0), c.alpha) << c.C << " between " << c.F << " and " << c.B;
    }
}

// Foreground red above green, background blue above black; the undecided
// column is 0.4 red + 0.6 blue in every row. Of the nine cluster pairs only
// red with blue explains it, and the refinement settles on alpha 0.4 (102)
// also in rows whose nearest known pixels are green and black.
TEST(BayesianMatting, ChoosesTheClusterPairThatExplainsThePixel) {
    cv::Mat image(7, 7, CV_8UC3), trimap(7, 7, CV_8U, cv::Scalar(0));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool upper = y < 3;
            cv::Vec3b& c = image.at<cv::Vec3b>(y, x);
            if (x < 3) {
                trimap.at<uchar>(y, x) = 255;
                c = upper ? cv::Vec3b(200, 0, 0) : cv::Vec3b(0, 200, 0);
            } else if (x > 3) {
                c = upper ? cv::Vec3b(0, 0, 200) : cv::Vec3b(0, 0, 0);
            } else {
                trimap.at<uchar>(y, x) = 128;
                c = cv::Vec3b(80, 0, 120);
            }
        }
    testing::internal::CaptureStdout();
    const cv::Mat matte = BayesianMatting(image, trimap).solve();
    testing::internal::GetCapturedStdout();
    for (int y = 0; y < 7; ++y) EXPECT_EQ(matte.at<uchar>(y, 3), 102) << "row " << y;
}

// Three foreground colour groups, each six samples at +-5 levels along one
// channel from its centre (a covariance of 25/3 on the diagonal), split
// apart by the two principal splits; the background is one colour. Only
// the singular background covariance is regularised (by one level squared).
TEST(BayesianMatting, OnlySingularCovariancesAreRegularised) {
    cv::Mat image(5, 5, CV_8UC3, cv::Scalar::all(90)), trimap(5, 5, CV_8U, cv::Scalar(0));
    const cv::Vec3b centres[] = {{40, 40, 40}, {90, 40, 40}, {220, 40, 40}};
    int n = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            if (x == 2 && y == 2) {
                trimap.at<uchar>(y, x) = 128;
            } else if (n < 18) {
                cv::Vec3b c = centres[n / 6];
                const int channel = (n % 6) / 2;
                c[channel] = uchar(c[channel] + (n % 2 ? 5 : -5));
                image.at<cv::Vec3b>(y, x) = c;
                trimap.at<uchar>(y, x) = 255;
                ++n;
            }
        }
    Clusters c = clustersOf(image, trimap, 2, 2);
    Probe::ClusterMats &meanF = c.meanF, &inverseF = c.inverseF, &inverseB = c.inverseB;
    bool found[3] = {false, false, false};
    for (int k = 0; k < 3; ++k) {
        for (int g = 0; g < 3; ++g)
            if (std::abs(meanF[k].at<float>(0) - centres[g][0]) < 0.01f) found[g] = true;
        EXPECT_LT(cv::norm(inverseF[k], cv::Mat(cv::Matx33f::eye() * 0.12f), cv::NORM_INF), 1e-4) << k;
        EXPECT_LT(cv::norm(inverseB[k], cv::Mat(cv::Matx33f::eye()), cv::NORM_INF), 1e-3) << k;
    }
    EXPECT_TRUE(found[0] && found[1] && found[2]);
}

TEST(BayesianMatting, RefusesMismatchedInputs) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(BayesianMatting(cv::Mat(4, 4, CV_8UC3), cv::Mat(4, 5, CV_8U)).solve().empty());
    EXPECT_TRUE(BayesianMatting(cv::Mat(4, 4, CV_8UC4), cv::Mat(4, 4, CV_8U)).solve().empty());
    EXPECT_TRUE(BayesianMatting(cv::Mat(), cv::Mat()).solve().empty());
    testing::internal::GetCapturedStdout();
}

// Eight samples at corners of a colour cube: along the split directions
// several project exactly onto their cluster's mean, which only a double
// projection keeps as a tie (lower part); in float they round either way.
TEST(BayesianMatting, SplitsByProjectionsInDouble) {
    cv::Mat image(3, 3, CV_8UC3), trimap(3, 3, CV_8U, cv::Scalar(255));
    const cv::Vec3b colours[3][3] = {{{20, 60, 60}, {60, 20, 20}, {20, 20, 60}},
                                     {{20, 60, 60}, {60, 60, 60}, {60, 20, 60}},
                                     {{60, 20, 60}, {20, 60, 20}, {60, 60, 60}}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) image.at<cv::Vec3b>(y, x) = colours[y][x];
    trimap.at<uchar>(1, 1) = 128;
    const Clusters c = clustersOf(image, trimap, 1, 1);
    const Probe::ClusterMats& meanF = c.meanF;
    const cv::Matx31f expected[3] = {{60, 20, 140.f / 3}, {30, 50, 60}, {20, 60, 20}};
    for (int k = 0; k < 3; ++k) EXPECT_LT(cv::norm(meanF[k], cv::Mat(expected[k]), cv::NORM_INF), 1e-4) << k;
}
