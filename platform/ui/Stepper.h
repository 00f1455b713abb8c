#pragma once
// Two arrows that step a value up (upper half) or down (lower half) by an
// increment within a range, sending the action at each step.

#include "platform/ui/Control.h"

namespace platform::ui {

class Stepper : public Control {
public:
    explicit Stepper(const Rect& frame = {});

    double minValue() const { return minValue_; }
    void setMinValue(double v);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double v);
    double increment() const { return increment_; }
    void setIncrement(double v) { increment_ = v; }
    double doubleValue() const { return value_; }
    int intValue() const { return int(value_); }
    void setDoubleValue(double v);
    // Past an end the value starts again at the other end.
    bool valueWraps() const { return wraps_; }
    void setValueWraps(bool wraps) { wraps_ = wraps; }

    void mouseDown(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    void step(double delta);

    double minValue_ = 0, maxValue_ = 59, increment_ = 1, value_ = 0;
    bool wraps_ = false;
};

}  // namespace platform::ui
