#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <functional>
#include <future>

#include "Algorithms/AutoFocus.h"
#include "platform/TemporaryDirectory.h"
#include "tests/support/Fixtures.h"

using namespace algorithms;
using platform::ImageRef;
using testing_support::pixelAt;

namespace {

const cv::Size kPreview(240, 180);

// An orange disc with a soft edge on a blue ground (as R, G, B bytes).
ImageRef preview(cv::Point centre, int radius) {
    cv::Mat m(kPreview, CV_8UC3, cv::Scalar(40, 90, 200));
    cv::circle(m, centre, radius, cv::Scalar(230, 140, 40), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(m, m, cv::Size(), 1.5);
    return CvGrabCutController().UIImageFromCVMat(m);
}

// The painting along the disc's edge: grey 128, 15 pixels wide, on black.
ImageRef strokesAlong(cv::Point centre, int radius) {
    cv::Mat m(kPreview, CV_8UC3, cv::Scalar::all(0));
    cv::circle(m, centre, radius, cv::Scalar::all(128), 15, cv::LINE_AA);
    return CvGrabCutController().UIImageFromCVMat(m);
}

AutoFocusResult quietly(const ImageRef& image, const ImageRef& strokes) {
    testing::internal::CaptureStdout();
    AutoFocusResult r = runAutoFocus(CvGrabCutController(), image, strokes);
    testing::internal::GetCapturedStdout();
    return r;
}

void expectFocusOn(const AutoFocusResult& r, cv::Point inside, cv::Point outside) {
    ASSERT_EQ(r.failure, AutoFocusFailure::None);
    ASSERT_TRUE(r.focusMask);
    EXPECT_EQ(r.focusMask->size(), platform::Size(kPreview.width, kPreview.height));
    EXPECT_LT(pixelAt(*r.focusMask, inside.x, inside.y).r, 20) << "the subject is not in focus";
    EXPECT_GT(pixelAt(*r.focusMask, outside.x, outside.y).r, 235) << "the background is not white";
}

TEST(AutoFocus, StrokesAlongAnEdgeFocusTheSubject) {
    const cv::Point centre(120, 90);
    const AutoFocusResult r = quietly(preview(centre, 50), strokesAlong(centre, 50));
    expectFocusOn(r, centre, {10, 10});
    if (r.focusMask) r.focusMask->bitmap().save(QString::fromStdString(testing_support::artifactPath("autofocus-mask.png")));

    // Nothing of the run is left behind.
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(platform::temporaryDirectory()))
        leftovers += entry.path().filename().string().rfind("autofocus-", 0) == 0;
    EXPECT_EQ(leftovers, 0);
}

TEST(AutoFocus, OverlappingRunsKeepTheirOwnFiles) {
    const cv::Point left(70, 90), right(170, 90);
    testing::internal::CaptureStdout();
    auto a = std::async(std::launch::async,
                        [&] { return runAutoFocus(CvGrabCutController(), preview(left, 40), strokesAlong(left, 40)); });
    auto b = std::async(std::launch::async, [&] {
        return runAutoFocus(CvGrabCutController(), preview(right, 40), strokesAlong(right, 40));
    });
    const AutoFocusResult ra = a.get(), rb = b.get();
    testing::internal::GetCapturedStdout();
    expectFocusOn(ra, left, right);
    expectFocusOn(rb, right, left);
}

TEST(AutoFocus, FailuresGiveNoMask) {
    const cv::Point centre(120, 90);
    const ImageRef image = preview(centre, 50), strokes = strokesAlong(centre, 50);
    const ImageRef black = testing_support::solidImage(kPreview.width, kPreview.height, platform::Color::black());
    const struct {
        ImageRef image, strokes;
        AutoFocusFailure failure;
    } cases[] = {
        {nullptr, strokes, AutoFocusFailure::NoImage},
        {std::make_shared<platform::Image>(), strokes, AutoFocusFailure::NoImage},
        {image, nullptr, AutoFocusFailure::NoStrokes},
        {testing_support::solidImage(8, 30, platform::Color::white()), strokes, AutoFocusFailure::TooSmall},
        {testing_support::solidImage(2, 2, platform::Color::white()), strokes, AutoFocusFailure::TooSmall},
    };
    for (const auto& c : cases) {
        const AutoFocusResult r = quietly(c.image, c.strokes);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_FALSE(r.focusMask);
    }
}

// Strokes that end at the picture's edge, grey 128 and 15 pixels wide on
// black: an arc over a subject the bottom edge cuts, a line across the
// lower left corner, a line from the top edge to the bottom one.
ImageRef strokesOf(const std::function<void(cv::Mat&)>& draw) {
    cv::Mat m(kPreview, CV_8UC3, cv::Scalar::all(0));
    draw(m);
    return CvGrabCutController().UIImageFromCVMat(m);
}
const cv::Point kCut(120, 180);  // the centre of a disc the bottom edge halves
ImageRef arcOverTheCutDisc() {
    return strokesOf([](cv::Mat& m) {
        cv::ellipse(m, kCut, cv::Size(60, 60), 0, 180, 360, cv::Scalar::all(128), 15, cv::LINE_AA);
    });
}

// The trimap of each painting, looked at inside, outside and on the strokes.
TEST(AutoFocus, ThePicturesEdgeClosesAnOutlineThatMeetsIt) {
    const CvGrabCutController controller;
    struct Case {
        const char* name;
        ImageRef strokes;
        cv::Point inside, outside, onStroke;
    };
    const Case cases[] = {
        {"arc over a subject the edge cuts", arcOverTheCutDisc(), {120, 160}, {10, 10}, {120, 120}},
        {"lower left corner cut off", strokesOf([](cv::Mat& m) {
             cv::line(m, {0, 100}, {80, 180}, cv::Scalar::all(128), 15, cv::LINE_AA);
         }),
         {10, 170}, {200, 40}, {40, 140}},
        {"closed ring away from the edge", strokesAlong({120, 90}, 50), {120, 90}, {10, 10}, {170, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageRef looped = controller.autoGenerateTrimapImage(c.strokes);
        const ImageRef trimap = closeOutlinesAtThePictureEdge(controller, c.strokes, looped);
        ASSERT_TRUE(trimap);
        EXPECT_EQ(trimap->size(), looped->size());
        EXPECT_EQ(pixelAt(*trimap, c.inside.x, c.inside.y).r, 255) << "inside";
        EXPECT_EQ(pixelAt(*trimap, c.outside.x, c.outside.y).r, 0) << "outside";
        EXPECT_EQ(pixelAt(*trimap, c.onStroke.x, c.onStroke.y).r, 128) << "on the stroke";
    }
    // A line from edge to edge halves the picture: no side is the subject's.
    const ImageRef halves = strokesOf([](cv::Mat& m) {
        cv::line(m, {120, 0}, {120, 179}, cv::Scalar::all(128), 15, cv::LINE_AA);
    });
    EXPECT_FALSE(closeOutlinesAtThePictureEdge(controller, halves, controller.autoGenerateTrimapImage(halves)));
    const AutoFocusResult r = quietly(preview({60, 90}, 40), halves);
    EXPECT_EQ(r.failure, AutoFocusFailure::OpenOutline);
    EXPECT_FALSE(r.focusMask);
}

// The half-length portrait's outline: the subject that the bottom edge
// cuts stays in focus.
TEST(AutoFocus, AnOutlineEndingAtTheEdgeFocusesTheSubjectItCloses) {
    const AutoFocusResult r = quietly(preview(kCut, 60), arcOverTheCutDisc());
    expectFocusOn(r, {120, 160}, {10, 10});
    EXPECT_GT(pixelAt(*r.focusMask, 230, 170).r, 235) << "beside the subject, at the edge too";
}

// Strokes that close no loop give a trimap of background only, which is
// matted like any other: nothing stays in focus.
TEST(AutoFocus, StrokesWithoutALoopPutEverythingOutOfFocus) {
    const cv::Point centre(120, 90);
    const ImageRef black = testing_support::solidImage(kPreview.width, kPreview.height, platform::Color::black());
    const AutoFocusResult r = quietly(preview(centre, 50), black);
    ASSERT_EQ(r.failure, AutoFocusFailure::None);
    ASSERT_TRUE(r.focusMask);
    EXPECT_EQ(r.focusMask->size(), platform::Size(kPreview.width, kPreview.height));
    for (const cv::Point p : {centre, cv::Point(10, 10), cv::Point(230, 170)})
        EXPECT_GT(pixelAt(*r.focusMask, p.x, p.y).r, 250) << p;
}

}  // namespace

