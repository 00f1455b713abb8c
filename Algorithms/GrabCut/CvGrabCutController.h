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
    // cols × rows points. A trimap at least the image's size is read over the
    // image's area. None when the matting refuses the matrices (empty, a
    // trimap smaller than the image, the wrong type).
    platform::ImageRef applyBayesianMattingInImage(const cv::Mat& image, const cv::Mat& maskImage) const;

    // ---- Segmentation tools (CvGrabCutControllerSegmentation.cpp)

    // Interactive GrabCut on the working image. A mark is a disc of radius 3
    // (working pixels) at a point given in points of the image passed to
    // setImage, measured from its top-left corner.
    void maskLabel(platform::Point point, bool foreground);
    // One GrabCut step: the first initialises the colour models from the
    // labels, later ones refine them; the marks act once. Returns at once
    // while a step runs, and skips (state unchanged) a step the labels
    // cannot support, such as one without any foreground or background.
    void nextIteration();
    // 1 where the labels are (probable) foreground, 0 elsewhere.
    cv::Mat getBinMask(const cv::Mat& labels) const;
    // The working image (black outside the foreground once a step has run)
    // with the marks tinted and the rectangle outlined. None without a
    // working image.
    platform::ImageRef getImage() const;
    // The cut-out, opaque: once a step has run, the foreground on black;
    // before that, the whole working image. None without a working image.
    platform::ImageRef getSaveImage() const;
    void resetImage() { reset(); }
    // Hooks called around each step; they do nothing.
    void dumpMask() const {}
    void dumpInfo() const {}
    // Accepted and ignored.
    void setMaskImage(const platform::ImageRef&) {}

    // A black-on-white mask turned white-on-black (transparent counts as
    // white, so it ends black), at twice the point size.
    platform::ImageRef getBWMaskImage(const platform::ImageRef& image) const;
    // Pure white stays white, every other pixel becomes black; same size.
    platform::ImageRef removeOtherPixelsFromBlacknWhiteImage(const platform::ImageRef& image) const;
    // The bright regions (grey above 100) with their holes filled, red on
    // black; nothing is dropped for being small.
    platform::ImageRef removeSmallContoursFromImage(const platform::ImageRef& image) const;
    // Watershed of the bright objects: a grey picture with a level per region.
    platform::ImageRef autoSegmentFindObjectsInImage(const platform::ImageRef& image) const;
    // blurImage × m + image × (1 − m) per channel, m the mask's value in
    // 0..1, so white shows the blurred picture. None unless all three are
    // pictures of one point size.
    platform::ImageRef mergeImageWithMask(const platform::ImageRef& image, const platform::ImageRef& blurImage,
                                          const platform::ImageRef& mask) const;
    // Shared-sampling AlphaMatte of an image file and a Trimap file as a grey
    // picture; the last two paths are not used. None when a file cannot be
    // read.
    platform::ImageRef applyMattingInImage(const char* image, const char* maskImage, const char* Fmask,
                                           const char* BMask) const;
    // Seamless cloning is not built: none, whatever the pictures.
    platform::ImageRef seamlessCloneImage(const platform::ImageRef& image, const platform::ImageRef& overlay) const;

    // ---- Objects found from strokes (CvGrabCutControllerObjects.cpp)

    // The FocusMask (of the stroke picture's size) joined from GrabCut, 5
    // iterations, in the bounding rectangle of each stroke group (grey value
    // over 100) of the stroke picture. Rectangles are clamped to the image,
    // and one that OpenCV refuses adds no foreground. No strokes give plain
    // white; a missing image or stroke picture gives none.
    platform::ImageRef autoFindObjectsInImage(const platform::ImageRef& image, const platform::ImageRef& mask);
    // The FocusMask pixels (CV_8UC4) of the labels at the size: labels 0
    // and 2 white, 1 and 3 black, read by row and column; white past the
    // labels' own size.
    cv::Mat resultMaskToMatrix(platform::Size size, const cv::Mat& mask) const;
    // The object rectangles of the last autoFindObjectsInImage; none before.
    std::shared_ptr<const std::vector<cv::Rect>> objectRects() const { return arrObjectsRect; }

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

// (B, G, R, 0) of hue, saturation and value, each 0..255.
cv::Scalar hsvToBgrScalar(int h, int s, int v);
// gGrayCanvas := grey 128 (CV_8UC3) of the matrix's size.
void fillGrayCanvas(const cv::Mat& matrix);
extern cv::Mat gGrayCanvas;

}  // namespace algorithms
