/*
 * Builds noisy pictures with known ellipses and measures how well a mask matches them. The
 * background is painted first, the ellipses are drawn into a truth mask, and that mask then
 * decides which pixels get object colours. Masks under test are inverted to the same
 * 255-for-object form before the overlap is taken.
 */
#include "tests/Algorithms/GrabCutScenes.h"

#include <opencv2/imgproc.hpp>

#include "engine/ImageProcessing.h"

namespace grabcut_scenes {

Scene makeScene(int w, int h, const std::vector<Object>& objects) {
    // A fixed local seed keeps the noise independent of cv::theRNG, which tests reseed.
    cv::RNG rng(12345);
    cv::Mat rgb(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Diagonal bands 6 pixels wide: x + y = 5 gives 0, 6 gives 25.
            const int stripe = ((x + y) / 6) % 2 ? 25 : 0;
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(50 + rng.uniform(-20, 20) - stripe),
                                                cv::saturate_cast<uchar>(130 + rng.uniform(-30, 30) - stripe),
                                                cv::saturate_cast<uchar>(80 + rng.uniform(-25, 25)));
        }
    cv::Mat truth(h, w, CV_8U, cv::Scalar(0));
    // Axes are half lengths; overlapping ellipses merge, and an empty list leaves pure background.
    for (const Object& o : objects) cv::ellipse(truth, o.center, o.axes, 0, 0, 360, cv::Scalar(255), cv::FILLED);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!truth.at<uchar>(y, x)) continue;
            // Cells of 5 × 5: (75, 60) gives 27 % 3 = 0, a spot; (80, 60) gives 28 % 3 = 1, plain.
            const bool spot = (x / 5 + y / 5) % 3 == 0;
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>((spot ? 235 : 200) + rng.uniform(-20, 20)),
                                                cv::saturate_cast<uchar>((spot ? 160 : 80) + rng.uniform(-25, 25)),
                                                cv::saturate_cast<uchar>(40 + rng.uniform(-20, 20)));
        }
    return {engine::ImageProcessing::sharedInstance().NSImageFromCVMat(rgb), truth};
}

cv::Mat foregroundOf(const platform::ImageRef& focusMask) {
    cv::Mat rgbx = engine::ImageProcessing::sharedInstance().cvMatFromNSImage(focusMask);
    cv::Mat grey, fg;
    cv::cvtColor(rgbx, grey, cv::COLOR_RGBA2GRAY);
    // Inverted: black (0) becomes 255, white becomes 0.
    cv::threshold(grey, fg, 127, 255, cv::THRESH_BINARY_INV);
    return fg;
}

double intersectionOverUnion(const cv::Mat& a, const cv::Mat& b) {
    const double both = cv::countNonZero(a & b), either = cv::countNonZero(a | b);
    // Two empty masks give 0 instead of dividing by zero.
    return either > 0 ? both / either : 0;
}

}  // namespace grabcut_scenes
