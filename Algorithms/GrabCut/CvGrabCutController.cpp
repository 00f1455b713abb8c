/*
 * Keeps a half-size working image together with a label mask and layers that must match its size.
 * setImage replaces the image and ends in reset, which rebuilds the rest and has setRectInMask
 * turn the rectangle into labels. Conversions between image kinds go to the engine's shared
 * objects.
 */
#include "Algorithms/GrabCut/CvGrabCutController.h"

#include <opencv2/imgproc.hpp>

#include "Algorithms/GrabCut/GrabCutLabels.h"
#include "engine/ImageProcessing.h"
#include "engine/Utils.h"

namespace algorithms {

using platform::ImageRef;

const cv::Scalar CvGrabCutController::kForegroundTintColor(0, 0, 255);
const cv::Scalar CvGrabCutController::kBackgroundTintColor(255, 0, 0);
const cv::Scalar CvGrabCutController::kRectOutlineColor(0, 255, 0);
const cv::Scalar CvGrabCutController::kTrimapInsideColor(255, 255, 255);
const cv::Scalar CvGrabCutController::kTrimapBandColor(128, 128, 128);

// The bridge is the engine's conversion: one point per element, drawn
// through RGB over black.
platform::BitmapImageRef CvGrabCutController::getCgiImageRef(const ImageRef& image) const {
    return engine::Utils::sharedUtils().getCgiImageRef(image);
}

cv::Mat CvGrabCutController::cvMatFromUIImage(const ImageRef& image) const {
    return engine::ImageProcessing::sharedInstance().cvMatFromNSImage(image);
}

ImageRef CvGrabCutController::UIImageFromCVMat(const cv::Mat& mat) const {
    return engine::ImageProcessing::sharedInstance().NSImageFromCVMat(mat);
}

void CvGrabCutController::setImage(const ImageRef& image) {
    // Dropped first, so a null, invalid or too small image leaves both empty, and reset then makes
    // empty layers and an empty rectangle.
    inputImage.release();
    mask.release();
    if (image && image->isValid()) {
        // A copy, so the caller's image keeps its size.
        ImageRef half = image->copy();
        platform::Size size(image->size().width / 2, image->size().height / 2);
        half = engine::Utils::sharedUtils().scaleImage(half, size);
        const cv::Mat rgb = grabcut::workingImage(half);
        if (rgb.rows >= 2 && rgb.cols >= 2) {
            inputImage = rgb;
            // create leaves the labels unset; reset below fills them.
            mask.create(inputImage.size(), CV_8U);
        }
    }
    reset();
}

void CvGrabCutController::reset() {
    if (!mask.empty()) mask.setTo(cv::GC_BGD);
    const cv::Size size = inputImage.size();
    bgdPxls = cv::Mat::zeros(size, CV_8U);
    fgdPxls = cv::Mat::zeros(size, CV_8U);
    mFG = cv::Mat(size, CV_8UC3, kForegroundTintColor);
    mBG = cv::Mat(size, CV_8UC3, kBackgroundTintColor);
    m255 = cv::Mat(size, CV_8U, cv::Scalar(255));
    // Keeps a one-pixel rim as definite background: 100 by 80 gives (1, 1, 98, 78). A side of 2
    // leaves no extent, so no probable foreground is marked.
    rect = inputImage.empty() ? cv::Rect() : cv::Rect(1, 1, inputImage.cols - 2, inputImage.rows - 2);
    setRectInMask();
    initialized = false;
    iterCount_ = 0;
}

void CvGrabCutController::setRectInMask() {
    if (mask.empty()) return;
    // Wipes every earlier label, not just those outside the rectangle.
    mask.setTo(cv::GC_BGD);
    rect.x = std::max(rect.x, 0);
    rect.y = std::max(rect.y, 0);
    // Relies on x being raised to 0 already. With 100 columns, x 90 and width 30 become width 10;
    // x 120 gives -20, and the test below then marks nothing.
    rect.width = std::min(rect.width, inputImage.cols - rect.x);
    rect.height = std::min(rect.height, inputImage.rows - rect.y);
    if (rect.width > 0 && rect.height > 0) mask(rect).setTo(cv::GC_PR_FGD);
}

}  // namespace algorithms
