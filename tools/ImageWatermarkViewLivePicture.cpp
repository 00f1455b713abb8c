#include "tools/ImageWatermarkViewLivePicture.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace tools {

using namespace platform;

ImageWatermarkLivePicture::ImageWatermarkLivePicture(const Rect& frame) : ImageView(frame) {}

void ImageWatermarkLivePicture::showPiece(const ImageRef& piece, const Rect& place, const Color& tint) {
    // Whole points: the piece and the tint around it then meet without a seam.
    const Rect snapped(std::round(place.x()), std::round(place.y()), std::round(place.width()),
                       std::round(place.height()));
    veil_ = Veil{piece, snapped, tint};
    setNeedsDisplay();
}

void ImageWatermarkLivePicture::showPicture(const ImageRef& picture) {
    veil_.reset();
    setImage(picture);
    setNeedsDisplay();
}

void ImageWatermarkLivePicture::drawRect(GraphicsContext& c, const Rect& dirtyRect) {
    if (!veil_) return ImageView::drawRect(c, dirtyRect);
    const Rect b = bounds(), p = veil_->place;
    c.setFillColor(veil_->tint);
    auto fill = [&c](double x0, double y0, double x1, double y1) {
        if (x1 > x0 && y1 > y0) c.fillRect(Rect(x0, y0, x1 - x0, y1 - y0));
    };
    // Left and right of the piece, then below and above it; the piece may
    // reach past the bounds.
    const double left = std::max(b.x(), p.x()), right = std::min(b.maxX(), p.maxX());
    fill(b.x(), b.y(), left, b.maxY());
    fill(right, b.y(), b.maxX(), b.maxY());
    fill(left, b.y(), right, std::min(b.maxY(), p.y()));
    fill(left, std::max(b.y(), p.maxY()), right, b.maxY());
    if (veil_->piece && veil_->piece->isValid()) c.drawImage(*veil_->piece, p);
}

}  // namespace tools
