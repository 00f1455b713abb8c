/*
 * Stores the range and value as given and asks for a redraw on each change. Clamping waits until
 * drawing, so the setters can be called in any order.
 */
#include "platform/ui/ProgressIndicator.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

ProgressIndicator::ProgressIndicator(const Rect& frame) : View(frame) {}

void ProgressIndicator::setMinValue(double v) {
    minValue_ = v;
    setNeedsDisplay();
}

void ProgressIndicator::setMaxValue(double v) {
    maxValue_ = v;
    setNeedsDisplay();
}

void ProgressIndicator::setDoubleValue(double v) {
    value_ = v;
    setNeedsDisplay();
}

void ProgressIndicator::drawRect(GraphicsContext& context, const Rect&) {
    double range = maxValue_ - minValue_;
    // With range 0 to 100 and value 25, a bar 200 wide is filled to 50. An empty or reversed range
    // fills nothing and avoids dividing by zero.
    double t = range > 0 ? std::clamp((value_ - minValue_) / range, 0.0, 1.0) : 0;
    context.setFillColor(Color::gray(0.2));
    context.fillRect(bounds());
    context.setFillColor(Color(0.25, 0.5, 0.95));
    context.fillRect(Rect(0, 0, bounds().width() * t, bounds().height()));
}

}  // namespace platform::ui
