/*
 * Runs the segmentation manager on small synthetic pictures with a known object and checks both
 * the mask it returns and the labels it keeps. The manager is stateful: a rectangle run leaves
 * labels behind, a label picture refines them, and a reset turns them into probable background, so
 * the order of calls inside a test matters. Labels are read back as colours, while returned masks
 * go through a helper that turns black into foreground. Accuracy is measured as overlap with the
 * drawn ellipse, except in the last test, which demands the same labels as direct cv::grabCut
 * calls.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "Algorithms/GrabCut/GrabCutManager.h"
#include "engine/ImageProcessing.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/Algorithms/GrabCutScenes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using algorithms::GrabCutManager;
using grabcut_scenes::foregroundOf;
using grabcut_scenes::intersectionOverUnion;
using grabcut_scenes::makeScene;
using grabcut_scenes::Scene;
using namespace platform;

namespace {

// One orange ellipse in the middle of a 160 × 120 picture.
Scene oneObject() { return makeScene(160, 120, {{{80, 60}, {40, 28}}}); }

// Both accepted colours have a fourth byte of 255, so a translucent or fully transparent pixel
// fails just as a grey one does.
bool onlyBlackAndWhite(const cv::Mat& rgbx) {
    for (int y = 0; y < rgbx.rows; ++y)
        for (int x = 0; x < rgbx.cols; ++x) {
            const cv::Vec4b p = rgbx.at<cv::Vec4b>(y, x);
            const bool white = p == cv::Vec4b(255, 255, 255, 255), black = p == cv::Vec4b(0, 0, 0, 255);
            if (!white && !black) return false;
        }
    return true;
}

}  // namespace

using testing_support::PrintTo;

struct RectCase {
    const char* name;
    Rect rect;
    bool givesMask;
};

class GrabCutRect : public testing::TestWithParam<RectCase> {};

// Rectangles the pointer can produce: the sound ones give an opaque
// black-and-white mask of the image's size, the rest no mask at all.
TEST_P(GrabCutRect, GivesAMaskOrNone) {
    const Scene scene = oneObject();
    GrabCutManager manager;
    ImageRef mask = manager.doGrabCut(scene.image, GetParam().rect, 5);
    // This has to be an ASSERT: the early return below would otherwise let a wrongly missing mask
    // skip the remaining checks.
    ASSERT_EQ(bool(mask), GetParam().givesMask);
    if (!mask) return;
    EXPECT_EQ(mask->size(), scene.image->size());
    cv::Mat fg = foregroundOf(mask);
    EXPECT_TRUE(onlyBlackAndWhite(manager.resultMaskToMatrix(mask->size())));
    EXPECT_EQ(fg.at<uchar>(0, 0), 0) << "the corner is background (white)";
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The picture is 160 × 120. "narrowAfterClamping" starts at column 150 and asks for 60, so 10
// columns remain and a mask is still due; "outside" starts at 200 and keeps nothing.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, GrabCutRect,
    testing::Values(RectCase{"inside", {25, 20, 110, 80}, true},
                    RectCase{"fullImage", {0, 0, 160, 120}, true},
                    RectCase{"beyondEveryEdge", {-10, -10, 400, 400}, true},
                    RectCase{"partlyOutside", {100, 40, 100, 60}, true},
                    RectCase{"empty", {50, 50, 0, 0}, false},
                    RectCase{"negativeSize", {100, 100, -60, -60}, false},
                    // Under the editing screen's 20 points: still segmented.
                    RectCase{"narrow", {50, 50, 19, 40}, true},
                    RectCase{"narrowAfterClamping", {150, 10, 60, 60}, true},
                    RectCase{"onePixel", {80, 60, 1, 1}, true},
                    RectCase{"outside", {200, 200, 50, 50}, false},
                    RectCase{"notANumber", {kNaN, 0, 50, 50}, false}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST(GrabCutManager, RectangleSegmentationFindsTheObject) {
    const Scene scene = oneObject();
    GrabCutManager manager;
    // The ellipse spans columns 40..120 and rows 32..88, so this rectangle leaves about 10 pixels
    // of background around it for the colour models to learn from.
    ImageRef mask = manager.doGrabCut(scene.image, Rect(30, 22, 100, 76), 5);
    ASSERT_TRUE(mask);
    const double iou = intersectionOverUnion(foregroundOf(mask), scene.truth);
    EXPECT_GE(iou, 0.9);
    RecordProperty("IoU", std::to_string(iou));
}

TEST(GrabCutManager, RectangleSidesAreTruncated) {
    const Scene scene = oneObject();
    GrabCutManager manager;
    // Origin and size are cut separately: 10.7 and 40.9 give columns 10..49, 5.2 and 30.99 give
    // rows 5..34. Cutting the far edge instead (10.7 + 40.9 = 51.6) would take in column 50, and
    // rounding would drop column 10; the probes below sit on both sides of these edges.
    ASSERT_TRUE(manager.doGrabCut(scene.image, Rect(10.7, 5.2, 40.9, 30.99), 1));
    // Outside the rectangle (10, 5, 40, 30) every label is sure background.
    cv::Mat colours = manager.maskImageToMatrix(Size(160, 120));
    const cv::Vec3b background(0, 255, 0);
    // Indices are row first, then column: row 4 is just above the rectangle and row 5 is its
    // first.
    EXPECT_EQ(colours.at<cv::Vec3b>(4, 20), background);
    EXPECT_NE(colours.at<cv::Vec3b>(5, 20), background);
    EXPECT_EQ(colours.at<cv::Vec3b>(20, 9), background);
    EXPECT_NE(colours.at<cv::Vec3b>(20, 10), background);
    EXPECT_NE(colours.at<cv::Vec3b>(34, 49), background);
    EXPECT_EQ(colours.at<cv::Vec3b>(34, 50), background);
    EXPECT_EQ(colours.at<cv::Vec3b>(35, 49), background);
}

TEST(GrabCutManager, ResetBetweenRuns) {
    GrabCutManager manager;
    manager.resetManager();  // nothing yet: stays empty, no mask from it
    // Foreground is black in a mask, so a count of 0 means that the empty manager yields no dark
    // pixel.
    EXPECT_EQ(cv::countNonZero(foregroundOf(manager.UIImageFromCVMat(manager.resultMaskToMatrix(Size(8, 8))))), 0);

    const Scene first = oneObject();
    ASSERT_TRUE(manager.doGrabCut(first.image, Rect(30, 22, 100, 76), 5));
    manager.resetManager();
    cv::Mat colours = manager.maskImageToMatrix(Size(160, 120));
    // Comparing three-channel matrices gives a three-channel result, with 255 wherever a channel
    // differs from (255, 255, 0), the colour of probable background.
    const cv::Mat notProbableBackground = colours != cv::Mat(colours.size(), CV_8UC3, cv::Scalar(255, 255, 0));
    // countNonZero accepts a single channel, hence the reshape, which lays the channels side by
    // side without copying.
    EXPECT_EQ(cv::countNonZero(notProbableBackground.reshape(1)), 0);

    // A later run of another picture owes nothing to the first.
    const Scene second = makeScene(160, 120, {{{50, 45}, {30, 25}}});
    // The manager is reused on purpose: the second ellipse lies up and left of the first, so
    // labels left over from the first run would lower the overlap.
    ImageRef mask = manager.doGrabCut(second.image, Rect(12, 12, 78, 68), 5);
    ASSERT_TRUE(mask);
    EXPECT_GE(intersectionOverUnion(foregroundOf(mask), second.truth), 0.9);
}

TEST(GrabCutManager, FractionalImageSizeIsKept) {
    const Scene scene = oneObject();
    // The pixel matrix stays 160 × 120; a mask size derived from its columns and rows would lose
    // the fractions.
    scene.image->setSize(Size(160.5, 120.7));
    ImageRef mask = GrabCutManager().doGrabCut(scene.image, Rect(30, 22, 100, 76), 2);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), Size(160.5, 120.7));
}

TEST(GrabCutManager, LabelPictureRefinesTheLastSegmentation) {
    const Scene scene = oneObject();
    GrabCutManager manager;
    // Later fills paint over earlier ones, leaving a black border, a grey block, a translucent
    // square in one corner of it and a white square in the middle.
    ImageRef labels = Image::makeByDrawing(Size(160, 120), [](GraphicsContext& ctx) {
        ctx.setFillColor(Color::black());
        ctx.fillRect(Rect(0, 0, 160, 120));
        ctx.setFillColor(Color::gray(0.5));  // neither sure label
        ctx.fillRect(Rect(20, 20, 120, 80));
        ctx.setFillColor(Color::white(0.5));  // translucent: neither
        ctx.fillRect(Rect(20, 20, 30, 30));
        ctx.setFillColor(Color::white());
        ctx.fillRect(Rect(70, 50, 20, 20));
    });
    EXPECT_FALSE(manager.doGrabCutWithMask(scene.image, labels, 3)) << "no segmentation to refine yet";

    ASSERT_TRUE(manager.doGrabCut(scene.image, Rect(30, 22, 100, 76), 1));
    // Read before the label picture is applied, because the next call changes the labels that the
    // manager keeps.
    const cv::Mat before = manager.maskImageToMatrix(Size(160, 120));
    const cv::Mat after = manager.cvMatMaskerFromUIImage(labels);
    ASSERT_EQ(after.size(), cv::Size(160, 120));
    EXPECT_EQ(after.at<uchar>(60, 80), cv::GC_FGD);  // white square, y up: rows 50..69
    EXPECT_EQ(after.at<uchar>(5, 5), cv::GC_BGD);
    // Grey and translucent pixels keep what the rectangle run gave them.
    const cv::Mat colours = manager.maskImageToMatrix(Size(160, 120));
    EXPECT_EQ(colours.at<cv::Vec3b>(40, 100), before.at<cv::Vec3b>(40, 100));
    // With y up, the translucent square at y 20..50 covers rows 70..99 and columns 20..49, so (90,
    // 35) falls inside it. The probe at (40, 100) lies in plain grey.
    EXPECT_EQ(colours.at<cv::Vec3b>(90, 35), before.at<cv::Vec3b>(90, 35));

    ImageRef mask = manager.doGrabCutWithMask(scene.image, labels, 3);
    ASSERT_TRUE(mask);
    EXPECT_GE(intersectionOverUnion(foregroundOf(mask), scene.truth), 0.9);
    // The image is 80 × 60, but the label picture and the kept labels are 160 × 120, so the call
    // must give no mask.
    EXPECT_FALSE(manager.doGrabCutWithMask(makeScene(80, 60, {}).image, labels, 3)) << "labels of another size";
}

// A render segments while the main thread resets: neither may see the
// other's half-written labels.
TEST(GrabCutManager, ResetWhileSegmenting) {
    const Scene scene = oneObject();
    GrabCutManager manager;
    // Atomic because one thread writes it while the other polls it.
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int i = 0; i < 3; ++i) {
            ImageRef mask = manager.doGrabCut(scene.image, Rect(30, 22, 100, 76), 2);
            EXPECT_TRUE(mask);
            // EXPECT_TRUE does not stop the lambda, so a null mask must be kept away from
            // foregroundOf.
            if (mask) {
                // The ellipse covers about 3500 pixels (pi × 40 × 28). Labels reset in the middle
                // of a run would be probable background and could leave the count near 0.
                EXPECT_GT(cv::countNonZero(foregroundOf(mask)), 1000);
            }
        }
        done = true;
    });
    while (!done) {
        manager.resetManager();
        manager.resultMaskToMatrix(Size(160, 120));
    }
    // The lambda holds references to locals, so the thread must end before they go out of scope.
    render.join();
}

// The brush road on a fresh rectangle run: the label picture's sure labels
// over the run's labels, then cv::grabCut from that mask, label for label.
// The run was of another picture of the same size, so models carried over
// from it instead of learnt afresh from the mask would show.
TEST(GrabCutManager, LabelPictureGivesOpenCvsAnswer) {
    const Scene scene = oneObject();
    const cv::Mat bgr = cv::imread(testing_support::examplePhotoPath("aloeL.jpg"), cv::IMREAD_COLOR);
    ASSERT_FALSE(bgr.empty()) << "missing picture";
    cv::Mat photo;
    // Both pictures need the same size, since the labels of the first run are reused for the
    // second.
    cv::resize(bgr, photo, cv::Size(160, 120), 0, 0, cv::INTER_AREA);
    cv::cvtColor(photo, photo, cv::COLOR_BGR2RGB);
    const ImageRef image = engine::ImageProcessing::sharedInstance().NSImageFromCVMat(photo);
    cv::Mat sceneRgbx = engine::ImageProcessing::sharedInstance().cvMatFromNSImage(scene.image), sceneRgb;
    // Drops the fourth channel and keeps the order of the other three; the clusters are learnt
    // from the same channel layout as the manager's input.
    cv::cvtColor(sceneRgbx, sceneRgb, cv::COLOR_BGRA2BGR);
    const cv::Rect rect(30, 22, 100, 76);

    // Grey keeps a label; white makes sure foreground, black sure background.
    cv::Mat picture(photo.size(), CV_8UC3, cv::Scalar::all(128));
    picture(cv::Rect(32, 24, 20, 30)).setTo(cv::Scalar::all(255));
    picture(cv::Rect(85, 50, 20, 20)).setTo(cv::Scalar::all(0));
    const ImageRef labelPicture = engine::ImageProcessing::sharedInstance().NSImageFromCVMat(picture);

    // cv::grabCut draws its initial clusters from the thread's generator. Seeding before both
    // stages, here and for the manager, makes the runs comparable however many numbers the earlier
    // stage drew.
    constexpr uint64_t kRectSeed = 0xabc, kMaskSeed = 0xdef;
    cv::Mat expected, bg, fg;
    cv::theRNG() = cv::RNG(kRectSeed);
    cv::grabCut(sceneRgb, expected, rect, bg, fg, 2, cv::GC_INIT_WITH_RECT);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            const cv::Vec3b p = picture.at<cv::Vec3b>(y, x);
            if (p == cv::Vec3b::all(255)) expected.at<uchar>(y, x) = cv::GC_FGD;
            else if (p == cv::Vec3b::all(0)) expected.at<uchar>(y, x) = cv::GC_BGD;
        }
    // Cloned here because the mask run below overwrites the labels and both models.
    cv::Mat carried = expected.clone(), carriedBg = bg.clone(), carriedFg = fg.clone();
    // GC_EVAL continues with the models of the scene instead of learning new ones. If this gave
    // the same labels, the test could not detect carried-over models, so the assertion below
    // requires a difference.
    cv::grabCut(photo, carried, cv::Rect(), carriedBg, carriedFg, 2, cv::GC_EVAL);
    cv::theRNG() = cv::RNG(kMaskSeed);
    cv::grabCut(photo, expected, cv::Rect(), bg, fg, 2, cv::GC_INIT_WITH_MASK);
    ASSERT_GT(cv::countNonZero(carried != expected), 0) << "the fixture cannot tell the models apart";

    GrabCutManager manager;
    cv::theRNG() = cv::RNG(kRectSeed);
    ASSERT_TRUE(manager.doGrabCut(scene.image, Rect(rect.x, rect.y, rect.width, rect.height), 2));
    cv::theRNG() = cv::RNG(kMaskSeed);
    const ImageRef mask = manager.doGrabCutWithMask(image, labelPicture, 2);
    ASSERT_TRUE(mask);
    // Sure and probable foreground are 1 and 3, the two odd labels, so the lowest bit times 255
    // gives the expected mask.
    EXPECT_EQ(cv::countNonZero(foregroundOf(mask) != (expected & 1) * 255), 0);
    const cv::Mat colours = manager.maskImageToMatrix(Size(photo.cols, photo.rows));
    // Indexed by label: sure background 0, sure foreground 1, probable background 2, probable
    // foreground 3. Comparing colours also catches a mix-up of sure and probable, which the mask
    // hides.
    static const cv::Vec3b kColours[] = {{0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {0, 0, 255}};
    int differing = 0;
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x)
            differing += colours.at<cv::Vec3b>(y, x) != kColours[expected.at<uchar>(y, x)];
    EXPECT_EQ(differing, 0);
}
