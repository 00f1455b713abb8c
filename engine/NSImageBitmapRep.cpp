#include "engine/NSImageBitmapRep.h"

#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace engine::NSImageBitmapRep {

platform::BitmapImageRef bitmapImageRepresentation(const platform::ImageRef& image) {
    if (!image || !image->isValid()) return nullptr;
    const int w = int(image->size().width), h = int(image->size().height);
    if (w < 1 || h < 1) return nullptr;
    QImage pixels(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull()) return nullptr;
    pixels.fill(Qt::transparent);
    {
        platform::Image target(pixels, platform::Size(w, h));
        platform::GraphicsContext ctx(target);
        ctx.drawImage(*image, platform::Rect(0, 0, w, h), platform::Rect(0, 0, w, h),
                      platform::CompositeOperation::Copy);
        pixels = target.bitmap();
    }
    return std::make_shared<platform::BitmapImage>(pixels);
}

bool testColor(float red, float green, float blue, const platform::Color& c, float threshold) {
    return std::fabs(red - float(c.red)) < threshold && std::fabs(green - float(c.green)) < threshold &&
           std::fabs(blue - float(c.blue)) < threshold;
}

}  // namespace engine::NSImageBitmapRep
