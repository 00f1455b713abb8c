/*
 * Holds decoded pixels in one of five QImage formats and describes them as a colour model and an
 * alpha kind. Caller data is checked against its stated layout, copied row by row and then
 * wrapped; a platform image's bitmap goes straight to the constructor. The constructor settles the
 * format, so the later queries need only look at that.
 */
#include "platform/graphics/BitmapImage.h"

#include <cstring>

#include "platform/Image.h"

namespace platform {

BitmapImage::BitmapImage(QImage pixels) {
    switch (pixels.format()) {
        case QImage::Format_Grayscale8:
        case QImage::Format_RGB888:
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            pixels_ = std::move(pixels);
            break;
        default:
            // A null image has no valid format, lands here and leaves pixels_ null.
            if (!pixels.isNull()) pixels_ = pixels.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
}

BitmapImageRef BitmapImage::make(const void* data, size_t length, int width, int height, int bitsPerComponent,
                                 int bitsPerPixel, int bytesPerRow, ColorModel model, AlphaInfo alpha) {
    if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8) return nullptr;
    QImage::Format format;
    if (model == ColorModel::Gray && bitsPerPixel == 8 && alpha == AlphaInfo::None)
        format = QImage::Format_Grayscale8;
    else if (model == ColorModel::RGB && bitsPerPixel == 24 && alpha == AlphaInfo::None)
        format = QImage::Format_RGB888;
    else if (model == ColorModel::RGB && bitsPerPixel == 32 && (alpha == AlphaInfo::None || alpha == AlphaInfo::NoneSkipLast))
        format = QImage::Format_RGBX8888;
    else if (model == ColorModel::RGB && bitsPerPixel == 32 && alpha == AlphaInfo::PremultipliedLast)
        format = QImage::Format_RGBA8888_Premultiplied;
    else if (model == ColorModel::RGB && bitsPerPixel == 32 && alpha == AlphaInfo::Last)
        format = QImage::Format_RGBA8888;
    else
        return nullptr;
    const size_t rowBytes = size_t(width) * size_t(bitsPerPixel / 8);
    if (bytesPerRow < 0 || size_t(bytesPerRow) < rowBytes) return nullptr;
    // The last row needs no padding: two rows of 9 bytes at a stride of 12 need 21 bytes, not 24.
    if (length < size_t(bytesPerRow) * size_t(height - 1) + rowBytes) return nullptr;

    QImage pixels(width, height, format);
    if (pixels.isNull()) return nullptr;
    const auto* src = static_cast<const unsigned char*>(data);
    // Copied row by row, since QImage aligns its rows to 4 bytes and the caller's stride may
    // differ.
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels.scanLine(y);
        std::memcpy(row, src + size_t(y) * size_t(bytesPerRow), rowBytes);
        // Qt expects 255 in the fourth byte of this format, whatever the caller left there.
        if (format == QImage::Format_RGBX8888)  // the skipped byte carries no alpha
            for (int x = 0; x < width; ++x) row[4 * x + 3] = 255;
    }
    return std::make_shared<BitmapImage>(std::move(pixels));
}

BitmapImageRef BitmapImage::fromImage(const Image& image) {
    if (image.bitmap().isNull()) return nullptr;
    return std::make_shared<BitmapImage>(image.bitmap());
}

ColorModel BitmapImage::colorModel() const {
    return pixels_.format() == QImage::Format_Grayscale8 ? ColorModel::Gray : ColorModel::RGB;
}

AlphaInfo BitmapImage::alphaInfo() const {
    switch (pixels_.format()) {
        case QImage::Format_RGBX8888: return AlphaInfo::NoneSkipLast;
        case QImage::Format_RGBA8888: return AlphaInfo::Last;
        case QImage::Format_RGBA8888_Premultiplied: return AlphaInfo::PremultipliedLast;
        // Covers gray and RGB888, and also a null image.
        default: return AlphaInfo::None;
    }
}

std::vector<unsigned char> BitmapImage::copyData() const {
    if (pixels_.isNull()) return {};
    const unsigned char* bits = pixels_.constBits();
    // Includes any padding at the row ends, so step through the result by bytesPerRow().
    return {bits, bits + pixels_.sizeInBytes()};
}

QImage BitmapImage::toImageFormat() const { return pixels_.convertToFormat(Image::kFormat); }

}  // namespace platform
