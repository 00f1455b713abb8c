#pragma once
// The editing screen's way into the mask algorithms that work on OpenCV
// matrices: the GrabCut working state, the image/matrix bridge, the trimap
// from painted strokes and the matting bridge, and the segmentation tools.

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Image.h"
#include "platform/graphics/BitmapImage.h"

namespace algorithms {

class CvGrabCutController {
public:
    CvGrabCutController() = default;

    // ---- State (CvGrabCutController.cpp)

    // Rebuilds the working image at half the image's point size (R, G, B)
    // and every derived matrix, then reset(). An image whose half size has
    // a side under 2 pixels leaves the working state empty.
    void setImage(const platform::ImageRef& image);
    // Labels back to background with the rectangle one pixel in from the
    // border as probable foreground, no marks, models to be initialised.
    void reset();
    // Labels from `rect`, clamped to the working image. No-op while empty.
    void setRectInMask();

    bool processing() const { return processing_; }
    void setProcessing(bool p) { processing_ = p; }
    int32_t iterCount() const { return iterCount_; }
    void setIterCount(int32_t n) { iterCount_ = n; }

    // ---- Bridge between platform images and matrices (CvGrabCutController.cpp)

    platform::BitmapImageRef getCgiImageRef(const platform::ImageRef& image) const;
    // CV_8UC4, rows × cols = point height × point width (truncated); bytes
    // R, G, B and a skipped byte. Empty for an image without pixels.
    cv::Mat cvMatFromUIImage(const platform::ImageRef& image) const;
    // Grey for one channel, RGB for three or four; cols × rows points.
    // None for an empty matrix or another type.
    platform::ImageRef UIImageFromCVMat(const cv::Mat& mat) const;

    // ---- Trimap and matting bridge (CvGrabCutControllerTrimap.cpp)
    // None of these reads or changes the object's state.

    // A new image of the background's point size: the background, then the
    // up image stretched over it. The rectangle is not used. None without a
    // drawable background.
    platform::ImageRef addImageToBackgroundImage(const platform::ImageRef& background,
                                                 const platform::ImageRef& upimage,
                                                 const platform::Rect& rect) const;
    // The Trimap picture of a stroke picture (strokes grey 128 on black):
    // 255 inside each closed stroke loop, 128 on the strokes and in a band 10
    // pixels wide along each loop's outline, 0 elsewhere. All black when
    // there are no strokes; none for a picture without pixels.
    platform::ImageRef autoGenerateTrimapImage(const platform::ImageRef& image) const;
    // Every pixel reduced to pure white (255), pure black (0) or grey 128,
    // opaque; the input's point size. None for an image without pixels.
    platform::ImageRef removeOtherPixelsFromTrimapImage(const platform::ImageRef& image) const;
    // The AlphaMatte of shared-sampling matting as a grey picture of
    // cols × rows points; none when the matting refuses the matrices (empty,
    // of different sizes or of the wrong type).
    platform::ImageRef applyBayesianMattingInImage(const cv::Mat& image, const cv::Mat& maskImage) const;

    // ---- Segmentation tools

    // ---- Objects found from strokes

    // Drawing colours, in the channel order of the matrix they go into.
    static const cv::Scalar kForegroundTintColor;
    static const cv::Scalar kBackgroundTintColor;
    static const cv::Scalar kRectOutlineColor;
    static const cv::Scalar kTrimapInsideColor;
    static const cv::Scalar kTrimapBandColor;

private:
    cv::Mat inputImage;    // working image, CV_8UC3, R, G, B
    cv::Mat image_canvas;  // declared, unused
    cv::Mat mask;          // GrabCut labels, CV_8U
    cv::Mat bgdModel;
    cv::Mat fgdModel;
    cv::Mat foreground;    // declared, unused
    cv::Mat mFG;           // every pixel kForegroundTintColor
    cv::Mat mBG;           // every pixel kBackgroundTintColor
    cv::Mat m255;          // every pixel 255
    cv::Rect rect;         // GrabCut rectangle in working-image pixels
    cv::Mat fgdPxls;       // 1 where marked foreground
    cv::Mat bgdPxls;       // 1 where marked background
    bool initialized = false;
    std::atomic<bool> processing_{false};
    int32_t iterCount_ = 0;
    std::shared_ptr<std::vector<cv::Rect>> arrObjectsRect;  // none until objects are found
};

}  // namespace algorithms
