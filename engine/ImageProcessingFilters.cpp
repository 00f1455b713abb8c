#include "engine/ImageProcessing.h"

#include <opencv2/imgproc.hpp>

#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"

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
    const cv::Mat blurred = boxBlurred(mat, blurAmount);
    if (blurred.empty()) return image;  // a box OpenCV refuses (or cannot allocate) leaves the mask as it was
    ImageRef out = NSImageFromCVMat(blurred);
    return out ? out : image;
}

cv::Mat ImageProcessing::boxBlurred(const cv::Mat& mat, int32_t blurAmount) {
    // A box wider than twice the longer side only tends further to the mean
    // of the reflected picture, and would cost time in proportion to its width.
    const int k = std::min<int64_t>(blurAmount, 2 * int64_t(std::max(mat.rows, mat.cols)) + 1);
    try {
        cv::Mat blurred(mat.size(), mat.type());
        // Bands of rows side by side: each reads the rows around it from the
        // whole matrix (borders come from the matrix past a band), so they
        // join as one blur.
        const int bands = std::clamp(mat.rows / 64, 1, int(platform::dispatch::concurrency()) + 1);
        platform::dispatch::applyInBands(size_t(mat.rows), size_t(bands), [&](size_t begin, size_t end) {
            const cv::Range rows{int(begin), int(end)};
            cv::Mat band = blurred.rowRange(rows);
            cv::blur(mat.rowRange(rows), band, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_DEFAULT);
        });
        return blurred;
    } catch (const std::exception&) {
        return {};
    }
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
