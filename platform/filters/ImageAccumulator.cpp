/*
 * Holds a four-channel float picture over a fixed pixel rectangle, replaced whole or in part by
 * rendering other images into it. Taking an image copies no pixels: it shares the buffer, and the
 * next write first moves the accumulator to a clone if that buffer is still shared. So a write to
 * the pixels must come after writable(), and images already handed out keep their contents.
 */
#include "platform/filters/ImageAccumulator.h"

#include <cmath>

#include "platform/Image.h"
#include "platform/filters/FilterNode.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {
namespace {

// The accumulator's pixels as they were when the image was taken.
class AccumulatedNode final : public Node {
public:
    AccumulatedNode(const PixelRect& rect, std::shared_ptr<const cv::Mat> pixels)
        : Node(rect.rect()), rect_(rect), pixels_(std::move(pixels)) {}

    cv::Mat render(const PixelRect& r) const override {
        cv::Mat out = newPixels(r.height, r.width);
        const PixelRect inside = r.intersection(rect_);
        clearOutside(out, r, inside);
        for (int i = 0; i < inside.height; ++i) {
            // r and rect_ may start at different places, so y is turned into a row of each buffer
            // separately; with rect_.x = 10 and inside.x = 14 the copy starts 4·4 = 16 floats into
            // the row.
            const int y = yOf(inside, i);
            const float* from = pixels_->ptr<float>(rowOf(rect_, y)) + 4 * (inside.x - rect_.x);
            std::copy(from, from + 4 * inside.width, out.ptr<float>(rowOf(r, y)) + 4 * (inside.x - r.x));
        }
        return out;
    }
    bool rendersInBands() const override { return true; }

private:
    PixelRect rect_;
    std::shared_ptr<const cv::Mat> pixels_;
};

// NaN and infinite rectangles fail here, before they are turned into whole pixels.
bool isUsable(const Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()) &&
           !r.isEmpty();
}

}  // namespace

ImageAccumulatorRef ImageAccumulator::make(const Rect& extent) {
    if (!isUsable(extent)) return nullptr;
    const PixelRect rect = PixelRect::enclosing(extent);
    // The product is taken in long long so that two large sides can't overflow int.
    if (rect.isEmpty() || rect.width > Image::kMaxSide || rect.height > Image::kMaxSide ||
        (long long)rect.width * rect.height > Image::kMaxPixels / 4)
        return nullptr;
    cv::Mat pixels;
    try {
        pixels = cv::Mat(rect.height, rect.width, CV_32FC4, cv::Scalar::all(0));
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return ImageAccumulatorRef(new ImageAccumulator(rect, std::move(pixels)));
}

ImageAccumulator::ImageAccumulator(const PixelRect& rect, cv::Mat pixels)
    : rect_(rect), pixels_(std::make_shared<cv::Mat>(std::move(pixels))) {}

FilterImageRef ImageAccumulator::image() const {
    return std::make_shared<FilterImage>(std::make_shared<AccumulatedNode>(rect_, pixels_));
}

void ImageAccumulator::writable() {
    if (pixels_.use_count() > 1) pixels_ = std::make_shared<cv::Mat>(pixels_->clone());
}

void ImageAccumulator::setImage(const FilterImageRef& image) { setImage(image, rect_.rect()); }

void ImageAccumulator::setImage(const FilterImageRef& image, const Rect& dirtyRect) {
    if (!isUsable(dirtyRect)) return;
    const PixelRect r = PixelRect::enclosing(dirtyRect).intersection(rect_);
    if (r.isEmpty()) return;
    // Rendered whole before the write: the image may read these very pixels.
    cv::Mat part;
    // A null image leaves part empty, and the area is then filled with transparent black.
    if (image) {
        const RenderScope scope;
        part = image->node()->render(r);
    }
    // If image draws on an earlier image() of this accumulator, its node still holds the buffer,
    // so this clones it.
    writable();
    for (int i = 0; i < r.height; ++i) {
        float* to = pixels_->ptr<float>(rowOf(rect_, yOf(r, i))) + 4 * (r.x - rect_.x);
        if (part.empty())
            std::fill(to, to + 4 * r.width, 0.0f);
        else
            std::copy(part.ptr<float>(i), part.ptr<float>(i) + 4 * r.width, to);
    }
}

void ImageAccumulator::clear() {
    writable();
    pixels_->setTo(cv::Scalar::all(0));
}

}  // namespace platform::filters
