#pragma once
// GrabCut inside one rectangle (the auto-rectangle mode) or from a painted
// label picture, giving a FocusMask: foreground black, the rest white.
//
// The labels and colour models of the last segmentation are kept between
// calls. A segmentation works on its own copies and stores them when it is
// done, so resetManager() on the main thread may run while a render segments.

#include <opencv2/core.hpp>

#include <cstdint>
#include <mutex>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/graphics/BitmapImage.h"

namespace algorithms {

class GrabCutManager {
public:
    GrabCutManager() = default;

    // The rectangle is in the image's points with a top-left origin; its
    // sides are truncated, it is clamped to the image as cv::grabCut clamps
    // it, and one covering the whole image keeps a one-pixel border. None
    // (and the kept state unchanged) for an image without pixels, a
    // rectangle empty after clamping, or a segmentation that cannot be made
    // (no pixels inside or outside to model). The labels are cv::grabCut's,
    // drawn from the thread's generator as it draws.
    platform::ImageRef doGrabCut(const platform::ImageRef& image, const platform::Rect& foregroundBound,
                                 int32_t iterationCount);
    // Refines the last segmentation with the label picture's pure opaque
    // white (sure foreground) and black (sure background). None when there
    // is no segmentation of the image's size or OpenCV refuses.
    platform::ImageRef doGrabCutWithMask(const platform::ImageRef& image, const platform::ImageRef& maskImage,
                                         int32_t iterationCount);
    // Every label to probable background, the models to zero; empty stays empty.
    void resetManager();

    // The FocusMask pixels (CV_8UC4) of the kept labels at the size.
    cv::Mat resultMaskToMatrix(platform::Size size);
    // CV_8UC3 of the size: background (0, 255, 0), foreground (255, 0, 0),
    // probable background (255, 255, 0), probable foreground (0, 0, 255).
    cv::Mat maskImageToMatrix(platform::Size size);
    // Writes the label picture's sure labels into the kept labels (the
    // picture drawn at their size) and returns a copy of them; empty while
    // there are none.
    cv::Mat cvMatMaskerFromUIImage(const platform::ImageRef& maskImage);
    // CV_8U of the image's point size: the image drawn in grey.
    cv::Mat cvMatGrayFromUIImage(const platform::ImageRef& image);

    platform::BitmapImageRef getCgiImageRef(const platform::ImageRef& image) const;
    cv::Mat cvMatFromUIImage(const platform::ImageRef& image) const;
    platform::ImageRef UIImageFromCVMat(const cv::Mat& mat) const;

    // Nothing sets it; it stays none.
    platform::ImageRef blackMaskImage() const { return blackMaskImage_; }
    void setBlackMaskImage(platform::ImageRef image) { blackMaskImage_ = std::move(image); }


private:
    // Runs GrabCut on this call's own labels and models, then keeps them.
    platform::ImageRef segment(const platform::ImageRef& image, const cv::Mat& rgb, cv::Mat labels, cv::Mat bg,
                               cv::Mat fg, const cv::Rect& rect, int32_t iterationCount, int mode);
    // Keeps a finished segmentation's labels and models; its FocusMask picture.
    platform::ImageRef keep(const platform::ImageRef& image, const cv::Mat& labels, const cv::Mat& bg,
                            const cv::Mat& fg);

    std::mutex mutex_;  // guards the three matrices
    cv::Mat mask;       // GrabCutLabels of the last segmentation
    cv::Mat bgModel;
    cv::Mat fgModel;
    platform::ImageRef blackMaskImage_;
};

}  // namespace algorithms
