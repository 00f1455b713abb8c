#include "engine/ImageProcessing.h"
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
