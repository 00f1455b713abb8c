/*
 * Carries pictures between the engine's images and the filter graph. An image goes in as a filter
 * image scaled to its stated size, and a filter's output comes back rendered into an image; these
 * conversions answer a missing or unusable picture with null. A filter's image inputs can also be
 * emptied.
 */
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::ImageRef;
using platform::filters::FilterContext;
using platform::filters::FilterImage;
using platform::filters::FilterImageRef;
using platform::filters::FilterRef;

FilterImageRef Utils::getCIImageFromNSImage(const ImageRef& image) {
    if (!image || !image->isValid()) return nullptr;
    FilterImageRef filterImage = FilterImage::imageWithImage(*image);
    if (!filterImage) return nullptr;
    const platform::Rect extent = filterImage->extent();
    // The extent can differ from the size the image states; a size of 100 over an extent of 200
    // gives a scale of 0.5.
    const float sx = float(image->size().width / extent.width());
    const float sy = float(image->size().height / extent.height());
    if (sx == 1 && sy == 1) return filterImage;
    return filterImage->imageByApplyingTransform(platform::AffineTransform::makeScale(sx, sy));
}

ImageRef Utils::getDrawedImage(const FilterImageRef& image, platform::Size size, platform::Point at,
                               const platform::Rect& from) {
    if (!image || image->extent().width() == 0 || image->extent().height() == 0) return nullptr;
    ImageRef rendered = FilterContext().render(image, from);
    if (!rendered) return nullptr;
    // With no offset and equal sizes the rendered picture already is the result. Otherwise it is
    // drawn unscaled at the given point, so a larger canvas leaves a margin and a smaller one
    // cuts.
    if (at == platform::PointZero && size == from.size) {
        rendered->setSize(size);
        return rendered;
    }
    return platform::Image::makeByDrawing(size, [&](platform::GraphicsContext& ctx) {
        ctx.drawImage(*rendered, platform::Rect(at, from.size));
    });
}

ImageRef Utils::imageFromContext_withFilter_size(const FilterContext& context, const FilterRef& filter,
                                                 platform::Size size) {
    FilterImageRef output = filter ? filter->outputImage() : nullptr;
    // An infinite output has no finite extent to make a bitmap of.
    if (!output || output->isInfinite()) return nullptr;
    platform::BitmapImageRef bitmap = context.createCGImage(output, output->extent());
    if (!bitmap) return nullptr;
    return platform::Image::fromQImage(bitmap->qImage(), size);
}

void Utils::clearAllInPutParametersFromcurrentFilter(const FilterRef& filter) {
    if (!filter) return;
    using namespace platform::filters;
    filter->setValue(FilterValue(), kCIInputImageKey);
    for (const char* key : {kCIInputBackgroundImageKey, kCIInputTargetImageKey, kCIInputMaskImageKey})
        if (filter->hasInputKey(key)) filter->setValue(FilterValue(), key);
}

}  // namespace engine
