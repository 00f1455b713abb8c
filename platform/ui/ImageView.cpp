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

Rect imageRectInBox(Size image, const Rect& box, ImageScaling scaling) {
    if (scaling == ImageScaling::AxesIndependently || image.width <= 0 || image.height <= 0) return box;
    double scale = 1;
    if (scaling != ImageScaling::None) {
        scale = std::min(box.width() / image.width, box.height() / image.height);
        if (scaling == ImageScaling::ProportionallyDown) scale = std::min(scale, 1.0);
    }
    Size d(image.width * scale, image.height * scale);
    return Rect(box.midX() - d.width / 2, box.midY() - d.height / 2, d.width, d.height);
}

Rect ImageView::imageRect() const {
    if (!image_ || !image_->isValid()) return {};
    return imageRectInBox(image_->size(), bounds(), scaling_);
}

void ImageView::drawRect(GraphicsContext& context, const Rect&) {
    Rect r = imageRect();
    if (r.isEmpty()) return;
    context.setInterpolationQuality(InterpolationQuality::High);
    context.drawImage(*image_, r);
}

}  // namespace platform::ui
