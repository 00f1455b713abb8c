#pragma once
// Two arrows that step a value up (upper half) or down (lower half) by an
// increment within a range, sending the action at each step.

#include "platform/ui/RangedControl.h"

namespace platform::ui {

class Stepper : public RangedControl {
public:
    explicit Stepper(const Rect& frame = {});

    double increment() const { return increment_; }
    void setIncrement(double v) { increment_ = v; }
    // Past an end the value starts again at the other end.
    bool valueWraps() const { return wraps_; }
    void setValueWraps(bool wraps) { wraps_ = wraps; }

    void mouseDown(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    void step(double delta);

    double increment_ = 1;
    bool wraps_ = false;
};

}  // namespace platform::ui
