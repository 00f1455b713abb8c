/*
 * Prepares the input GrabCut takes and turns its labels into a picture. Rectangles are made usable
 * by truncatedRect and usableRect, runGrabCut updates labels and models in place, and focusMask
 * renders labels through resultPixels. Unusable input comes back as an empty matrix or rectangle,
 * and a refused run as false, so callers have to test the results.
 */
#include "Algorithms/GrabCut/GrabCutLabels.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>

#include "Algorithms/GrabCut/GrabCutSolver.h"
#include "engine/ImageProcessing.h"
#include "engine/Utils.h"

namespace algorithms::grabcut {

namespace {

// Converting a double beyond int's range is undefined, so the value is clamped first. NaN would
// pass through the clamp, which is why truncatedRect checks for finite values beforehand.
int truncated(double v) {
    constexpr double kLimit = 1 << 28;  // x + width stays an int
    return int(std::clamp(v, -kLimit, kLimit));
}

}  // namespace

cv::Size matrixSize(platform::Size size) {
    const double limit = platform::Image::kMaxSide;
    // The test is negated on purpose: comparisons with NaN are false, so a NaN side is rejected as
    // well.
    if (!(size.width >= 1 && size.height >= 1 && size.width <= limit && size.height <= limit)) return {};
    return {int(size.width), int(size.height)};
}

cv::Mat workingImage(const platform::ImageRef& image) {
    cv::Mat rgbx = engine::ImageProcessing::sharedInstance().cvMatFromNSImage(image);
    if (rgbx.empty()) return {};
    // Named for BGRA, it only drops the fourth byte: R, G, B stay in order.
    cv::Mat rgb;
    cv::cvtColor(rgbx, rgb, cv::COLOR_BGRA2BGR);
    return rgb;
}

cv::Rect truncatedRect(const platform::Rect& r) {
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return {};
    return {truncated(r.x()), truncated(r.y()), truncated(r.width()), truncated(r.height())};
}

cv::Rect usableRect(const cv::Rect& rect, cv::Size size, int minSide) {
    if (rect.width <= 0 || rect.height <= 0) return {};
    cv::Rect r = clampedAsOpenCv(rect, size);
    // A rectangle over all of a 10 × 8 image becomes (1, 1, 8, 6). If a side of the image is only
    // 2 pixels, nothing is left and the next check returns an empty rectangle.
    if (r == cv::Rect(cv::Point(0, 0), size)) r = cv::Rect(1, 1, size.width - 2, size.height - 2);
    if (r.width < std::max(minSide, 1) || r.height < std::max(minSide, 1)) return {};
    return r;
}

bool runGrabCut(const cv::Mat& image, cv::Mat& labels, const cv::Rect& rect, cv::Mat& bgModel, cv::Mat& fgModel,
                int iterationCount, int mode) {
    try {
        cv::grabCut(image, labels, rect, bgModel, fgModel, iterationCount, mode);
        return true;
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "GrabCut refused its input: %s\n", e.err.c_str());
        return false;
    }
}

cv::Mat resultPixels(platform::Size size, const cv::Mat& labels) {
    const cv::Size s = matrixSize(size);
    if (s.empty()) return {};
    cv::Mat out(s, CV_8UC4, cv::Scalar::all(255));
    const bool readable = !labels.empty() && labels.type() == CV_8U;
    // Labels of another type count as zero rows, which leaves the matrix plain white.
    const int rows = readable ? std::min(s.height, labels.rows) : 0;
    const int cols = readable ? std::min(s.width, labels.cols) : 0;
    for (int i = 0; i < rows; ++i) {
        const uchar* label = labels.ptr<uchar>(i);
        cv::Vec4b* px = out.ptr<cv::Vec4b>(i);
        for (int j = 0; j < cols; ++j) {
            switch (label[j]) {
                case cv::GC_BGD:
                case cv::GC_PR_BGD: break;
                case cv::GC_FGD:
                case cv::GC_PR_FGD: px[j] = cv::Vec4b(0, 0, 0, 255); break;
                default: px[j] = cv::Vec4b(0, 0, 0, 0); break;
            }
        }
    }
    return out;
}

platform::ImageRef focusMask(platform::Size size, const cv::Mat& labels) {
    platform::ImageRef mask = engine::ImageProcessing::sharedInstance().NSImageFromCVMat(resultPixels(size, labels));
    // Matrix sides are whole numbers, so a size of 100.5 × 80 is rendered from 100 × 80 pixels;
    // scaling restores the exact size asked for.
    if (mask && mask->size() != size) mask = engine::Utils::sharedUtils().scaleImage(mask, size);
    return mask;
}

}  // namespace algorithms::grabcut
