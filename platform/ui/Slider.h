#pragma once
// A horizontal slider over a range of double values. Pressing or dragging
// moves the knob to the pointer and sends the action at every step (a
// continuous slider) or once at the release; values set from code are
// clamped to the range and send nothing.

#include "platform/ui/RangedControl.h"

namespace platform::ui {

class Slider : public RangedControl {
public:
    explicit Slider(const Rect& frame = {}, double minValue = 0, double maxValue = 1, double value = 0);

    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // The value under a point of the slider (its coordinates).
    double valueAtPoint(Point p) const;
    // The knob's centre for the current value.
    Point knobCenter() const;
    // The box the knob sits in, 20 × 22 points about its centre (wider and
    // higher than the knob drawn in it).
    Rect knobRect() const;
    // The bar the knob runs along: the slider's whole width, 5 points high
    // about its middle.
    Rect barRect() const;

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

    static constexpr double kKnobRadius = 7;

private:
    void trackTo(const Event& event);

    bool continuous_ = true;
};

}  // namespace platform::ui
