#pragma once
// The engine's shared, stateless image-processing object: matrix
// conversions, flips, blurs and mask operations. Reached through
// ImageProcessing::sharedInstance().

#include <opencv2/core.hpp>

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
    // A platform image of columns × rows points from an 8-bit matrix: grey
    // for one channel, RGB without alpha for three or four (the fourth byte
    // is not alpha). None for an empty matrix or any other type.
    platform::ImageRef NSImageFromCVMat(const cv::Mat& mat);

    // ---- Flips (ImageProcessingGeometry.cpp)

    static platform::ImageRef flipImageVertically(const platform::ImageRef& image);
    static platform::ImageRef flipImageHorizontally(const platform::ImageRef& image);

    // ---- Filter chains and mask composition

    // A normalised k × k box blur (despite the name) with reflected edges, as
    // an image of int(W) × int(H) points without alpha; the image itself for
    // k < 1 or an image that cannot be converted. Boxes are at most twice the
    // longer side wide.
    platform::ImageRef blurImageGaussian(const platform::ImageRef& image, int32_t blurAmount);
    // The colours inverted (an AlphaMatte becomes a FocusMask).
    platform::ImageRef invertColoredImage(const platform::ImageRef& image);

    // The same as Utils::getCIImageFromNSImage and Utils::getDrawedImage.
    static platform::filters::FilterImageRef getCIImageFromNSImage(const platform::ImageRef& image);
    platform::ImageRef getDrawedImage(const platform::filters::FilterImageRef& image, platform::Size withSize,
                                      platform::Point atPoint, const platform::Rect& fromRect);

private:
    ImageProcessing() = default;
};

}  // namespace engine
