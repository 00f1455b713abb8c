/*
 * Turns a press into one step of the value, up or down by which half was hit, then sends the
 * action; drawing paints a rounded box with two triangles.
 */
#include "platform/ui/Stepper.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

Stepper::Stepper(const Rect& frame) : RangedControl(frame, 0, 59, 0) {}

void Stepper::step(double delta) {
    double next = doubleValue() + delta;
    // An overshoot is not carried over: with a range of 0 to 59, 58 plus 5 gives 0, the same as 59
    // plus 1.
    if (wraps_ && next > maxValue()) next = minValue();
    if (wraps_ && next < minValue()) next = maxValue();
    setDoubleValue(next);
    sendAction();
}

void Stepper::mouseDown(const Event& event) {
    Point p = convertPointFromView(event.locationInWindow, nullptr);
    step(p.y >= bounds().height() / 2 ? increment_ : -increment_);
}

void Stepper::drawRect(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    const double fade = enabledAlpha();
    context.setFillColor(Color::gray(0.26, fade));
    context.fillPath(BezierPath::roundedRect(b.insetBy(0.5, 0.5), 3, 3));
    context.setFillColor(Color::gray(0.85, fade));
    double cx = b.midX(), w = std::min(4.0, b.width() / 3);
    for (int up = 0; up < 2; ++up) {
        // dir turns the triangle over, so its tip points away from the middle.
        double mid = up ? b.height() * 0.75 : b.height() * 0.25, dir = up ? 1 : -1;
        BezierPath arrow;
        arrow.moveTo({cx - w, mid - dir * 2});
        arrow.lineTo({cx + w, mid - dir * 2});
        arrow.lineTo({cx, mid + dir * 2});
        arrow.closePath();
        context.fillPath(arrow);
    }
}

}  // namespace platform::ui
