#pragma once
// Two arrows that step a value up (upper half) or down (lower half) by an
// increment within a range, sending the action at each step.

#include "platform/ui/Control.h"
#include "platform/ui/ValueRange.h"

namespace platform::ui {

class Stepper : public Control {
public:
    explicit Stepper(const Rect& frame = {});

    double minValue() const { return range_.minValue; }
    void setMinValue(double v);
    double maxValue() const { return range_.maxValue; }
    void setMaxValue(double v);
    double increment() const { return increment_; }
    void setIncrement(double v) { increment_ = v; }
    double doubleValue() const { return range_.value; }
    int intValue() const { return int(range_.value); }
    void setDoubleValue(double v);
    // Past an end the value starts again at the other end.
    bool valueWraps() const { return wraps_; }
    void setValueWraps(bool wraps) { wraps_ = wraps; }

    void mouseDown(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    void step(double delta);

    ValueRange range_{0, 59, 0};
    double increment_ = 1;
    bool wraps_ = false;
};

}  // namespace platform::ui
