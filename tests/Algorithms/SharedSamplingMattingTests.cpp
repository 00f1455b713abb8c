/*
 * Checks shared-sampling matting on whole runs, and its expansion phase alone through the probe.
 * Images and trimaps go in through setImages or the file readers, computeMatte then fills the
 * matte member, and the tests compare that with the trimap, the true alpha or another run. Both
 * inputs have to be accepted first: after a refusal computeMatte returns false and the matte stays
 * empty. The phases report on stdout, so most runs sit inside gtest's capture, whose start and end
 * calls must pair up; some tests examine the captured text itself.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <sstream>

#include "Algorithms/SharedSamplingMatting.h"
#include "platform/TemporaryDirectory.h"
#include "tests/Algorithms/SharedSamplingMattingProbe.h"
#include "tests/Algorithms/SyntheticMattingSet.h"
#include "tests/support/CaseNames.h"

using algorithms::SharedSamplingMatting;
using namespace testing_support;

namespace {

// Either failure comes back as an empty matrix, which callers can tell from a matte by its size.
// The capture ends before the return, so whatever a test prints about the result is still seen.
cv::Mat runMatting(const cv::Mat& image, const cv::Mat& trimap) {
    SharedSamplingMatting m;
    testing::internal::CaptureStdout();
    const bool ok = m.setImages(image, trimap) && m.computeMatte();
    testing::internal::GetCapturedStdout();
    return ok ? m.matte : cv::Mat();
}

// ---- Expansion

using testing_support::PrintTo;

// Sizes and points put the column first, unlike at(row, column): {2, 11} is two columns by eleven
// rows, and the probe {0, 10} is the bottom left pixel.
struct ExpansionCase {
    const char* name;
    cv::Size size;
    std::vector<std::pair<cv::Point, int>> known;  // (column, row) → label; the rest is 128
    std::vector<std::pair<cv::Point, cv::Vec3b>> colours;  // the rest is (100, 100, 100)
    cv::Point probe;
    int expected;  // label at the probe after expansion
};

class Expansion : public testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansion, TakesTheLabelThePixelRulesGive) {
    const ExpansionCase& k = GetParam();
    // With one colour everywhere, unlisted pixels match the known ones exactly, so distance and
    // scan order decide unless a case sets a colour of its own.
    cv::Mat image(k.size, CV_8UC3, cv::Scalar::all(100)), trimap(k.size, CV_8U, cv::Scalar(128));
    for (const auto& [p, label] : k.known) trimap.at<uchar>(p) = uchar(label);
    for (const auto& [p, colour] : k.colours) image.at<cv::Vec3b>(p) = colour;
    SharedSamplingMatting m;
    ASSERT_TRUE(m.setImages(image, trimap));
    size_t unknown = 0;
    EXPECT_EQ(algorithms::SharedSamplingMattingProbe::expand(m, &unknown).at<int>(k.probe), k.expected);
}

// The pixel at (1, 10) is √101 ≈ 10.05 away, just past the reach of 10. The colour limit of 25
// applies to the squared distance: (5, 0, 0) gives 25 and copies, (0, 1, 5) gives 26 and does not.
// The last two cases are ties in distance and colour with opposite winning labels, so a rule that
// simply preferred foreground or background would fail one of them.
INSTANTIATE_TEST_SUITE_P(
    SharedSamplingMatting, Expansion,
    testing::Values(
        ExpansionCase{"DistanceTenReaches", {2, 11}, {{{0, 0}, 255}}, {}, {0, 10}, 255},
        ExpansionCase{"DistanceJustOverTenDoesNot", {2, 11}, {{{0, 0}, 255}}, {}, {1, 10}, 128},
        ExpansionCase{"ColourDistance25Copies", {3, 1}, {{{0, 0}, 255}}, {{{1, 0}, {105, 100, 100}}}, {1, 0}, 255},
        ExpansionCase{"ColourDistance26DoesNot", {3, 1}, {{{0, 0}, 255}}, {{{2, 0}, {100, 101, 105}}}, {2, 0}, 128},
        ExpansionCase{"BottomWinsOverTop", {3, 3}, {{{1, 0}, 0}, {{1, 2}, 255}}, {}, {1, 1}, 255},
        ExpansionCase{"LeftWinsOverRight", {3, 3}, {{{0, 1}, 0}, {{2, 1}, 255}}, {}, {1, 1}, 0}),
    [](const testing::TestParamInfo<ExpansionCase>& info) { return std::string(info.param.name); });

TEST(SharedSamplingMatting, ExpansionDoesNotChainThroughExpandedPixels) {
    // 30 unknown columns of the known pixels' colour between two known ones:
    // the ten more than 10 pixels from both stay unknown.
    cv::Mat image(1, 32, CV_8UC3, cv::Scalar::all(100)), trimap(1, 32, CV_8U, cv::Scalar(128));
    trimap.at<uchar>(0, 0) = 255;
    trimap.at<uchar>(0, 31) = 0;
    SharedSamplingMatting m;
    ASSERT_TRUE(m.setImages(image, trimap));
    size_t unknown = 0;
    cv::Mat labels = algorithms::SharedSamplingMattingProbe::expand(m, &unknown);
    // Columns 1 to 10 take the left label and 21 to 30 the right one, leaving 11 to 20. If freshly
    // labelled pixels could pass their label on, column 11 would take 255 from column 10 and the
    // gap would close.
    EXPECT_EQ(unknown, 10u);
    EXPECT_EQ(labels.at<int>(0, 10), 255);
    EXPECT_EQ(labels.at<int>(0, 11), 128);
    EXPECT_EQ(labels.at<int>(0, 20), 128);
    EXPECT_EQ(labels.at<int>(0, 21), 0);
}

// ---- Whole runs

TEST(SharedSamplingMatting, KnownOnlyTrimapGivesItselfAndAllUnknownGivesZero) {
    MattingCase c = syntheticMattingCase("blob-noisy-8");
    cv::Mat known = c.trimap.clone();
    // Turning the unknown pixels into background leaves nothing to estimate, so the matte has to
    // equal the trimap. A NORM_INF of 0 means that no pixel differs at all.
    known.setTo(0, c.trimap == 128);
    EXPECT_EQ(cv::norm(runMatting(c.image, known), known, cv::NORM_INF), 0);
    // The opposite extreme: without a known label the rays meet no candidates, and the alpha falls
    // back to 0.
    cv::Mat unknown(c.trimap.size(), CV_8U, cv::Scalar(128));
    EXPECT_EQ(cv::countNonZero(runMatting(c.image, unknown)), 0);
}

TEST(SharedSamplingMatting, ThreeChannelTrimapAndRepeatedRunsGiveTheSameMatte) {
    MattingCase c = syntheticMattingCase("strands-gradient-8");
    cv::Mat trimap3;
    cv::merge(std::vector<cv::Mat>{c.trimap, c.trimap, c.trimap}, trimap3);
    cv::Mat first = runMatting(c.image, c.trimap);
    ASSERT_FALSE(first.empty());

    SharedSamplingMatting m;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m.setImages(c.image, trimap3));
    ASSERT_TRUE(m.computeMatte());
    // The clone is needed because a plain copy would share its pixels with m.matte, and the next
    // run could then overwrite the result it is compared with.
    cv::Mat second = m.matte.clone();
    ASSERT_TRUE(m.computeMatte());  // starts fresh
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cv::norm(first, second, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(first, m.matte, cv::NORM_INF), 0);
}

TEST(SharedSamplingMatting, PrintsFourPhasesWithTheirTimes) {
    MattingCase c = syntheticMattingCase("disc-flat-3", cv::Size(40, 30));
    SharedSamplingMatting m;
    ASSERT_TRUE(m.setImages(c.image, c.trimap));
    testing::internal::CaptureStdout();
    m.computeMatte();
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::string line;
    // Each phase prints two lines, its word with the closing mark and then the seconds, in the
    // order the phases run. setImages was called before the capture, so its output is not part of
    // this text.
    for (const char* word : {"Expanding...", "Gathering...", "Refining...", "LocalSmoothing..."}) {
        ASSERT_TRUE(std::getline(out, line));
        EXPECT_EQ(line, std::string(word) + "    over!!!");
        ASSERT_TRUE(std::getline(out, line));
        double seconds = -1;
        EXPECT_TRUE(std::istringstream(line) >> seconds) << line;
        EXPECT_GE(seconds, 0);
    }
    // A ninth line would fail here, so extra output from computeMatte is caught as well.
    EXPECT_FALSE(std::getline(out, line));
}

struct RefusedCase {
    const char* name;
    cv::Mat image;
    cv::Mat trimap;
    const char* message;
};

class RefusedInputs : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInputs, GiveNoMatteAndAFailure) {
    const RefusedCase& k = GetParam();
    SharedSamplingMatting m;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m.setImages(k.image, k.trimap));
    EXPECT_FALSE(m.computeMatte());
    const std::string out = testing::internal::GetCapturedStdout();
    // One line for the one refusal, though the matting was asked for again.
    size_t lines = 0;
    // Resuming one character after each hit finds every occurrence, so a message repeated by
    // computeMatte would give 2.
    for (size_t at = out.find(k.message); at != std::string::npos; at = out.find(k.message, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_TRUE(m.matte.empty());
}

// The matrix constructor takes rows first, so both are 6 rows by 5 columns. Each refused case
// replaces one of the two, which ties the expected message to that input.
const cv::Mat kImage(6, 5, CV_8UC3, cv::Scalar::all(90));
const cv::Mat kTrimap(6, 5, CV_8U, cv::Scalar(128));

// WideTrimap is wide in its 16-bit samples, not in its columns. SmallerTrimap is one row short; a
// trimap larger than the image is accepted, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    SharedSamplingMatting, RefusedInputs,
    testing::Values(RefusedCase{"EmptyImage", cv::Mat(), kTrimap, "Loading Image Failed!"},
                    RefusedCase{"GreyImage", cv::Mat(6, 5, CV_8U, cv::Scalar(1)), kTrimap, "Loading Image Failed!"},
                    RefusedCase{"FloatImage", cv::Mat(6, 5, CV_32FC3), kTrimap, "Loading Image Failed!"},
                    RefusedCase{"EmptyTrimap", kImage, cv::Mat(), "Loading Trimap Failed!"},
                    RefusedCase{"SmallerTrimap", kImage, cv::Mat(5, 5, CV_8U, cv::Scalar(128)), "Loading Trimap Failed!"},
                    RefusedCase{"WideTrimap", kImage, cv::Mat(6, 5, CV_16U, cv::Scalar(128)), "Loading Trimap Failed!"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(SharedSamplingMatting, LargerTrimapIsReadOverTheImagesArea) {
    // Labels beyond the image (a foreground band right and below) take no part.
    MattingCase c = syntheticMattingCase("blob-noisy-8", cv::Size(40, 30));
    // The band is 5 columns and 7 rows deep, within the expansion's reach of 10, so labels read
    // from it could turn border pixels into foreground and change the matte.
    cv::Mat larger(c.trimap.rows + 7, c.trimap.cols + 5, CV_8U, cv::Scalar(255));
    // The region is a view into larger with the same size and type as the source, so copyTo writes
    // through it and does not allocate a new buffer.
    c.trimap.copyTo(larger(cv::Rect(0, 0, c.trimap.cols, c.trimap.rows)));
    const cv::Mat exact = runMatting(c.image, c.trimap), fromLarger = runMatting(c.image, larger);
    ASSERT_FALSE(exact.empty());
    // cv::norm needs equal sizes, so a mismatch has to stop the test first.
    ASSERT_EQ(fromLarger.size(), exact.size());
    EXPECT_EQ(cv::norm(fromLarger, exact, cv::NORM_INF), 0);
}

TEST(SharedSamplingMatting, FileFormsReadAndWrite) {
    MattingCase c = syntheticMattingCase("disc-gradient-3", cv::Size(48, 36));
    // PNG is lossless, which is what allows the final comparison with the in-memory run to demand
    // equality.
    const std::string imagePath = platform::temporaryFilePath("matting-image.png");
    const std::string trimapPath = platform::temporaryFilePath("matting-trimap.png");
    const std::string mattePath = platform::temporaryFilePath("matting-matte.png");
    ASSERT_TRUE(cv::imwrite(imagePath, c.image));
    ASSERT_TRUE(cv::imwrite(trimapPath, c.trimap));

    SharedSamplingMatting m;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m.writeMatte(mattePath.c_str()));  // nothing computed yet
    // A failed read leaves the object unable to compute but not unusable: the good reads that
    // follow on the same object must succeed.
    EXPECT_FALSE(m.readImage(platform::temporaryFilePath("missing.png").c_str()));
    EXPECT_FALSE(m.computeMatte());
    ASSERT_TRUE(m.readImage(imagePath.c_str()));
    ASSERT_TRUE(m.readTrimap(trimapPath.c_str()));
    ASSERT_TRUE(m.computeMatte());
    testing::internal::GetCapturedStdout();
    // OpenCV picks the encoder by file extension, so this fails although a matte exists. It has to
    // come back as false, and the next write shows that the matte is still there.
    EXPECT_FALSE(m.writeMatte(platform::temporaryFilePath("matte.unknown-extension").c_str()));
    ASSERT_TRUE(m.writeMatte(mattePath.c_str()));
    cv::Mat back = cv::imread(mattePath, cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(cv::norm(back, runMatting(c.image, c.trimap), cv::NORM_INF), 0);
    for (const std::string& p : {imagePath, trimapPath, mattePath}) std::remove(p.c_str());
}

// ---- Quality on the synthetic set

class SyntheticSet : public testing::TestWithParam<std::string> {};

TEST_P(SyntheticSet, BeatsTheBaselinesAndKeepsKnownPixels) {
    MattingCase c = syntheticMattingCase(GetParam());
    cv::Mat matte = runMatting(c.image, c.trimap);
    ASSERT_EQ(matte.size(), c.trimap.size());
    ASSERT_EQ(matte.type(), CV_8U);
    // The comparison gives 255 where the trimap is known and 0 elsewhere, so the bitwise and below
    // keeps the differences of known pixels alone.
    cv::Mat known = c.trimap != 128, diff;
    cv::absdiff(matte, c.trimap, diff);
    EXPECT_EQ(cv::countNonZero(diff & known), 0) << "a known pixel changed";

    const MattingError shared = mattingError(matte, c.alpha, c.trimap);
    const MattingError nearest = mattingError(nearestKnownLabelMatte(c.trimap), c.alpha, c.trimap);
    const MattingError half = mattingError(halfAlphaMatte(c.trimap), c.alpha, c.trimap);
    ASSERT_GT(shared.unknownPixels, 0);
    // The matte has to beat the better baseline: with SADs of 500 and 800 the limit is 0.4 × 500 =
    // 200. The MSE picks its own minimum, since the other baseline may be the better one there.
    const double bestBaseline = std::min(nearest.sad, half.sad);
    std::printf("%-20s SAD %8.2f (nearest %8.2f, half %8.2f)  MSE %.5f (nearest %.5f, half %.5f)\n",
                GetParam().c_str(), shared.sad, nearest.sad, half.sad, shared.mse, nearest.mse, half.mse);
    EXPECT_LT(shared.sad, 0.4 * bestBaseline);
    EXPECT_LT(shared.mse, 0.4 * std::min(nearest.mse, half.mse));
}

INSTANTIATE_TEST_SUITE_P(SharedSamplingMatting, SyntheticSet, testing::ValuesIn(syntheticMattingCaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // gtest accepts letters, digits and underscores in parameter names,
                             // so blob-noisy-8 is registered as blob_noisy_8.
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace

// The file form: a trimap that cannot be read is reported once, and a later
// matting run that finds none says nothing more.
TEST(SharedSamplingMatting, UnreadableTrimapIsReportedOnce) {
    MattingCase c = syntheticMattingCase("disc-gradient-3", cv::Size(24, 18));
    const std::string imagePath = platform::temporaryFilePath("matting-once-image.png");
    ASSERT_TRUE(cv::imwrite(imagePath, c.image));
    SharedSamplingMatting m;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m.readImage(imagePath.c_str()));
    EXPECT_FALSE(m.readTrimap(platform::temporaryFilePath("missing-trimap.png").c_str()));
    // The failed read has already printed the line, so both runs must fail silently.
    EXPECT_FALSE(m.computeMatte());
    EXPECT_FALSE(m.computeMatte());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "Loading Trimap Failed!\n";
    // The first and last positions agree when the line occurs once, but also when it is absent and
    // both are npos; the check after this one rules that out.
    EXPECT_EQ(out.find(line), out.rfind(line)) << out;
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_TRUE(m.matte.empty());
    std::remove(imagePath.c_str());
}
