/*
 * Each effect turns its images into filter inputs, sets them on a filter by key, and ends in
 * imageFromContext, which has the shared Utils render the output at the receiver's size. Filter
 * and context are made anew per call, so calls share neither.
 */
#include "engine/NSImageFilters.h"

#include "engine/Utils.h"

namespace engine::NSImageFilters {

using platform::ImageRef;
using namespace platform::filters;

ImageRef blendWithAlphaMask(const ImageRef& image, float, const ImageRef& overlapImage, const ImageRef& MaskImage) {
    FilterImageRef receiver = Utils::getCIImageFromNSImage(image);
    FilterImageRef overlap = Utils::getCIImageFromNSImage(overlapImage);
    FilterImageRef mask = Utils::getCIImageFromNSImage(MaskImage);
    // One missing input gives none before a filter is built, so no partly filled blend is
    // rendered.
    if (!receiver || !overlap || !mask) return nullptr;
    FilterRef filter = Filter::filterWithName("CIBlendWithMask");
    filter->setValue(receiver, kCIInputImageKey);
    filter->setValue(overlap, kCIInputBackgroundImageKey);
    filter->setValue(mask, kCIInputMaskImageKey);
    return imageFromContext(image, FilterContext(), filter);
}

ImageRef vignetteWithRadius(const ImageRef& image, float, float intensity, const platform::Color&) {
    if (!(intensity > 0)) return image;  // a NaN darkens nothing rather than everything
    // Must come before the dereference below; a null image with intensity 0 has already been
    // returned as it is.
    if (!image) return nullptr;
    FilterImageRef input = FilterImage::imageWithImage(*image);
    if (!input) return nullptr;
    FilterRef filter = Filter::filterWithName("CIExposureAdjust");
    filter->setValue(input, kCIInputImageKey);
    // Intensity 0.3 becomes -3 EV, an eighth of the light.
    filter->setValue(intensity * -10.0f, "inputEV");
    return imageFromContext(image, FilterContext(), filter);
}

ImageRef imageFromContext(const ImageRef& image, const FilterContext& context, const FilterRef& withFilter) {
    if (!image) return nullptr;
    return Utils::sharedUtils().imageFromContext_withFilter_size(context, withFilter, image->size());
}

}  // namespace engine::NSImageFilters
