#pragma once
// A decoded bitmap image in pixels (the drawing layer's image), immutable
// once made and shared through BitmapImageRef. Its layout is described by a
// colour model and an alpha kind, as bitmap images from caller data are.

#include <QImage>

#include <memory>
#include <vector>

namespace platform {

class Image;

enum class ColorModel { Gray, RGB };
enum class AlphaInfo {
    None,               // no alpha channel
    NoneSkipLast,       // a fourth byte that is ignored
    PremultipliedLast,  // r, g, b, a with colour premultiplied
    Last,               // r, g, b, a straight
};

class BitmapImage;
using BitmapImageRef = std::shared_ptr<const BitmapImage>;

class BitmapImage {
public:
    // Wraps pixels; the layout follows the QImage format (Grayscale8, RGB888,
    // RGBX8888, RGBA8888, RGBA8888_Premultiplied; others are converted to
    // RGBA8888_Premultiplied).
    explicit BitmapImage(QImage pixels);

    // Copies caller data laid out as described: 8 bits per component; 8
    // (gray), 24 (RGB), or 32 bits per pixel (RGB with a skipped or alpha
    // byte; a 32-bit layout with AlphaInfo::None is read as a skipped
    // byte). None for any other layout or a short buffer.
    static BitmapImageRef make(const void* data, size_t length, int width, int height, int bitsPerComponent,
                               int bitsPerPixel, int bytesPerRow, ColorModel model, AlphaInfo alpha);
    // The pixels of a platform image at its bitmap's own size; none when it
    // has no pixels.
    static BitmapImageRef fromImage(const Image& image);

    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }
    int bytesPerRow() const { return int(pixels_.bytesPerLine()); }
    int bitsPerPixel() const { return pixels_.depth(); }
    ColorModel colorModel() const;
    AlphaInfo alphaInfo() const;

    const QImage& qImage() const { return pixels_; }
    // A copy of the bytes, rows of bytesPerRow() top first.
    std::vector<unsigned char> copyData() const;
    // The pixels in the platform image format (RGBA8888, premultiplied).
    QImage toImageFormat() const;

private:
    QImage pixels_;
};

}  // namespace platform
