// The colour clusters GrabCut seeds its models from are cv::kmeans's own,
// label for label, and leave the thread's generator where it leaves it.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

#include "Algorithms/GrabCut/ColourClusters.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

namespace {

using testing_support::PrintTo;

// The pixels of a photograph (of about `pixels` pixels) as N × 3 floats.
cv::Mat photoSamples(const std::string& name, int pixels) {
    const cv::Mat bgr = cv::imread(testing_support::examplePhotoPath(name), cv::IMREAD_COLOR);
    if (bgr.empty()) return {};
    const double f = std::sqrt(double(pixels) / bgr.total());
    cv::Mat small, floats;
    cv::resize(bgr, small, cv::Size(), f, f, cv::INTER_AREA);
    small.reshape(1, int(small.total())).convertTo(floats, CV_32F);
    return floats;
}

// Few distinct colours, many times over: ties between centres and samples.
cv::Mat fewColours() {
    cv::Mat m(3000, 3, CV_32F);
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < 3; ++j) m.at<float>(i, j) = float((i * 7 + j * 3) % 4 * 60);
    return m;
}

// Colours that are not whole numbers: distances no longer add exactly.
cv::Mat quarterLevels() {
    cv::Mat m = photoSamples("fruits.jpg", 20000);
    if (!m.empty()) m = m * 0.5 + 0.25;
    return m;
}

struct Case {
    const char* name;
    cv::Mat (*samples)();
    int k, rounds;
    uint64_t seed;
};

class ColourClusters : public testing::TestWithParam<Case> {};

TEST_P(ColourClusters, AreOpenCvsOwn) {
    const Case& c = GetParam();
    const cv::Mat samples = c.samples();
    ASSERT_FALSE(samples.empty()) << "missing picture";
    cv::Mat expected, ours;
    cv::theRNG() = cv::RNG(c.seed);
    cv::kmeans(samples, c.k, expected, cv::TermCriteria(cv::TermCriteria::MAX_ITER, c.rounds, 0.0), 0,
               cv::KMEANS_PP_CENTERS);
    const uint64_t after = cv::theRNG().state;
    cv::RNG rng(c.seed);
    algorithms::grabcut::colourClusters(samples, c.k, c.rounds, ours, rng);
    EXPECT_EQ(rng.state, after);
    // The draws are a fixed count.
    cv::RNG counted(c.seed);
    for (int i = 0; i < algorithms::grabcut::colourClusterDraws(c.k); ++i) counted.next();
    EXPECT_EQ(counted.state, after);
    ASSERT_EQ(ours.size(), expected.size());
    ASSERT_EQ(ours.type(), CV_32S);
    EXPECT_EQ(cv::countNonZero(ours != expected), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ColourClusters,
    testing::Values(Case{"flowerPot", [] { return photoSamples("aloeL.jpg", 60000); }, 5, 10, 0x5eed},
                    Case{"baboon", [] { return photoSamples("baboon.jpg", 40000); }, 5, 10, 7},
                    Case{"fruitsThreeRounds", [] { return photoSamples("fruits.jpg", 30000); }, 5, 3, 99},
                    Case{"fewColoursAndTies", fewColours, 5, 10, 1},
                    Case{"quarterLevels", quarterLevels, 5, 10, 11},
                    Case{"asManySamplesAsClusters", [] { return cv::Mat(fewColours().rowRange(0, 5)); }, 5, 10, 3},
                    Case{"fewerSamplesThanClusters", [] { return cv::Mat(fewColours().rowRange(0, 3)); }, 3, 10, 4}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
