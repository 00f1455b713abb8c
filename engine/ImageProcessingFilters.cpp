#include "engine/ImageProcessing.h"

#include <opencv2/imgproc.hpp>

#include "engine/Utils.h"

namespace engine {

using platform::ImageRef;
using platform::filters::FilterImageRef;

FilterImageRef ImageProcessing::getCIImageFromNSImage(const ImageRef& image) {
    return Utils::getCIImageFromNSImage(image);
}

ImageRef ImageProcessing::getDrawedImage(const FilterImageRef& image, platform::Size withSize, platform::Point atPoint,
                                         const platform::Rect& fromRect) {
    return Utils::sharedUtils().getDrawedImage(image, withSize, atPoint, fromRect);
}

ImageRef ImageProcessing::blurImageGaussian(const ImageRef& image, int32_t blurAmount) {
    if (blurAmount < 1) return image;
    const cv::Mat mat = cvMatFromNSImage(image);
    if (mat.empty()) return image;
    // A box wider than twice the longer side only tends further to the mean
    // of the reflected picture, and would cost time in proportion to its width.
    const int k = std::min<int64_t>(blurAmount, 2 * int64_t(std::max(mat.rows, mat.cols)) + 1);
    cv::Mat blurred;
    try {
        cv::blur(mat, blurred, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_DEFAULT);
    } catch (const std::exception&) {
        return image;  // a box OpenCV refuses (or cannot allocate) leaves the mask as it was
    }
    ImageRef out = NSImageFromCVMat(blurred);
    return out ? out : image;
}

ImageRef ImageProcessing::invertColoredImage(const ImageRef& image) {
    FilterImageRef input = getCIImageFromNSImage(image);
    if (!input) return nullptr;
    auto filter = platform::filters::Filter::filterWithName("CIColorInvert");
    filter->setValue(input, platform::filters::kCIInputImageKey);
    const platform::Rect extent = input->extent();
    return getDrawedImage(filter->outputImage(), extent.size, platform::PointZero,
                          platform::Rect(platform::PointZero, extent.size));
}

}  // namespace engine
