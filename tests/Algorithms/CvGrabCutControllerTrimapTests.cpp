/*
 * Checks how drawn strokes become a trimap of three levels: 255 inside a closed loop, 128 in a
 * band around the strokes and 0 elsewhere. Each TrimapCase draws its strokes, strokePicture turns
 * them into an image, autoGenerateTrimapImage converts it, and levels and value examine the
 * pixels. Separate tests cover tiny and missing pictures, the reduction to three levels, the
 * compositing of two images and the matting bridge. Controllers are used without setImage, since
 * these methods take their pictures as arguments.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <functional>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "tests/Algorithms/SyntheticMattingSet.h"
#include "tests/support/Fixtures.h"

using algorithms::CvGrabCutController;
using platform::ImageRef;
using testing_support::pixelAt;
using testing_support::Rgba;

namespace {

const cv::Scalar kStroke(128, 128, 128);

// A stroke picture as the editing screen hands it over: anti-aliased grey
// 128 strokes, 6 pixels wide, on black.
ImageRef strokePicture(const std::function<void(cv::Mat&)>& draw, cv::Size size = cv::Size(120, 100)) {
    cv::Mat m(size, CV_8UC3, cv::Scalar::all(0));
    draw(m);
    // The strokes are grey, so the order of the colour channels makes no difference to the
    // picture.
    return CvGrabCutController().UIImageFromCVMat(m);
}

// Reading red alone is enough for trimaps that levels has checked, because it requires R, G and B
// to be equal.
int value(const ImageRef& trimap, int x, int y) { return pixelAt(*trimap, x, y).r; }

// Every pixel opaque with equal R, G, B of 255, 128 or 0; the count of each.
std::map<int, int> levels(const ImageRef& trimap) {
    // A level that does not occur gets no entry, so callers must test for the key before they read
    // its count.
    std::map<int, int> count;
    for (int y = 0; y < trimap->pixelsHigh(); ++y)
        for (int x = 0; x < trimap->pixelsWide(); ++x) {
            const Rgba p = pixelAt(*trimap, x, y);
            EXPECT_TRUE(p.r == p.g && p.g == p.b && p.a == 255) << x << "," << y;
            EXPECT_TRUE(p.r == 0 || p.r == 128 || p.r == 255) << x << "," << y << " = " << p.r;
            ++count[p.r];
        }
    return count;
}

struct TrimapCase {
    // Serves as the suffix of the test's name and in the artifact's file name, so it must be
    // unique and made of letters and digits.
    const char* name;
    std::function<void(cv::Mat&)> draw;
    std::vector<std::pair<cv::Point, int>> expected;  // (x, y from the top) → value
    int maxForeground;                                // most 255 pixels allowed (-1: any)
};

// GoogleTest finds this overload through the type's namespace. Without it a failing case would be
// shown as raw bytes.
void PrintTo(const TrimapCase& k, std::ostream* os) { *os << k.name; }

class StrokeTrimap : public testing::TestWithParam<TrimapCase> {};

TEST_P(StrokeTrimap, FillsLoopsAndBandsTheStrokes) {
    const TrimapCase& k = GetParam();
    ImageRef trimap = CvGrabCutController().autoGenerateTrimapImage(strokePicture(k.draw));
    ASSERT_TRUE(trimap);
    EXPECT_EQ(trimap->size(), platform::Size(120, 100));
    const std::map<int, int> count = levels(trimap);
    for (const auto& [p, v] : k.expected) EXPECT_EQ(value(trimap, p.x, p.y), v) << p;
    if (k.maxForeground >= 0) {
        // at would throw for a missing level, and a trimap without any foreground is a normal
        // result here.
        EXPECT_LE(count.count(255) ? count.at(255) : 0, k.maxForeground);
    }
    // The checks on the pixels do not end the test, so the picture is written for inspection even
    // when some of them failed.
    trimap->bitmap().save(QString::fromStdString(testing_support::artifactPath(std::string("trimap-") + k.name + ".png")));
}

// The line is 6 wide and centred on the radius, so radius 30 covers roughly 27 to 33.
void circle(cv::Mat& m, cv::Point c, int r) { cv::circle(m, c, r, kStroke, 6, cv::LINE_AA); }

// The points are chosen by distance from the stroke. In Ring, (60, 20) is 30 from the centre and
// on the stroke, (60, 15) is 35 away and in the band only, and (60, 9) is 41 away and outside. In
// NestedLoops, (60, 35) is on the inner stroke while (60, 23) is between the loops. In
// TouchingLoops the centres are 44 apart and each stroke reaches to about 23, so the two overlap
// at (60, 50).
INSTANTIATE_TEST_SUITE_P(
    CvGrabCutController, StrokeTrimap,
    testing::Values(
        // Ring of radius 30: outer edge of the stroke near 33, band to about 38.
        TrimapCase{"Ring", [](cv::Mat& m) { circle(m, {60, 50}, 30); },
                   {{{60, 50}, 255}, {{60, 30}, 255}, {{60, 20}, 128}, {{60, 15}, 128}, {{60, 9}, 0}, {{5, 5}, 0}},
                   -1},
        // An open stroke encloses nothing but itself; its band covers it.
        TrimapCase{"OpenStroke", [](cv::Mat& m) { cv::line(m, {20, 50}, {100, 50}, kStroke, 6, cv::LINE_AA); },
                   {{{60, 50}, 128}, {{60, 56}, 128}, {{60, 62}, 0}, {{10, 50}, 0}},
                   20},
        // Only the outer loop counts; the inner stroke stays grey.
        TrimapCase{"NestedLoops", [](cv::Mat& m) { circle(m, {60, 50}, 40); circle(m, {60, 50}, 15); },
                   {{{60, 50}, 255}, {{60, 35}, 128}, {{60, 23}, 255}, {{60, 10}, 128}, {{60, 2}, 0}},
                   -1},
        // Two loops touching make one outline around both.
        TrimapCase{"TouchingLoops", [](cv::Mat& m) { circle(m, {38, 50}, 20); circle(m, {82, 50}, 20); },
                   {{{38, 50}, 255}, {{82, 50}, 255}, {{60, 50}, 128}, {{60, 20}, 0}, {{38, 27}, 128}, {{38, 18}, 0}},
                   -1},
        TrimapCase{"EmptyPicture", [](cv::Mat&) {}, {{{60, 50}, 0}, {{0, 0}, 0}}, 0}),
    [](const testing::TestParamInfo<TrimapCase>& info) { return std::string(info.param.name); });

TEST(CvGrabCutController, TrimapOfTinyOrMissingPictures) {
    CvGrabCutController c;
    EXPECT_FALSE(c.autoGenerateTrimapImage(nullptr));
    EXPECT_FALSE(c.autoGenerateTrimapImage(std::make_shared<platform::Image>()));
    // Pictures this small are all stroke and leave no room for a band. They must still give an
    // image, and levels is called just for its checks, so its result is dropped.
    for (int side : {1, 2, 3}) {
        ImageRef trimap = c.autoGenerateTrimapImage(
            strokePicture([](cv::Mat& m) { m.setTo(kStroke); }, cv::Size(side, side)));
        ASSERT_TRUE(trimap) << side;
        levels(trimap);
    }
}

TEST(CvGrabCutController, PixelReductionKeepsOnlyThreeLevels) {
    QImage q(5, 1, QImage::Format_RGBA8888);
    // Only exact white and exact black keep their level. One step away from either, as in (255,
    // 255, 254) or (1, 0, 0), already gives 128.
    const QColor colours[] = {QColor(255, 255, 255), QColor(255, 255, 254), QColor(1, 0, 0), QColor(0, 0, 0),
                              QColor(255, 255, 255, 128)};
    for (int x = 0; x < 5; ++x) q.setPixelColor(x, 0, colours[x]);
    ImageRef reduced = CvGrabCutController().removeOtherPixelsFromTrimapImage(platform::Image::fromQImage(q));
    ASSERT_TRUE(reduced);
    const int expected[] = {255, 128, 128, 0, 128};  // a translucent white is no longer pure white
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(*reduced, x, 0), (Rgba{expected[x], expected[x], expected[x], 255}));
    EXPECT_FALSE(CvGrabCutController().removeOtherPixelsFromTrimapImage(nullptr));
}

TEST(CvGrabCutController, CompositeHasTheBackgroundsSize) {
    CvGrabCutController c;
    ImageRef back = testing_support::solidImage(8, 6, platform::Color::black());
    ImageRef up = testing_support::solidImage(2, 2, platform::Color::white(0.0));
    up->bitmap().setPixelColor(0, 0, QColor(255, 0, 0));  // top left of the up image
    // The rectangle does not place the upper image: (0, 0) turns red although it lies outside it.
    // The 2 × 2 image is stretched over all of 8 × 6, so its red pixel covers 4 × 3 pixels, and
    // its transparent ones let the black through.
    ImageRef out = c.addImageToBackgroundImage(back, up, platform::Rect(1, 1, 1, 1));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), platform::Size(8, 6));
    EXPECT_EQ(pixelAt(*out, 0, 0), (Rgba{255, 0, 0, 255}));  // stretched over the top-left quarter
    EXPECT_EQ(pixelAt(*out, 7, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(c.addImageToBackgroundImage(nullptr, up, {}));
}

TEST(CvGrabCutController, MattingBridgeGivesAGreyMatteOrNone) {
    testing_support::MattingCase m = testing_support::syntheticMattingCase("disc-flat-8", cv::Size(60, 45));
    CvGrabCutController c;
    // Output is captured while the matting runs and released before the first ASSERT. A failed
    // ASSERT leaves the test at once and would otherwise leave the capture active.
    testing::internal::CaptureStdout();
    ImageRef matte = c.applyBayesianMattingInImage(m.image, m.trimap);
    // This trimap covers only the left half of the image, and no matte is made from it.
    ImageRef smaller = c.applyBayesianMattingInImage(m.image, m.trimap(cv::Rect(0, 0, 30, 45)));
    // A larger trimap is read over the image's area: the same matte.
    cv::Mat larger(50, 70, m.trimap.type(), cv::Scalar::all(255));
    // The region shares its pixels with larger and already has the right size and type, so copyTo
    // writes into larger itself. The extra 10 columns and 5 rows stay 255 and would show up in the
    // comparison if they affected the matte.
    m.trimap.copyTo(larger(cv::Rect(0, 0, 60, 45)));
    ImageRef fromLarger = c.applyBayesianMattingInImage(m.image, larger);
    ImageRef empty = c.applyBayesianMattingInImage(cv::Mat(), m.trimap);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(matte);
    EXPECT_EQ(matte->size(), platform::Size(60, 45));
    EXPECT_EQ(pixelAt(*matte, 30, 22), (Rgba{255, 255, 255, 255}));  // the disc
    EXPECT_EQ(pixelAt(*matte, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(smaller);
    ASSERT_TRUE(fromLarger);
    EXPECT_EQ(fromLarger->size(), platform::Size(60, 45));
    // A largest difference of 0 means that the two mattes agree in every pixel and channel.
    EXPECT_EQ(cv::norm(c.cvMatFromUIImage(fromLarger), c.cvMatFromUIImage(matte), cv::NORM_INF), 0.0);
    EXPECT_FALSE(empty);
}

}  // namespace
