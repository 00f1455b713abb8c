/*
 * Turns each press or drag point into a dab composited over two accumulators, first the visible
 * picture and then the mask, and copies the changed rectangle into the bitmap that drawRect shows.
 * The accumulators are made only when drawRect first meets new bounds and calls
 * viewBoundsDidChange; dabs before that are dropped. Both passes share one gradient filter and one
 * compositing filter, so inputs are set before each output is read.
 */
#include "tools/CIMicroPaintView.h"

#include <cmath>

#include "platform/filters/FilterContext.h"
#include "platform/graphics/GraphicsContext.h"

namespace tools {

using namespace platform;
using namespace platform::filters;
using namespace platform::ui;

namespace {

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The generator's image has no edges; the accumulator that takes it limits it to its own extent.
FilterImageRef constantColor(const Color& c) {
    FilterRef f = Filter::filterWithName("CIConstantColorGenerator");
    f->setValue(c, "inputColor");
    return f->outputImage();
}

}  // namespace

// ---- the base view ----

FilterImageView::FilterImageView(const Rect& frame) : View(frame) {}

void FilterImageView::setImage(const FilterImageRef& image) { setImage(image, bounds()); }

void FilterImageView::setImage(const FilterImageRef& image, const Rect& dirtyRect) {
    const Rect b = bounds();
    if (b.isEmpty() || !std::isfinite(b.width()) || !std::isfinite(b.height())) return;
    if (!shown_ || shownBounds_ != b) {
        // A new size starts from nothing; the whole image is drawn then.
        shown_ = Image::make(b.size);
        shownBounds_ = b;
        if (!shown_) return;
        // Recurses only once, since shownBounds_ now equals the bounds.
        return setImage(image, b);
    }
    const Rect part = dirtyRect.standardized().intersection(b).integral();
    if (part.isEmpty()) return;
    ImageRef pixels = image ? FilterContext().render(image, part) : nullptr;
    {
        GraphicsContext context(*shown_);
        context.translate(-b.x(), -b.y());
        // Copy replaces the old pixels, transparent ones included, instead of blending over them;
        // a null image clears the part.
        if (pixels)
            context.drawImage(*pixels, part, {}, CompositeOperation::Copy);
        else
            context.clearRect(part);
    }
    setNeedsDisplay();
}

void FilterImageView::drawRect(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    if (b != lastBounds_) {
        lastBounds_ = b;
        // Runs before the size check below, because an override may call setImage and so rebuild
        // shown_ for the new bounds.
        viewBoundsDidChange(b);
    }
    if (shown_ && shownBounds_ == b) context.drawImage(*shown_, b);
}

// ---- the paint view ----

CIMicroPaintView::CIMicroPaintView(const Rect& frame)
    : FilterImageView(frame),
      brushFilter_(Filter::filterWithName("CIRadialGradient")),
      compositeFilter_(Filter::filterWithName("CISourceOverCompositing")) {
    brushFilter_->setValue(Color::clear(), "inputColor1");
    brushFilter_->setValue(0.0, "inputRadius0");
}

// Makes both accumulators before replacing either, so a failure keeps the old pair. An earlier
// picture is carried over onto white, but the mask restarts black.
void CIMicroPaintView::makeAccumulators(const Rect& extent) {
    ImageAccumulatorRef visible = ImageAccumulator::make(extent);
    ImageAccumulatorRef mask = ImageAccumulator::make(extent);
    if (!visible || !mask) return;
    visible->setImage(constantColor(Color::white()));
    mask->setImage(constantColor(Color::black()));
    imageAccumulatorForMaskImage_ = mask;
    maskChanged_ = true;
    if (imageAccumulator_) {
        compositeFilter_->setValue(imageAccumulator_->image(), kCIInputImageKey);
        compositeFilter_->setValue(visible->image(), kCIInputBackgroundImageKey);
        visible->setImage(compositeFilter_->outputImage());
    } else if (inputImage_) {
        // Read only when there is no earlier picture, so an input image set later appears after
        // resetViewControlls.
        visible->setImage(inputImage_);
    }
    // The filter must not keep the old pixels alive.
    compositeFilter_->setValue(FilterValue(), kCIInputImageKey);
    compositeFilter_->setValue(FilterValue(), kCIInputBackgroundImageKey);
    imageAccumulator_ = visible;
    FilterImageView::setImage(imageAccumulator_->image());
}

void CIMicroPaintView::viewBoundsDidChange(const Rect& b) {
    if (imageAccumulator_ && imageAccumulator_->extent() == PixelRect::enclosing(b).rect()) return;
    makeAccumulators(b);
}

void CIMicroPaintView::resetViewControlls() {
    if (!imageAccumulator_) return;
    // Dropped first, or makeAccumulators would carry the old painting over.
    imageAccumulator_.reset();
    imageAccumulatorForMaskImage_.reset();
    makeAccumulators(bounds());
}

void CIMicroPaintView::mouseDown(const Event& event) { dab(convertPointFromView(event.locationInWindow, nullptr)); }
void CIMicroPaintView::mouseDragged(const Event& event) {
    dab(convertPointFromView(event.locationInWindow, nullptr));
}

void CIMicroPaintView::dab(Point p) {
    const double s = brushSize_;
    // The negated comparison also rejects a NaN size, which s <= 0 would let through.
    if (!imageAccumulator_ || !imageAccumulatorForMaskImage_ || !isFinite(p) || !(s > 0) || !std::isfinite(s)) return;
    // The brush size is the dab's radius: size 10 at (50, 40) gives the square from (40, 30) to
    // (60, 50).
    const Rect dirty(p.x - s, p.y - s, 2 * s, 2 * s);
    brushFilter_->setValue(s, "inputRadius1");
    brushFilter_->setValue(color_, "inputColor0");
    brushFilter_->setValue(Vector(p), "inputCenter");
    compositeFilter_->setValue(brushFilter_->outputImage(), kCIInputImageKey);
    compositeFilter_->setValue(imageAccumulator_->image(), kCIInputBackgroundImageKey);
    imageAccumulator_->setImage(compositeFilter_->outputImage(), dirty);
    compositeFilter_->setValue(FilterValue(), kCIInputBackgroundImageKey);
    FilterImageView::setImage(imageAccumulator_->image(), dirty);

    // The mask pass keeps the centre and radius and changes only the colour, so the output must be
    // fetched again.
    brushFilter_->setValue(Color::white(), "inputColor0");
    compositeFilter_->setValue(brushFilter_->outputImage(), kCIInputImageKey);
    compositeFilter_->setValue(imageAccumulatorForMaskImage_->image(), kCIInputBackgroundImageKey);
    imageAccumulatorForMaskImage_->setImage(compositeFilter_->outputImage(), dirty);
    compositeFilter_->setValue(FilterValue(), kCIInputBackgroundImageKey);
    maskChanged_ = true;
    // An empty image marks that a dab has been laid; maskImageGenerated() renders only once this
    // is set.
    if (!maskImageGenerated_) maskImageGenerated_ = std::make_shared<Image>();
}

// Rendered when asked for, so a dab costs only its own rectangle.
ImageRef CIMicroPaintView::maskImageGenerated() {
    if (maskImageGenerated_ && maskChanged_ && imageAccumulatorForMaskImage_) {
        maskImageGenerated_ = imageFromCIImage(imageAccumulatorForMaskImage_->image());
        maskChanged_ = false;
    }
    return maskImageGenerated_;
}

ImageRef CIMicroPaintView::getBackTransparentImage() const { return Image::make(bounds().size, Color::black()); }

FilterImageRef CIMicroPaintView::ciImageFromNSImage(const ImageRef& image) {
    return image ? FilterImage::imageWithImage(*image) : nullptr;
}

ImageRef CIMicroPaintView::imageFromCIImage(const FilterImageRef& image) {
    // An infinite image has no finite extent to size a bitmap by.
    if (!image || image->isInfinite()) return nullptr;
    return FilterContext().render(image, image->extent());
}

}  // namespace tools
