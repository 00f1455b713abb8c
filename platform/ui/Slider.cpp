/*
 * Maps a pointer position to a value and the value back to a knob position, over a track inset by
 * the knob's radius at both ends. Mouse presses and drags go through trackTo(), which sets the
 * value first so that the action's receiver reads the new one; drawing derives the knob from the
 * stored value.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

Slider::Slider(const Rect& frame, double minValue, double maxValue, double value)
    : RangedControl(frame, minValue, maxValue, value) {}

// With a width of 114 the track is 100 long, so x = 32 gives t = 0.25, or 2.5 in a range of 0 to
// 10. Points beyond the ends give the end values.
double Slider::valueAtPoint(Point p) const {
    double track = bounds().width() - 2 * kKnobRadius;
    if (track <= 0) return minValue();
    double t = std::clamp((p.x - kKnobRadius) / track, 0.0, 1.0);
    return minValue() + t * (maxValue() - minValue());
}

Point Slider::knobCenter() const {
    double range = maxValue() - minValue();
    // An empty range would divide by zero; the knob then rests at the left end.
    double t = range > 0 ? (doubleValue() - minValue()) / range : 0;
    return {kKnobRadius + t * std::max(0.0, bounds().width() - 2 * kKnobRadius), bounds().height() / 2};
}

Rect Slider::knobRect() const {
    const Point c = knobCenter();
    return Rect(c.x - 10, c.y - 11, 20, 22);
}

Rect Slider::barRect() const { return Rect(0, bounds().height() / 2 - 2.5, bounds().width(), 5); }

void Slider::trackTo(const Event& event) {
    setDoubleValue(valueAtPoint(convertPointFromView(event.locationInWindow, nullptr)));
    if (continuous_) sendAction();
}

void Slider::mouseDown(const Event& event) { trackTo(event); }
void Slider::mouseDragged(const Event& event) { trackTo(event); }

void Slider::mouseUp(const Event&) {
    if (!continuous_) sendAction();
}

void Slider::drawRect(GraphicsContext& context, const Rect&) {
    const double fade = enabledAlpha();
    double midY = bounds().height() / 2;
    Rect track(kKnobRadius, midY - 2, std::max(0.0, bounds().width() - 2 * kKnobRadius), 4);
    Point knob = knobCenter();
    context.setFillColor(Color::black(0.5 * fade));
    context.fillPath(BezierPath::roundedRect(track, 2, 2));
    context.setFillColor(Color::gray(0.65, 0.6 * fade));
    context.fillPath(BezierPath::roundedRect(Rect(track.minX(), track.minY(), knob.x - track.minX(), 4), 2, 2));
    context.setFillColor(Color::gray(0.72, fade));
    context.fillEllipse(Rect(knob.x - kKnobRadius + 1, knob.y - kKnobRadius + 1, 2 * kKnobRadius - 2,
                             2 * kKnobRadius - 2));
}

}  // namespace platform::ui
