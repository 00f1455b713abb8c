/*
 * Takes pictures into filter images, through at most one filter, and back into drawn images, and
 * converts between rectangles, points and filter vectors. The mask and overlay operations enter
 * through getCIImageFromNSImage, so their extents start at the origin and count points. A filter's
 * output is read before its inputs are released. transFormMaskImage alone paints into the image it
 * is given.
 */
#include <cmath>

#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::GraphicsContext;
using platform::Image;
using platform::ImageRef;
using platform::Rect;
using platform::Size;
using platform::filters::Filter;
using platform::filters::FilterContext;
using platform::filters::FilterImage;
using platform::filters::FilterImageRef;
using platform::filters::FilterRef;
using platform::filters::kCIInputBackgroundImageKey;
using platform::filters::kCIInputImageKey;
using platform::filters::Vector;

FilterImageRef Utils::ciImageFromNSImage(const ImageRef& image) {
    // The extent counts pixels: a bitmap 200 pixels wide shown at 100 points gives a width of 200
    // here, but 100 from getCIImageFromNSImage.
    if (!image || !image->isValid()) return nullptr;
    return FilterImage::imageWithImage(*image);
}

ImageRef Utils::imageFromCIImage(const FilterImageRef& image) {
    if (!image || image->isInfinite()) return nullptr;
    const Rect extent = image->extent();
    ImageRef out = FilterContext().render(image, extent);
    if (out) out->setSize(extent.size);
    return out;
}

ImageRef Utils::transFormMaskImage(const ImageRef& image, Size size) {
    if (!image) return nullptr;
    const FilterImageRef mask = getCIImageFromNSImage(image);
    if (!mask || !(size.width > 0 && size.height > 0)) return image;
    // Rendered before the mask is drawn on, since the filter image reads its pixels.
    const ImageRef part = FilterContext().render(mask, Rect(platform::PointZero, size));
    if (!part) return image;
    // Drawing goes into the mask's own pixels, so everyone holding this image sees the change. The
    // shift followed by the negative scale maps y to height − y: at height 100, what stood at 10
    // lands at 90.
    GraphicsContext ctx(*image);
    ctx.translate(0, size.height);
    ctx.scale(1, -1);
    ctx.drawImage(*part, Rect(platform::PointZero, size));
    return image;
}

ImageRef Utils::applyfilterOnMaskImage(const ImageRef& image, const std::optional<std::string>&,
                                       const CoreFilterObject& f) {
    const float twist = f.motionRadialTwist.floatValue();
    // Written as a negated comparison so that not-a-number also returns the mask untouched.
    if (!(twist > 0)) return image;
    const FilterImageRef source = getCIImageFromNSImage(image);
    const Rect extent = source ? source->extent() : Rect();
    FilterRef vortex = Filter::filterWithName("CIVortexDistortion");
    vortex->setDefaults();
    vortex->setValue(source, kCIInputImageKey);
    // The twist only switches the vortex on: its angle and radius are fixed,
    // and the centre is the stored fraction taken as it stands, not made
    // points as the background chain makes it.
    vortex->setValue(Vector{f.motionblurCenter.x, f.motionblurCenter.y}, "inputCenter");
    vortex->setValue(90, "inputAngle");
    vortex->setValue(50, "inputRadius");
    const FilterImageRef output = vortex->outputImage();
    // The canvas keeps the source's size, so anything the vortex pushes past the mask's edges is
    // cut off. Without an output the untwisted source is drawn.
    return getDrawedImage(output ? output : source, extent.size, platform::PointZero,
                          Rect(platform::PointZero, extent.size));
}

FilterImageRef Utils::addTransparentImageOnImage(const FilterImageRef& image, float alpha, float) {
    if (!image || image->isInfinite()) return nullptr;
    const ImageRef shade = getTransparentImageWithSize(image->extent().size, platform::Color::black(alpha));
    const FilterImageRef layer = getCIImageFromNSImage(shade);
    if (!layer) return nullptr;
    FilterRef blend = Filter::filterWithName("CIOverlayBlendMode");
    blend->setValue(layer, kCIInputImageKey);
    // The picture must be the background, because overlay chooses between darkening and lightening
    // by the background's value. At alpha 0.5 an opaque 0.3 becomes 0.15, 0.8 becomes 0.7 and
    // white stays 1.
    blend->setValue(image, kCIInputBackgroundImageKey);
    const FilterImageRef output = blend->outputImage();
    clearAllInPutParametersFromcurrentFilter(blend);
    return output;
}

ImageRef Utils::substractOverlayImageFromImage(const ImageRef& image, const ImageRef& overlayImage) {
    const FilterImageRef a = getCIImageFromNSImage(image), o = getCIImageFromNSImage(overlayImage);
    // Keeps the input where the background is clear: an overlay alpha of 0.25 leaves 75 percent.
    // The overlay is not scaled to the image, so the two meet at the lower-left corner.
    FilterRef cut = Filter::filterWithName("CISourceOutCompositing");
    cut->setValue(a, kCIInputImageKey);
    cut->setValue(o, kCIInputBackgroundImageKey);
    const FilterImageRef output = cut->outputImage();
    const Size size = a ? a->extent().size : Size();
    ImageRef result = getDrawedImage(output ? output : a, size, platform::PointZero, Rect(platform::PointZero, size));
    clearAllInPutParametersFromcurrentFilter(cut);
    return result;
}

ImageRef Utils::getDrawedImage_WithSize_InRect_FromRect(const FilterImageRef& image, Size size, const Rect& inRect,
                                                        const Rect& fromRect) {
    return Image::makeByDrawing(size, [&](GraphicsContext& ctx) {
        // A part whose size differs from inRect is stretched to it.
        const ImageRef part = image ? FilterContext().render(image, fromRect) : nullptr;
        if (part) ctx.drawImage(*part, inRect);
    });
}

// Needs four components in the order ciVectorWithCGRect writes them.
Rect Utils::cgRectWithCiVector(const Vector& v) { return {v[0], v[1], v[2], v[3]}; }

platform::Point Utils::cgPointWithCiVector(const Vector& v) { return {v[0], v[1]}; }

Vector Utils::ciVectorWithCGRect(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

Rect Utils::centerRect(const Rect& r, const Rect& o) {
    // A 20 × 10 rectangle in (0, 0, 100, 50) moves to (40, 20); one larger than the outer
    // rectangle starts outside it.
    return {o.x() + o.width() * 0.5 - r.width() * 0.5, o.y() + o.height() * 0.5 - r.height() * 0.5, r.width(),
            r.height()};
}

}  // namespace engine
