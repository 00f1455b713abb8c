/*
 * Creates images from a point size, a drawing callback or an existing QImage, and reads single
 * pixels back. Sized creation goes through pixelSizeForPoints, and a refused size or allocation
 * comes back as a null ImageRef, which the filling and drawing variants pass on without opening a
 * context.
 */
#include "platform/Image.h"

#include "platform/graphics/GraphicsContext.h"

namespace platform {

QSize pixelSizeForPoints(Size size) {
    // Written as a negated test so that NaN, for which each comparison is false, is refused as
    // well.
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return {};
    double w = std::max(1.0, std::round(size.width));
    double h = std::max(1.0, std::round(size.height));
    // Checked in doubles before the casts to int, so nothing can overflow. Both limits matter:
    // 65535 x 65535 passes the side limit but has about 4.29e9 pixels, over the 2^30 allowed.
    if (w > Image::kMaxSide || h > Image::kMaxSide || w * h > double(Image::kMaxPixels)) return {};
    return {int(w), int(h)};
}

Image::Image(QImage bitmap, Size pointSize) : size_(pointSize) { setBitmap(std::move(bitmap)); }

void Image::setBitmap(QImage bitmap) {
    // colorAt reads four bytes per pixel in RGBA order, so other formats are converted here.
    if (!bitmap.isNull() && bitmap.format() != kFormat) bitmap = bitmap.convertToFormat(kFormat);
    bitmap_ = std::move(bitmap);
}

ImageRef Image::make(Size size) {
    QSize px = pixelSizeForPoints(size);
    if (px.isEmpty()) return nullptr;
    QImage bitmap(px, kFormat);
    if (bitmap.isNull()) return nullptr;  // allocation refused
    bitmap.fill(Qt::transparent);
    return std::make_shared<Image>(std::move(bitmap), size);
}

ImageRef Image::make(Size size, const Color& fill) {
    ImageRef image = make(size);
    if (image) {
        GraphicsContext ctx(*image);
        ctx.setCompositeOperation(CompositeOperation::Copy);
        ctx.setFillColor(fill);
        ctx.fillRect({PointZero, size});
    }
    return image;
}

ImageRef Image::fromQImage(const QImage& bitmap) {
    return fromQImage(bitmap, Size(bitmap.width(), bitmap.height()));
}

ImageRef Image::fromQImage(const QImage& bitmap, Size pointSize) {
    if (bitmap.isNull()) return nullptr;
    return std::make_shared<Image>(bitmap, pointSize);
}

ImageRef Image::makeByDrawing(Size size, const std::function<void(GraphicsContext&)>& draw) {
    ImageRef image = make(size);
    if (image) {
        GraphicsContext ctx(*image);
        draw(ctx);
    }
    return image;
}

bool Image::isValid() const {
    return !bitmap_.isNull() && size_.width > 0 && size_.height > 0;
}

ImageRef Image::copy() const {
    auto out = std::make_shared<Image>();
    out->bitmap_ = bitmap_.copy();
    out->size_ = size_;
    return out;
}

Color Image::colorAt(Point p) const {
    if (!isValid()) return Color::clear();
    double sx = bitmap_.width() / size_.width, sy = bitmap_.height() / size_.height;
    int px = int(std::floor(p.x * sx));
    // Row 0 is the top while p.y grows upward, hence the flip. With 20 rows over 10 points, y =
    // 9.5 scales to 19 and gives row 20 - 1 - 19 = 0.
    int py = bitmap_.height() - 1 - int(std::floor(p.y * sy));
    if (px < 0 || py < 0 || px >= bitmap_.width() || py >= bitmap_.height()) return Color::clear();
    const uchar* s = bitmap_.constScanLine(py) + 4 * px;
    if (s[3] == 0) return Color::clear();
    double a = s[3] / 255.0;
    // Undoes the premultiplication: a stored 64 with alpha 128 gives 0.5. Zero alpha has returned
    // already, so this never divides by zero.
    return {s[0] / 255.0 / a, s[1] / 255.0 / a, s[2] / 255.0 / a, a};
}

}  // namespace platform
