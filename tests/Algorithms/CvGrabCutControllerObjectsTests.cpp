#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/Algorithms/GrabCutScenes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using algorithms::CvGrabCutController;
using grabcut_scenes::foregroundOf;
using grabcut_scenes::intersectionOverUnion;
using grabcut_scenes::makeScene;
using namespace platform;

namespace {

// Strokes on black; each stroke path is filled (blobs) or stroked (loops).
ImageRef strokePicture(Size size, const Color& colour, const std::function<void(GraphicsContext&)>& strokes) {
    return Image::makeByDrawing(size, [&](GraphicsContext& ctx) {
        ctx.setFillColor(Color::black());
        ctx.fillRect(Rect(PointZero, size));
        ctx.setFillColor(colour);
        ctx.setStrokeColor(colour);
        ctx.setLineWidth(4);
        strokes(ctx);
    });
}

const Color kGreen(0, 1, 0);

}  // namespace

TEST(CvGrabCutControllerObjects, LabelsBecomeFocusMaskPixels) {
    const cv::Mat labels = (cv::Mat_<uchar>(1, 5) << 0, 1, 2, 3, 7);
    const cv::Mat px = CvGrabCutController().resultMaskToMatrix(Size(6.9, 2), labels);
    ASSERT_EQ(px.size(), cv::Size(6, 2));
    ASSERT_EQ(px.type(), CV_8UC4);
    const cv::Vec4b white(255, 255, 255, 255), black(0, 0, 0, 255);
    EXPECT_EQ(px.at<cv::Vec4b>(0, 0), white);
    EXPECT_EQ(px.at<cv::Vec4b>(0, 1), black);
    EXPECT_EQ(px.at<cv::Vec4b>(0, 2), white);
    EXPECT_EQ(px.at<cv::Vec4b>(0, 3), black);
    EXPECT_EQ(px.at<cv::Vec4b>(0, 4), cv::Vec4b(0, 0, 0, 0));
    // Past the labels nothing is read: background.
    EXPECT_EQ(px.at<cv::Vec4b>(0, 5), white);
    EXPECT_EQ(px.at<cv::Vec4b>(1, 0), white);
}

// Two separate blobs give two rectangles and two segmentations, joined.
TEST(CvGrabCutControllerObjects, TwoStrokeGroupsGiveTwoObjects) {
    const auto scene = makeScene(200, 120, {{{50, 60}, {25, 30}}, {{150, 60}, {25, 30}}});
    ImageRef strokes = strokePicture(Size(200, 120), kGreen, [](GraphicsContext& ctx) {
        ctx.fillRect(Rect(18, 24, 64, 72));
        ctx.fillRect(Rect(118, 24, 64, 72));
    });
    CvGrabCutController c;
    EXPECT_FALSE(c.objectRects());
    ImageRef mask = c.autoFindObjectsInImage(scene.image, strokes);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), Size(200, 120));
    ASSERT_TRUE(c.objectRects());
    EXPECT_EQ(c.objectRects()->size(), 2u);
    EXPECT_GE(intersectionOverUnion(foregroundOf(mask), scene.truth), 0.9);
}

// A closed loop has an outline and a hole; only the outline's rectangle stays.
TEST(CvGrabCutControllerObjects, ClosedLoopKeepsOnlyItsOutline) {
    const auto scene = makeScene(160, 120, {{{80, 60}, {40, 28}}});
    ImageRef strokes = strokePicture(Size(160, 120), kGreen, [](GraphicsContext& ctx) {
        ctx.strokeEllipse(Rect(28, 20, 104, 80));
    });
    CvGrabCutController c;
    ImageRef mask = c.autoFindObjectsInImage(scene.image, strokes);
    ASSERT_TRUE(mask);
    ASSERT_EQ(c.objectRects()->size(), 1u);
    const cv::Rect r = c.objectRects()->front();
    EXPECT_NEAR(r.x, 26, 2);
    EXPECT_NEAR(r.width, 108, 3);
    EXPECT_GE(intersectionOverUnion(foregroundOf(mask), scene.truth), 0.9);
}

// Each object's rectangle gets a full segmentation of five GrabCut
// iterations: the result is OpenCV's own five-iteration GrabCut of the
// stroke's bounding rectangle (its random start seeded alike for both). A
// second object cut by the rectangle's corner keeps the models moving after
// the first iteration.
TEST(CvGrabCutControllerObjects, EachObjectGetsFiveIterations) {
    const auto scene = makeScene(160, 120, {{{80, 60}, {40, 28}}, {{140, 100}, {30, 30}}});
    const Rect blob(30, 3, 125, 95);  // lower-left origin: rows 22..116
    ImageRef strokes = strokePicture(Size(160, 120), kGreen, [&](GraphicsContext& ctx) { ctx.fillRect(blob); });
    CvGrabCutController c;
    cv::Mat rgb;
    cv::cvtColor(c.cvMatFromUIImage(scene.image), rgb, cv::COLOR_BGRA2BGR);
    cv::Mat labels, bgModel, fgModel;
    cv::theRNG().state = 0x1234;
    cv::grabCut(rgb, labels, cv::Rect(30, 22, 125, 95), bgModel, fgModel, 5, cv::GC_INIT_WITH_RECT);
    const cv::Mat expected = (labels & 1) * 255;

    cv::theRNG().state = 0x1234;
    ImageRef mask = c.autoFindObjectsInImage(scene.image, strokes);
    ASSERT_TRUE(mask);
    ASSERT_EQ(c.objectRects()->size(), 1u);
    EXPECT_EQ(c.objectRects()->front(), cv::Rect(30, 22, 125, 95));
    EXPECT_EQ(cv::countNonZero(foregroundOf(mask) != expected), 0);
}

using testing_support::PrintTo;

struct NoStrokeCase {
    const char* name;
    Color colour;
};

class NoObjects : public testing::TestWithParam<NoStrokeCase> {};

// Strokes at grey 100 or less are ignored (pure blue reads 76): plain white.
TEST_P(NoObjects, GiveAPlainWhiteMask) {
    const auto scene = makeScene(120, 90, {{{60, 45}, {30, 20}}});
    ImageRef strokes = strokePicture(Size(120, 90), GetParam().colour, [](GraphicsContext& ctx) {
        ctx.fillRect(Rect(20, 20, 80, 50));
    });
    CvGrabCutController c;
    ImageRef mask = c.autoFindObjectsInImage(scene.image, strokes);
    ASSERT_TRUE(mask);
    EXPECT_EQ(cv::countNonZero(foregroundOf(mask)), 0);
    EXPECT_TRUE(c.objectRects()->empty());
}

INSTANTIATE_TEST_SUITE_P(Strokes, NoObjects,
                         testing::Values(NoStrokeCase{"none", Color::black()}, NoStrokeCase{"blue", Color(0, 0, 1)}),
                         [](const testing::TestParamInfo<NoStrokeCase>& info) { return std::string(info.param.name); });

TEST(CvGrabCutControllerObjects, OddInputsAreSafe) {
    CvGrabCutController c;
    const auto scene = makeScene(120, 90, {{{60, 45}, {30, 20}}});
    ImageRef everywhere = strokePicture(Size(120, 90), kGreen, [](GraphicsContext& ctx) { ctx.fillRect(Rect(0, 0, 120, 90)); });
    ImageRef dot = strokePicture(Size(120, 90), kGreen, [](GraphicsContext& ctx) { ctx.fillRect(Rect(10, 10, 1, 1)); });
    EXPECT_FALSE(c.autoFindObjectsInImage(nullptr, everywhere));
    EXPECT_FALSE(c.autoFindObjectsInImage(scene.image, nullptr));
    // Strokes over the whole picture, and a stroke too small to segment.
    for (const ImageRef& strokes : {everywhere, dot}) {
        ImageRef mask = c.autoFindObjectsInImage(scene.image, strokes);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->size(), Size(120, 90));
    }
    // A stroke picture larger than the image: its rectangles are clamped.
    ImageRef wide = strokePicture(Size(240, 90), kGreen, [](GraphicsContext& ctx) { ctx.fillRect(Rect(20, 10, 200, 70)); });
    ImageRef mask = c.autoFindObjectsInImage(scene.image, wide);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), Size(240, 90));
}

// Nested and overlapping stroke groups, in the order the contours come:
// an L below and right of a frame (its rectangle overlaps the frame's, no
// containment either way), the frame's outline, the frame's hole, a blob in
// the hole, and an L in the hole whose rectangle holds the blob's. A new
// rectangle is dropped only when every listed one contains it, so the hole
// stays (the first L does not contain it) and the inner L replaces the blob.
TEST(CvGrabCutControllerObjects, NestedAndOverlappingGroupsMergeByTheListedRectangles) {
    const auto scene = makeScene(200, 160, {{{70, 95}, {30, 30}}});
    ImageRef strokes = strokePicture(Size(200, 160), kGreen, [](GraphicsContext& ctx) {
        ctx.fillRect(Rect(100, 5, 90, 6));  // the outer L
        ctx.fillRect(Rect(184, 5, 6, 75));
        ctx.strokeRect(Rect(10, 40, 120, 110));  // the frame
        ctx.fillRect(Rect(60, 80, 20, 20));      // the blob
        ctx.fillRect(Rect(30, 50, 6, 70));       // the inner L
        ctx.fillRect(Rect(30, 50, 70, 6));
    });
    CvGrabCutController c;
    ASSERT_TRUE(c.autoFindObjectsInImage(scene.image, strokes));
    ASSERT_TRUE(c.objectRects());
    // Rows from the top; the blob's rectangle (60, 60, 20, 20) is gone.
    const std::vector<cv::Rect> expected = {cv::Rect(100, 80, 90, 75), cv::Rect(8, 8, 124, 114),
                                            cv::Rect(11, 11, 118, 108), cv::Rect(30, 40, 70, 70)};
    EXPECT_EQ(*c.objectRects(), expected);
}
