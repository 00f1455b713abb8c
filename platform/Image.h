#pragma once
// A platform image: a size in points, kept apart from its pixel bitmap.
//
// The bitmap is a QImage in Format_RGBA8888_Premultiplied, row 0 at the top.
// It may have more (or fewer) pixels than the image has points; drawing maps
// the whole bitmap onto the point rectangle. An image without a bitmap (or
// with an empty one) "cannot be drawn". Images are shared through ImageRef;
// a null ImageRef means "none", and identity matters where an operation
// returns the image it was given.

#include <QImage>

#include <functional>
#include <memory>

#include "platform/Color.h"
#include "platform/Geometry.h"

namespace platform {

class Image;
class GraphicsContext;
using ImageRef = std::shared_ptr<Image>;

class Image {
public:
    // An image with no bitmap: valid() is false.
    Image() = default;
    Image(QImage bitmap, Size pointSize);

    // A fully transparent image of the given size, one pixel per point
    // (rounded, at least one pixel a side). None for an empty or absurd size.
    static ImageRef make(Size size);
    // A new image of the size filled with a colour.
    static ImageRef make(Size size, const Color& fill);
    // Wraps a QImage (converted to the working format); the point size is
    // the pixel size unless given.
    static ImageRef fromQImage(const QImage& bitmap);
    static ImageRef fromQImage(const QImage& bitmap, Size pointSize);
    // Makes a new transparent image of the size and draws into it (y up).
    // None when the size is empty.
    static ImageRef makeByDrawing(Size size, const std::function<void(GraphicsContext&)>& draw);

    Size size() const { return size_; }
    // Changes the size in points only; the bitmap is left alone.
    void setSize(Size size) { size_ = size; }

    // True when the image has a bitmap and a positive size: it can be drawn.
    bool isValid() const;

    int pixelsWide() const { return bitmap_.width(); }
    int pixelsHigh() const { return bitmap_.height(); }
    const QImage& bitmap() const { return bitmap_; }
    QImage& bitmap() { return bitmap_; }
    void setBitmap(QImage bitmap);

    // A deep copy (pixels and size).
    ImageRef copy() const;

    // The pixel under a point (y up), straight alpha; clear outside.
    Color colorAt(Point p) const;

    static constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;
    // Largest bitmap the platform will allocate (pixels a side, pixels in all).
    static constexpr int kMaxSide = 65535;
    static constexpr long long kMaxPixels = 1LL << 30;

private:
    QImage bitmap_;
    Size size_;
};

// Pixel size an image of this point size gets (rounded, at least 1 per side).
// An empty QSize for an empty or oversized request.
QSize pixelSizeForPoints(Size size);

}  // namespace platform
