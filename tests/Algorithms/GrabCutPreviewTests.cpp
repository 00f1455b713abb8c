// The auto rectangle's mask of a preview-sized picture must be a plain
// full-size GrabCut's of the same rectangle, however doGrabCut gets there.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <ostream>
#include <functional>
#include <string>

#include "Algorithms/GrabCut/GrabCutManager.h"
#include "engine/ImageProcessing.h"
#include "tests/Algorithms/GrabCutScenes.h"
#include "tests/support/Fixtures.h"

using algorithms::GrabCutManager;
using grabcut_scenes::foregroundOf;
using namespace platform;

namespace {

constexpr int kPreviewWidth = 1200;
// GrabCut seeds its colour clusters from the thread's generator: a fixed seed
// keeps both runs the same from one test run to the next.
constexpr uint64_t kSeed = 0x12345;

// A photograph scaled to the preview's width, as the editing screen shows it
// (or narrower, where a full-size reference cut would be slow).
ImageRef previewOfPhoto(const std::string& name, int width = kPreviewWidth) {
    cv::Mat bgr = cv::imread(testing_support::examplePhotoPath(name), cv::IMREAD_COLOR);
    if (bgr.empty()) return nullptr;
    cv::Mat rgba, scaled;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    const double f = double(width) / rgba.cols;
    cv::resize(rgba, scaled, cv::Size(), f, f, f < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return engine::ImageProcessing::sharedInstance().NSImageFromCVMat(scaled);
}

// The labels of a plain full-size GrabCut run, the reference.
cv::Mat fullSizeLabels(const ImageRef& image, const cv::Rect& rect) {
    cv::Mat rgbx = engine::ImageProcessing::sharedInstance().cvMatFromNSImage(image), rgb, labels, bg, fg;
    cv::cvtColor(rgbx, rgb, cv::COLOR_BGRA2BGR);
    cv::theRNG() = cv::RNG(kSeed);
    cv::grabCut(rgb, labels, rect, bg, fg, 5, cv::GC_INIT_WITH_RECT);
    return labels;
}

struct PreviewCase {
    const char* name;
    std::function<ImageRef()> picture;
    cv::Rect2d rect;  // as fractions of the picture's sides
    friend void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }
};

class GrabCutPreview : public testing::TestWithParam<PreviewCase> {};

TEST_P(GrabCutPreview, MaskMatchesFullSizeGrabCut) {
    const ImageRef image = GetParam().picture();
    ASSERT_TRUE(image) << "missing picture";
    const Size s = image->size();
    const cv::Rect2d f = GetParam().rect;
    const cv::Rect rect(int(f.x * s.width), int(f.y * s.height), int(f.width * s.width), int(f.height * s.height));

    GrabCutManager manager;
    cv::theRNG() = cv::RNG(kSeed);
    const ImageRef mask = manager.doGrabCut(image, Rect(rect.x, rect.y, rect.width, rect.height), 5);
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->size(), s);
    const cv::Mat ours = foregroundOf(mask);
    const cv::Mat expected = fullSizeLabels(image, rect);
    EXPECT_EQ(cv::countNonZero(ours != (expected & 1) * 255), 0);

    // The kept labels are full size and say what the mask says, with sure
    // background only outside the rectangle, as a full-size run leaves them.
    const cv::Mat colours = manager.maskImageToMatrix(s);
    ASSERT_EQ(colours.size(), ours.size());
    static const cv::Scalar kColours[] = {{0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {0, 0, 255}};
    for (int label = 0; label < 4; ++label) {
        cv::Mat shown;
        cv::inRange(colours, kColours[label], kColours[label], shown);
        EXPECT_EQ(cv::countNonZero(shown != (expected == label)), 0) << "label " << label;
    }
    EXPECT_EQ(cv::countNonZero(foregroundOf(manager.UIImageFromCVMat(manager.resultMaskToMatrix(s))) != ours), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GrabCutPreview,
    testing::Values(
        PreviewCase{"oneObject",
                    [] { return grabcut_scenes::makeScene(1200, 800, {{{600, 400}, {300, 210}}}).image; },
                    {0.2, 0.18, 0.6, 0.64}},
        PreviewCase{"twoObjects",
                    [] {
                        return grabcut_scenes::makeScene(1200, 800, {{{420, 380}, {200, 150}}, {{800, 450}, {170, 230}}})
                            .image;
                    },
                    {0.15, 0.15, 0.7, 0.7}},
        PreviewCase{"flowerPot", [] { return previewOfPhoto("aloeL.jpg"); }, {0.53, 0.71, 0.32, 0.28}},
        PreviewCase{"orangeSlice", [] { return previewOfPhoto("fruits.jpg", 800); }, {0.13, 0.07, 0.6, 0.92}}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

}  // namespace
