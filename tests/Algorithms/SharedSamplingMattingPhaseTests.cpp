// Exact fixtures for the gathering, refinement and smoothing phases of
// shared-sampling matting: a handful of pixels each, with the expected
// values worked out by hand in the comments.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "Algorithms/SharedSamplingMatting.h"
#include "tests/Algorithms/SharedSamplingMattingProbe.h"
#include "tests/support/CaseNames.h"

using algorithms::SharedSamplingMatting;
using Probe = algorithms::SharedSamplingMattingProbe;
using Position = SharedSamplingMatting::PixelPosition;
using Color = SharedSamplingMatting::Color;

namespace {

using testing_support::PrintTo;
using Cells = std::vector<std::pair<int, int>>;  // (row, column), printable

Cells cells(const std::vector<Position>& list) {
    Cells out;
    for (Position p : list) out.emplace_back(p.row, p.column);
    return out;
}

// A matting object over a grey-0 image with the given pixel colours and a
// trimap of 128 with the given labels; the labels are taken as read.
struct Scene {
    cv::Mat image, trimap;
    SharedSamplingMatting m;

    explicit Scene(cv::Size size) : image(size, CV_8UC3, cv::Scalar::all(0)), trimap(size, CV_8U, cv::Scalar(128)) {}
    Scene& colour(int row, int column, cv::Vec3b c) {
        image.at<cv::Vec3b>(row, column) = c;
        return *this;
    }
    Scene& label(int row, int column, int v) {
        trimap.at<uchar>(row, column) = uchar(v);
        return *this;
    }
    SharedSamplingMatting& ready() {
        EXPECT_TRUE(m.setImages(image, trimap));
        Probe::takeLabelsAsRead(m);
        return m;
    }
};

size_t indexOf(const SharedSamplingMatting& m, Position p) {
    const auto& list = Probe::unknownPixels(m);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].row == p.row && list[i].column == p.column) return i;
    ADD_FAILURE() << "not an unknown pixel";
    return 0;
}

// ---- Candidates along the rays

struct CandidateCase {
    const char* name;
    cv::Size size;
    std::vector<std::pair<Position, int>> labels;  // the rest is 128
    Position pixel;
    Cells foreground, background;
};

class Candidates : public testing::TestWithParam<CandidateCase> {};

TEST_P(Candidates, AreTheFirstLabelsOfEachRay) {
    const CandidateCase& k = GetParam();
    Scene scene(k.size);
    for (const auto& [p, v] : k.labels) scene.label(p.row, p.column, v);
    SharedSamplingMatting& m = scene.ready();
    std::vector<std::vector<Position>> foreground, background;
    Probe::candidates(m, foreground, background);
    const size_t i = indexOf(m, k.pixel);
    EXPECT_EQ(cells(foreground[i]), k.foreground);
    EXPECT_EQ(cells(background[i]), k.background);
}

// Rays of pixel (r, c) start at ((r + c) × 17) mod 90 degrees and turn by
// 90; rows follow the sine, columns the cosine, and a position is the
// integer part of (coordinate + 0.5), so −0.9 still gives row 0.
INSTANTIATE_TEST_SUITE_P(
    SharedSamplingMatting, Candidates,
    testing::Values(
        // (0, 0): the 0° ray runs along the row; the others leave the row
        // at once. 50 and 200 are neither side, 49 and 201 are.
        CandidateCase{"LabelsUpTo49AreBackgroundFrom201Foreground",
                      {7, 1},
                      {{{0, 1}, 50}, {{0, 2}, 200}, {{0, 3}, 49}, {{0, 4}, 201}, {{0, 5}, 0}, {{0, 6}, 255}},
                      {0, 0},
                      {{0, 4}},
                      {{0, 3}}},
        // An unknown 230 is a foreground candidate, and every ray starts on
        // the pixel itself; 30 is a background candidate.
        CandidateCase{"OwnLabelCountsOnEveryRay",
                      {5, 1},
                      {{{0, 0}, 230}, {{0, 2}, 30}, {{0, 4}, 255}},
                      {0, 0},
                      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
                      {{0, 2}}},
        // (0, 1): rays at 17° over (0, 2), (1, 3) and at 107° over (1, 1),
        // (2, 0); at 10° and 100° they would miss both.
        CandidateCase{"RaysTurnWithThePosition",
                      {6, 3},
                      {{{1, 3}, 255}, {{2, 0}, 0}},
                      {0, 1},
                      {{1, 3}},
                      {{2, 0}}},
        // (0, 2): the 214° ray steps to rows −0.56 and −1.12 + 0.5 = −0.62,
        // both row 0, so it reaches (0, 0); the 304° ray reaches (0, 3).
        CandidateCase{"TruncatedPositionsStayOnTheTopRow",
                      {6, 3},
                      {{{0, 3}, 255}, {{0, 0}, 0}},
                      {0, 2},
                      {{0, 3}},
                      {{0, 0}}}),
    [](const testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.name); });

// ---- Path energy and foreground probability

// Channel 0 only:   0 10 30 60 100
//                   0 20  0  0   0
//                  30 40  0  0   0
Scene pathScene() {
    Scene s(cv::Size(5, 3));
    const int row0[] = {0, 10, 30, 60, 100};
    for (int c = 0; c < 5; ++c) s.colour(0, c, {uchar(row0[c]), 0, 0});
    s.colour(1, 1, {20, 0, 0}).colour(2, 1, {40, 0, 0}).colour(2, 0, {30, 0, 0});
    return s;
}

TEST(SharedSamplingMatting, PathEnergyWeighsStepsUpAndLeftByTheDirection) {
    Scene s = pathScene();
    SharedSamplingMatting& m = s.ready();
    // Right and down every step weighs 1: 20² + 30² + 40², and 10² + 20².
    EXPECT_DOUBLE_EQ(Probe::pathEnergy(m, {0, 1}, {0, 4}), 2900);
    EXPECT_DOUBLE_EQ(Probe::pathEnergy(m, {0, 1}, {2, 1}), 500);
    // A step left weighs the row direction (0), a step up the column
    // direction (0).
    EXPECT_DOUBLE_EQ(Probe::pathEnergy(m, {0, 4}, {0, 1}), 0);
    EXPECT_DOUBLE_EQ(Probe::pathEnergy(m, {2, 1}, {0, 1}), 0);
    // Diagonally the walk samples (1, 0) at t = 1 and ends only at
    // t = 1 + √2, at row 2.21 and column 1 − 1.71 + 0.5 = −0.21, which
    // counts as column 0: 10² + 30².
    EXPECT_DOUBLE_EQ(Probe::pathEnergy(m, {0, 1}, {1, 0}), 1000);
}

TEST(SharedSamplingMatting, ForegroundProbabilityComparesTheCheapestPaths) {
    Scene s = pathScene();
    SharedSamplingMatting& m = s.ready();
    // EF = 2900, EB = 500.
    EXPECT_NEAR(Probe::foregroundProbability(m, {0, 1}, {{0, 4}}, {{2, 1}}), 500.0 / 3400, 1e-12);
    // EF = min(2900, 500), EB = 2900.
    EXPECT_NEAR(Probe::foregroundProbability(m, {0, 1}, {{0, 4}, {2, 1}}, {{0, 4}}), 2900.0 / 3400, 1e-12);
    // No background candidate: EB stays 1e10.
    EXPECT_NEAR(Probe::foregroundProbability(m, {0, 1}, {{0, 4}}, {}), 1e10 / (1e10 + 2900), 1e-12);
}

TEST(SharedSamplingMatting, ForegroundProbabilityIsTheRawRatioOfNegativeEnergies) {
    // From (4, 1) to (0, 0) the walk goes up through (3, 1) = 40 and (2, 1)
    // with the column direction −1/√17 as weight: EF = −2 × 1600 / √17.
    // To (4, 2) = 30 it goes right: EB = 900. PF = 900 / (900 + EF) > 1.
    Scene s(cv::Size(3, 5));
    s.colour(3, 1, {40, 0, 0}).colour(4, 2, {30, 0, 0});
    SharedSamplingMatting& m = s.ready();
    const double ef = -3200 / (std::sqrt(17.0) + 1e-7);
    EXPECT_NEAR(Probe::pathEnergy(m, {4, 1}, {0, 0}), ef, 1e-9);
    EXPECT_NEAR(Probe::foregroundProbability(m, {4, 1}, {{0, 0}}, {{4, 2}}), 900 / (900 + ef), 1e-9);
}

// ---- Pair cost, its distortion and the local variance

TEST(SharedSamplingMatting, PairCostMultipliesItsPowers) {
    // f = (0, 0) colour (100, 0, 0), b = (0, 5) colour 0, p = (0, 2).
    // The 3 × 3 block of p, cut to the row: (50, 0, 0) lies on the line
    // (D = 0); p = (30, 30, 0) has α = 0.3, D = 30/255; (20, 0, 40) has
    // α = 0.2, D = 40/255. N = 2500 / 65025, A = 0.25 + 0.5 × 0.3 = 0.4,
    // Df = 2, Db = 3.
    Scene s(cv::Size(6, 1));
    s.colour(0, 0, {100, 0, 0}).colour(0, 1, {50, 0, 0}).colour(0, 2, {30, 30, 0}).colour(0, 3, {20, 0, 40});
    SharedSamplingMatting& m = s.ready();
    const double n = 2500.0 / 65025;
    EXPECT_NEAR(Probe::neighbourhoodDistortion(m, {0, 2}, Color(100, 0, 0), Color(0, 0, 0)), n, 1e-15);
    const double expected = n * n * n * 0.4 * 0.4 * 2 * 81;
    EXPECT_NEAR(m.pairCost({0, 2}, {0, 0}, {0, 5}, 0.25), expected, expected * 1e-9);
}

TEST(SharedSamplingMatting, LocalVarianceSpreadsOverTheFiveByFiveBlock) {
    // 5 × 5 of black with (0, 0) = (10, 0, 0): one squared distance of 100
    // wherever (0, 0) is in the block, over the block's pixel count.
    Scene s(cv::Size(5, 5));
    s.colour(0, 0, {10, 0, 0});
    SharedSamplingMatting& m = s.ready();
    EXPECT_NEAR(Probe::localColorVariance(m, {2, 2}), 100.0 / 25, 1e-9);
    EXPECT_NEAR(Probe::localColorVariance(m, {1, 1}), 100.0 / 16, 1e-9);
    EXPECT_NEAR(Probe::localColorVariance(m, {0, 0}), 800.0 / 9, 1e-9);
    EXPECT_EQ(Probe::localColorVariance(m, {4, 4}), 0);
}

// ---- Gathering

TEST(SharedSamplingMatting, GatheringKeepsTheCheaperPairOrNone) {
    // p = (0, 1): its 17° ray meets the foreground (1, 3), its 107° ray the
    // background (2, 0) and its 197° ray the background (0, 0). (0, 0) is
    // one pixel away against √5 for (2, 0), and Db enters to the fourth
    // power, so the pair ((1, 3), (0, 0)) is kept.
    Scene s(cv::Size(6, 3));
    const uchar colours[3][6][3] = {
        {{10, 10, 10}, {60, 50, 40}, {70, 60, 50}, {90, 80, 70}, {200, 180, 160}, {220, 200, 180}},
        {{20, 20, 20}, {50, 40, 30}, {120, 100, 90}, {200, 190, 170}, {210, 190, 170}, {230, 210, 190}},
        {{0, 0, 0}, {30, 20, 10}, {140, 120, 100}, {210, 200, 180}, {220, 200, 180}, {240, 220, 200}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) s.colour(r, c, {colours[r][c][0], colours[r][c][1], colours[r][c][2]});
    s.label(0, 0, 0).label(2, 0, 0).label(1, 3, 255).label(1, 4, 255);
    {
        SharedSamplingMatting& m = s.ready();
        const auto tuples = Probe::gather(m);
        const auto& t = tuples[indexOf(m, {0, 1})];
        EXPECT_EQ(t.found, 1);
        EXPECT_EQ(t.foreground, Color(200, 190, 170, 0));
        EXPECT_EQ(t.background, Color(10, 10, 10, 0));
        // V over rows 0..2, columns 1..5 around (1, 3), and rows 0..2,
        // columns 0..2 around (0, 0).
        EXPECT_NEAR(t.foregroundVariance, 327700.0 / 15, 1e-6);
        EXPECT_NEAR(t.backgroundVariance, 80400.0 / 9, 1e-6);
    }
    // Without the foreground labels no pair exists.
    Scene none = s;
    none.trimap = s.trimap.clone();
    none.label(1, 3, 128).label(1, 4, 128);
    SharedSamplingMatting& m = none.ready();
    const auto tuples = Probe::gather(m);
    const auto& t = tuples[indexOf(m, {0, 1})];
    EXPECT_EQ(t.found, -1);
    EXPECT_EQ(t.foreground, Color(0, 0, 0, 0));
    EXPECT_EQ(t.background, Color(0, 0, 0, 0));
}

// ---- Refinement

struct RefineCase {
    const char* name;
    std::vector<std::pair<int, SharedSamplingMatting::SampleTuple>> tuples;  // by column; the rest not found
    Color foreground, background;
    double alpha, confidence;
};

class Refinement : public testing::TestWithParam<RefineCase> {};

SharedSamplingMatting::SampleTuple found(Color f, Color b, double varianceF = 0, double varianceB = 0) {
    return {f, b, varianceF, varianceB, 1};
}

// One row of eight unknown pixels; p = (0, 0) has the colour (100, 50, 0)
// and no tuple of its own, so everything comes from its neighbours'.
TEST_P(Refinement, AveragesTheBestTuplesOfTheBlock) {
    const RefineCase& k = GetParam();
    Scene s(cv::Size(8, 1));
    s.colour(0, 0, {100, 50, 0});
    SharedSamplingMatting& m = s.ready();
    std::vector<SharedSamplingMatting::SampleTuple> tuples(8);
    for (const auto& [column, tuple] : k.tuples) tuples[size_t(column)] = tuple;
    const SharedSamplingMatting::RefinedSample r = Probe::refine(m, tuples)[0];
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.foreground[i], k.foreground[i], 1e-6) << i;
        EXPECT_NEAR(r.background[i], k.background[i], 1e-6) << i;
    }
    EXPECT_NEAR(r.alpha, k.alpha, 1e-9);
    EXPECT_NEAR(r.confidence, k.confidence, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    SharedSamplingMatting, Refinement,
    testing::Values(
        // D of p under each pair: column 1 50/255, column 2 0, column 4
        // 50/255 (after column 1, so dropped), column 5 0; column 6 lies
        // outside the 11 × 11 block. Kept: 2, 5, 1.
        // F̄ = (500, 200, 0) / 3, B̄ = (100, 0, 0) / 3, α = 0.55; the
        // mix of F̄ and B̄ at 0.55 misses p by (−20, 40, 0) / 3.
        RefineCase{"ThreeBestOfTheBlockAreAveraged",
                   {{1, found({200, 0, 0}, {0, 0, 0})},
                    {2, found({200, 100, 0}, {0, 0, 0})},
                    {4, found({250, 0, 0}, {0, 0, 0})},
                    {5, found({100, 100, 0}, {100, 0, 0})},
                    {6, found({100, 50, 0}, {0, 50, 0})}},
                   {500.0 / 3, 200.0 / 3, 0},
                   {100.0 / 3, 0, 0},
                   0.55,
                   std::exp(-10 * std::sqrt(2000.0 / 9) / 255)},
        // ‖I − F̄‖² = 100 is below σF = 200: F̃ = I, and α(I; I, 0) is 1 but
        // for the 1e-7. The confidence still uses F̄: α(I; F̄, 0) =
        // 13500 / 14600, which misses I by 50 × (−5, 11, 0) / 146.
        RefineCase{"ColourCloseToTheMeanTakesThePixelItself",
                   {{1, found({110, 50, 0}, {0, 0, 0}, 200, 0)}},
                   {100, 50, 0},
                   {0, 0, 0},
                   12500 / (12500 + 1e-7),
                   std::exp(-10 * 50 / std::sqrt(146.0) / 255)},
        // Both means within their spread of I: F̃ = B̃ = I.
        RefineCase{"BothCloseToThePixelLeaveNoConfidence",
                   {{1, found({110, 50, 0}, {90, 50, 0}, 200, 200)}},
                   {100, 50, 0},
                   {100, 50, 0},
                   0,
                   1e-8},
        // The only found tuple lies outside the block.
        RefineCase{"NoFoundTupleInTheBlock", {{6, found({200, 0, 0}, {0, 0, 0})}}, {0, 0, 0}, {0, 0, 0}, 0, 1e-8}),
    [](const testing::TestParamInfo<RefineCase>& info) { return std::string(info.param.name); });

TEST(SharedSamplingMatting, RefinementGivesKnownPixelsTheirOwnColourAndAlpha) {
    Scene s(cv::Size(3, 1));
    s.colour(0, 0, {10, 20, 30}).colour(0, 2, {40, 50, 60}).label(0, 0, 255).label(0, 2, 0);
    SharedSamplingMatting& m = s.ready();
    const auto refined = Probe::refine(m, std::vector<SharedSamplingMatting::SampleTuple>(1));
    EXPECT_EQ(refined[0].foreground, Color(10, 20, 30, 0));
    EXPECT_EQ(refined[0].background, Color(10, 20, 30, 0));
    EXPECT_EQ(refined[0].alpha, 1);
    EXPECT_EQ(refined[2].background, Color(40, 50, 60, 0));
    EXPECT_EQ(refined[2].alpha, 0);
    EXPECT_EQ(refined[2].confidence, 1);
}

// ---- Local smoothing

TEST(SharedSamplingMatting, SmoothingBlendsTheMeanAlphaWithTheSmoothedPair) {
    // One row. p = (0, 0), I = (40, 0, 0), refined (130 | 50, α 0.3, κ 0.25);
    // q = (0, 1): (150 | 30, α 0.2, κ 1); columns 2..4 have no confidence;
    // (0, 5) is known foreground (240, α 1, κ 1), inside ρ = 5.64.
    // g: p 0.25, q e^(−1/g₀) = 0.75368, (0, 5) e^(−25/g₀) = 0.00085.
    // w: p 0.25, q 0.1 × 0.75368, (0, 5) 0.7 × 0.00085.
    //   F̂ = (9.75 + 2.2610 + 0.1428) / 0.090669 = 134.05
    //   B̂ = (8.75 + 1.8088) / 0.235294 = 44.875
    //   spread = (0.0525 × 80 + 0.16 × 120) / 0.2125 = 110.12, λ = 89.17 / 110.12 = 0.8098
    //   I lies below B̂: α* = 0, ĉ = e^(−10 × 4.875 / 255) = 0.8260
    //   ᾱ = (0.075 + 0.15074 + 1.00085) / (0.25 + 0.75368 + 1.00085) = 0.6119,
    //       the known pixel counting 1 more
    //   0.6119 × (1 − 0.8098 × 0.8260) × 255 = 51.66, truncated to 51.
    Scene s(cv::Size(6, 1));
    s.colour(0, 0, {40, 0, 0}).colour(0, 5, {240, 0, 0}).label(0, 5, 255);
    SharedSamplingMatting& m = s.ready();
    std::vector<SharedSamplingMatting::RefinedSample> refined(6);
    refined[0] = {{130, 0, 0, 0}, {50, 0, 0, 0}, 0.3, 0.25};
    refined[1] = {{150, 0, 0, 0}, {30, 0, 0, 0}, 0.2, 1.0};
    refined[5] = {{240, 0, 0, 0}, {240, 0, 0, 0}, 1.0, 1.0};
    const cv::Mat alpha = Probe::smooth(m, refined);
    EXPECT_EQ(alpha.at<int>(0, 0), 51);
    EXPECT_EQ(alpha.at<int>(0, 5), -1) << "known pixels are left alone";
}

}  // namespace
