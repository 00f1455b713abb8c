#include "engine/ImageProcessing.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::ImageRef;

namespace {

ImageRef drawThrough(const ImageRef& image, const platform::AffineTransform& t) {
    if (!image || !image->isValid()) return image;
    ImageRef out = platform::Image::make(image->size());
    if (!out) return image;
    platform::GraphicsContext ctx(*out);
    ctx.concat(t);
    platform::Rect all(platform::PointZero, image->size());
    ctx.drawImage(*image, all, all, platform::CompositeOperation::Copy);
    return out;
}

}  // namespace

ImageRef ImageProcessing::flipImageVertically(const ImageRef& image) {
    double h = image ? image->size().height : 0;
    return drawThrough(image, {1, 0, 0, -1, 0, h});
}

ImageRef ImageProcessing::flipImageHorizontally(const ImageRef& image) {
    double w = image ? image->size().width : 0;
    return drawThrough(image, {-1, 0, 0, 1, w, 0});
}

}  // namespace engine
