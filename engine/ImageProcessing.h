#pragma once
// The engine's shared, stateless image-processing object: matrix
// conversions, flips, blurs and mask operations. Reached through
// ImageProcessing::sharedInstance().

#include <opencv2/core.hpp>

#include <functional>

#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/filters/FilterImage.h"

namespace engine {

class ImageProcessing {
public:
    // Made on first use, thread-safely.
    static ImageProcessing& sharedInstance();

    // ---- Conversions (ImageProcessingConversions.cpp)

    // CV_8UC4, rows = point height and columns = point width (truncated),
    // bytes r, g, b and a fourth byte that carries no alpha (255), drawn
    // over black, rows continuous from the top. Empty for an image without
    // pixels or a side under one point.
    cv::Mat cvMatFromNSImage(const platform::ImageRef& image);
    // One channel (0 red, 1 green, 2 blue) of that matrix, CV_8UC1.
    cv::Mat cvMatChannelFromNSImage(const platform::ImageRef& image, int channel);
    // A platform image of columns × rows points from an 8-bit matrix: grey
    // for one channel, RGB without alpha for three or four (the fourth byte
    // is not alpha). None for an empty matrix or any other type.
    platform::ImageRef NSImageFromCVMat(const cv::Mat& mat);

    // ---- Flips (ImageProcessingGeometry.cpp)

    static platform::ImageRef flipImageVertically(const platform::ImageRef& image);
    static platform::ImageRef flipImageHorizontally(const platform::ImageRef& image);
    // A new picture of `size` points (one pixel each) whose pixels `move`
    // fills from the picture's own (CV_8UC4, top row first, both), for moves
    // that take whole pixels as they are: flips, quarter turns, whole crops.
    // None when the picture does not hold one pixel per whole point, or the
    // new one cannot be made: the caller draws then.
    static platform::ImageRef movedPixels(const platform::ImageRef& image, platform::Size size,
                                          const std::function<void(const cv::Mat& from, cv::Mat& to)>& move);

    // ---- Filter chains and mask composition

    // A normalised k × k box blur (despite the name) with reflected edges, as
    // an image of int(W) × int(H) points without alpha; the image itself for
    // k < 1 or an image that cannot be converted. Boxes are at most twice the
    // longer side wide.
    platform::ImageRef blurImageGaussian(const platform::ImageRef& image, int32_t blurAmount);
    // That box on a matrix of any channel count; none when OpenCV refuses it.
    static cv::Mat boxBlurred(const cv::Mat& mat, int32_t blurAmount);
    // The colours inverted (an AlphaMatte becomes a FocusMask).
    platform::ImageRef invertColoredImage(const platform::ImageRef& image);

    // The same as Utils::getCIImageFromNSImage and Utils::getDrawedImage.
    static platform::filters::FilterImageRef getCIImageFromNSImage(const platform::ImageRef& image);
    platform::ImageRef getDrawedImage(const platform::filters::FilterImageRef& image, platform::Size withSize,
                                      platform::Point atPoint, const platform::Rect& fromRect);

    // ---- Effects. Each gives none (or an empty matrix) for an image it
    // cannot read or a matrix it cannot take, never an exception. Grey and
    // colour-space conversions keep OpenCV's blue-first weights on the red-first
    // bytes (red weighs 0.114, blue 0.299): that is the effects' look.

    // Sketch and cartoon (ImageProcessingSketch.cpp).
    platform::ImageRef getSharpenImage(const platform::ImageRef& image, double sharpLevel);
    platform::ImageRef cartoonizeImageUsingOpenCV(const platform::ImageRef& image);
    platform::ImageRef getSketchImageUsingOpenCV(const platform::ImageRef& image);
    // Colour sketch of 8-bit three- or four-channel input, CV_8UC4 (three
    // channels are widened first).
    cv::Mat sketchConversion(cv::Mat mat);
    // Grey sketch of 8-bit three- or four-channel input, CV_8UC4.
    cv::Mat pencilSketchConversion(cv::Mat mat);

    // Photographic looks (ImageProcessingPhotoEffects.cpp). The matrix
    // forms take 8-bit one-, three- or four-channel matrices and never
    // write the caller's pixels.
    cv::Mat retroEffectConversion(cv::Mat mat);
    cv::Mat filmGrainConversion(cv::Mat mat);
    // Grey falloff exp(−1.5·(dx² + dy²)) from the centre, dx and dy the
    // offsets as fractions of the half sides; CV_8UC3.
    cv::Mat pinholeCameraConversion(cv::Mat mat);
    cv::Mat softFocusConversion(cv::Mat mat);
    platform::ImageRef blacknWhiteImage(const platform::ImageRef& image);
    // A true Gaussian blur (sigma 5), unlike the two-argument box blur.
    platform::ImageRef blurImageGaussian(const platform::ImageRef& image);
    // Local contrast: CLAHE on lightness with clip limit amount/5, 8 × 8 tiles.
    platform::ImageRef applyHDRalgoUsingOpenCv(const platform::ImageRef& image, int32_t amount);
    platform::ImageRef clarityFilter(const platform::ImageRef& image, int32_t blurAmount);

    // Filter effects at the source's point size (ImageProcessingFilterEffects.cpp).
    platform::ImageRef zoomblurImage(const platform::ImageRef& image, int32_t blurAmount, platform::Point center);
    platform::ImageRef blurrImage(const platform::ImageRef& image, const platform::ImageRef& MaskImage,
                                  float BlurAmount);
    // Despite the name, scales about the origin (bottom left), as callers
    // expect: above 1 the bottom-left part enlarged, below 1 the picture
    // reduced into the bottom-left corner on transparency.
    platform::ImageRef scaleImageWithCenter(const platform::ImageRef& image, float scaleFactor);
    // A radial gradient (inner colour to outer colour, outer radius
    // radius − 50, at least 0) over opaque white, of the image's size; the
    // image's pixels, the amount and the width play no part.
    platform::ImageRef createGradientImage(const platform::ImageRef& image, int32_t blurAmount, platform::Point center,
                                           double radius, const platform::Color& color,
                                           const platform::Color& secondColor, float width);

    // Coherence-enhancing shock filter on a platform image (three channels out).
    platform::ImageRef applyCoherenceFilterUsingOpencv(const platform::ImageRef& image);

    // Twirl and compositing (ImageProcessingTwirl.cpp).
    platform::ImageRef twirilEffect(const platform::ImageRef& image);
    // A cross-fade: (1 − Alpha)·image + Alpha·MAskImage; none for different sizes.
    platform::ImageRef vignettewithMaskImage(const platform::ImageRef& image, const platform::ImageRef& MAskImage,
                                             float Alpha);
    // The overlay's pixels replace the image's from its top-left corner;
    // none when the overlay is larger.
    platform::ImageRef addOverlayToimage(const platform::ImageRef& image, const platform::ImageRef& OverlayImage);
    // Clones nothing: none.
    platform::ImageRef seamlessCloneImage(const platform::ImageRef& image, const platform::ImageRef& overlay);
    // Pure white (255, 255, 255) becomes clear (0, 0, 0, 0), everything else
    // opaque; none for an image without pixels.
    platform::ImageRef changeWhiteColorTransparent(const platform::ImageRef& image);
    // The same from packed r, g, b bytes (width·height·3 of them, read only).
    platform::ImageRef convertBytesToNSImageByMaskingWhiteColor(const unsigned char* bytes, int32_t withWidth,
                                                                int32_t withHeight);

private:
    ImageProcessing() = default;
};

// Grey of a one-, three- or four-channel matrix (a one-channel source is
// shared, not copied); any other leaves the destination as it was.
void ConvertToGray(const cv::Mat& source, cv::Mat& destination);
// The sketches' last step on one byte: 255 stays, v becomes
// min(255, ⌊255·v / (255 − v)⌋).
uint8_t colourDodgeByte(uint8_t v);

// The shock filter on CV_8UC3 (other 8-bit one-, three- or four-channel
// input is converted first): per iteration, erosion or dilation by the sign
// of the second derivative along the structure tensor's first eigenvector,
// blended in. Empty for input it cannot take.
cv::Mat CoherenceShockFilter(const cv::Mat& source, int32_t sigma, int32_t blockSize, int32_t iterations, float blend);
// Reads the input file, filters it (sigma 11, block 11, blend 0.5) and
// writes the output file; 0 on success, non-zero when a path is null, the
// input cannot be read or the output cannot be written.
int32_t ApplyCoherenceFilterToFile(const char* inputPath, const char* outputPath, int32_t iterations);

}  // namespace engine
