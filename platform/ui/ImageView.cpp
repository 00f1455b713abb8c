#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

ImageView::ImageView(const Rect& frame) : Control(frame) {}

void ImageView::setImage(ImageRef image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setImageScaling(ImageScaling scaling) {
    scaling_ = scaling;
    setNeedsDisplay();
}

Rect ImageView::imageRect() const {
    if (!image_ || !image_->isValid()) return {};
    Rect b = bounds();
    if (scaling_ == ImageScaling::AxesIndependently) return b;
    Size s = image_->size();
    double scale = 1;
    if (scaling_ != ImageScaling::None) {
        scale = std::min(b.width() / s.width, b.height() / s.height);
        if (scaling_ == ImageScaling::ProportionallyDown) scale = std::min(scale, 1.0);
    }
    Size d(s.width * scale, s.height * scale);
    return Rect(b.midX() - d.width / 2, b.midY() - d.height / 2, d.width, d.height);
}

void ImageView::drawRect(GraphicsContext& context, const Rect&) {
    Rect r = imageRect();
    if (r.isEmpty()) return;
    context.setInterpolationQuality(InterpolationQuality::High);
    context.drawImage(*image_, r);
}

}  // namespace platform::ui
