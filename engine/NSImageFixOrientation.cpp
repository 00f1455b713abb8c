/*
 * Maps an EXIF orientation to a quarter turn plus two mirrors, then applies them to the pixels in
 * one step. RotateWithEXIF only picks the flags; RotateAndFlipCGImage does the work and keeps no
 * state.
 */
#include "engine/NSImageFixOrientation.h"

#include <cmath>

#include "platform/imageio/Orientation.h"

namespace engine::NSImageFixOrientation {

using platform::BitmapImageRef;

BitmapImageRef RotateWithEXIF(const platform::ImageRef&, const BitmapImageRef& image, int orientation) {
    switch (orientation) {
        case 2: return RotateAndFlipCGImage(image, true, false, 0);
        case 3: return RotateAndFlipCGImage(image, true, true, 0);
        case 4: return RotateAndFlipCGImage(image, false, true, 0);
        case 5: return RotateAndFlipCGImage(image, false, true, 90);
        case 6: return RotateAndFlipCGImage(image, false, false, 90);
        case 7: return RotateAndFlipCGImage(image, true, false, 90);
        // Both mirrors together equal a half turn, so with the counter-clockwise quarter they come
        // to a clockwise quarter turn.
        case 8: return RotateAndFlipCGImage(image, true, true, 90);
        // Orientation 1 and unknown values share the caller's bitmap, uncopied.
        default: return image;
    }
}

BitmapImageRef RotateAndFlipCGImage(const BitmapImageRef& image, bool flipHorizontal, bool flipVertical, float angle) {
    // The fraction is dropped first, so 90.7 counts as 90; -90, 180 and NaN give none.
    const float whole = std::trunc(angle);
    if (!image || (whole != 0 && whole != 90)) return nullptr;
    const QImage& src = image->qImage();
    const QImage in = src.format() == QImage::Format_Grayscale8 ? src : src.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage out = platform::imageio::applyTurn(in, platform::imageio::turnAndMirror(whole == 90, flipHorizontal, flipVertical));
    if (out.isNull()) return nullptr;
    return std::make_shared<platform::BitmapImage>(std::move(out));
}

}  // namespace engine::NSImageFixOrientation
