// One filter over a platform image: zoom blur, masked blur, Lanczos
// scaling, and the radial-gradient picture.

#include "engine/ImageProcessing.h"
#include "platform/filters/Filter.h"
#include "platform/filters/FilterContext.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::ImageRef;
using namespace platform::filters;

namespace {

// The filter's output over the source's extent, as an image of the source's
// point size; parts of the extent the output does not cover are clear.
// None for a source without pixels or a filter without output. The inputs
// the operation set are let go of afterwards.
ImageRef renderOverSource(const ImageRef& image, const FilterImageRef& source, const FilterRef& filter,
                          std::initializer_list<const char*> keysSet) {
    ImageRef out;
    if (source) {
        FilterImageRef output = filter->outputImage();
        platform::BitmapImageRef bitmap = output ? FilterContext().createCGImage(output, source->extent()) : nullptr;
        if (bitmap) out = platform::Image::fromQImage(bitmap->qImage(), image->size());
    }
    for (const char* key : keysSet) filter->setValue(FilterValue(), key);
    return out;
}

}  // namespace

ImageRef ImageProcessing::zoomblurImage(const ImageRef& image, int32_t blurAmount, platform::Point center) {
    FilterImageRef source = getCIImageFromNSImage(image);
    if (!source) return nullptr;
    FilterRef filter = Filter::filterWithName("CIZoomBlur");
    filter->setValue(source, kCIInputImageKey);
    filter->setValue(float(blurAmount), "inputAmount");
    filter->setValue(Vector{center.x, center.y}, "inputCenter");
    return renderOverSource(image, source, filter, {kCIInputImageKey});
}

ImageRef ImageProcessing::blurrImage(const ImageRef& image, const ImageRef& MaskImage, float BlurAmount) {
    FilterImageRef source = getCIImageFromNSImage(image);
    if (!source) return nullptr;
    FilterRef filter = Filter::filterWithName("CIMaskedVariableBlur");
    filter->setValue(source, kCIInputImageKey);
    filter->setValue(getCIImageFromNSImage(MaskImage), "inputMask");
    filter->setValue(BlurAmount, "inputRadius");
    return renderOverSource(image, source, filter, {kCIInputImageKey, "inputMask", "inputRadius"});
}

ImageRef ImageProcessing::scaleImageWithCenter(const ImageRef& image, float scaleFactor) {
    FilterImageRef source = getCIImageFromNSImage(image);
    if (!source) return nullptr;
    FilterRef filter = Filter::filterWithName("CILanczosScaleTransform");
    filter->setValue(source, kCIInputImageKey);
    filter->setValue(scaleFactor, "inputScale");
    return renderOverSource(image, source, filter, {kCIInputImageKey, "inputScale"});
}

ImageRef ImageProcessing::createGradientImage(const ImageRef& image, int32_t, platform::Point center, double radius,
                                              const platform::Color& color, const platform::Color& secondColor,
                                              float) {
    if (!image) return nullptr;
    const platform::Size size = image->size();
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    FilterRef filter = Filter::filterWithName("CIRadialGradient");
    filter->setValue(Vector{center.x, center.y}, "inputCenter");
    filter->setValue(0.0f, "inputRadius0");
    // The outer radius sits 50 points inside the given one, and never below the centre.
    filter->setValue(float(std::max(0.0, radius - 50)), "inputRadius1");
    filter->setValue(color, "inputColor0");
    filter->setValue(secondColor, "inputColor1");
    platform::BitmapImageRef bitmap =
        FilterContext().createCGImage(filter->outputImage(), platform::Rect(platform::PointZero, size));
    if (!bitmap) return nullptr;
    const ImageRef gradient = platform::Image::fromQImage(bitmap->qImage(), size);
    const ImageRef white = platform::Image::make(size, platform::Color::white());
    if (!gradient || !white) return nullptr;
    return platform::Image::makeByDrawing(size, [&](platform::GraphicsContext& ctx) {
        const platform::Rect whole(platform::PointZero, size);
        ctx.drawImage(*white, whole);
        ctx.drawImage(*gradient, whole);
    });
}

}  // namespace engine
