/*
 * Fetches an image's bitmap, or its bytes with the width, height and row stride needed to walk
 * them; both give an empty result for an image without pixels.
 */
#include "engine/Utils.h"

namespace engine {

using platform::BitmapImage;
using platform::ImageRef;

platform::BitmapImageRef Utils::getCgiImageRef(const ImageRef& image) {
    if (!image) return nullptr;
    return BitmapImage::fromImage(*image);
}

PixelBytes Utils::NSImageToCharByteArray(const ImageRef& image) {
    platform::BitmapImageRef bitmap = getCgiImageRef(image);
    if (!bitmap) return {};
    QImage rgba = bitmap->toImageFormat();
    return {bitmap->copyData(), rgba.width(), rgba.height(), int(rgba.bytesPerLine())};
}

}  // namespace engine
