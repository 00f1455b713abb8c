/*
 * Whatever is on show, still image or animation frame, sits in image_, and drawing reads only
 * that. An animation advances by a single-shot timer: showFrame puts a frame in image_ and arms
 * the timer with that frame's delay, and the timeout shows the next one. Replacing the image or
 * the frames stops the timer first, so playback begins again only through setAnimates.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

ImageView::ImageView(const Rect& frame) : Control(frame) {
    animationTimer_.setSingleShot(true);
    QObject::connect(&animationTimer_, &QTimer::timeout, this, [this] {
        // The modulus wraps from the last frame to the first: with 3 frames, index 2 is followed
        // by 0.
        if (!frames_.empty()) showFrame((frameIndex_ + 1) % frames_.size());
    });
}

void ImageView::setImage(ImageRef image) {
    animationTimer_.stop();
    frames_.clear();
    delays_.clear();
    frameIndex_ = 0;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setAnimationFrames(std::vector<ImageRef> frames, std::vector<double> delays) {
    animationTimer_.stop();
    frames_ = std::move(frames);
    delays_ = std::move(delays);
    frameIndex_ = 0;
    image_ = frames_.empty() ? nullptr : frames_.front();
    setNeedsDisplay();
}

void ImageView::setAnimates(bool animates) {
    // With fewer than two frames there is nothing to loop, so the timer stays stopped and
    // animates() reports false.
    if (!animates || frames_.size() < 2) return animationTimer_.stop();
    showFrame(0);
}

void ImageView::showFrame(size_t index) {
    frameIndex_ = index;
    image_ = frames_[index];
    setNeedsDisplay();
    // A frame with no time of its own stays a tenth of a second, as GIF players do.
    const double delay = index < delays_.size() && delays_[index] > 0.01 ? delays_[index] : 0.1;
    // A delay of 0.04 arms 40 ms; one of 0.01 or less, or missing because delays_ is shorter than
    // frames_, arms 100 ms.
    animationTimer_.start(int(delay * 1000));
}

void ImageView::setImageScaling(ImageScaling scaling) {
    scaling_ = scaling;
    setNeedsDisplay();
}

Rect imageRectInBox(Size image, const Rect& box, ImageScaling scaling) {
    // An image without a positive size takes the whole box, which also keeps the divisions below
    // from dividing by zero.
    if (scaling == ImageScaling::AxesIndependently || image.width <= 0 || image.height <= 0) return box;
    double scale = 1;
    if (scaling != ImageScaling::None) {
        // The smaller ratio makes both sides fit: a 200x100 image in a 100x100 box gets min(0.5,
        // 1) = 0.5 and becomes 100x50, 25 below the box's minimum y. A 50x50 image would get 2,
        // which ProportionallyDown caps at 1.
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
    // This also covers a null or invalid image, so image_ can be dereferenced below.
    if (r.isEmpty()) return;
    context.setInterpolationQuality(InterpolationQuality::High);
    context.drawImage(*image_, r);
}

}  // namespace platform::ui
