#pragma once
// A control whose double value is kept inside a range. Moving one end past
// the other takes the other along; the value is kept inside the new range.
// Values set from code send nothing.

#include "platform/ui/Control.h"

namespace platform::ui {

class RangedControl : public Control {
public:
    double minValue() const { return minValue_; }
    void setMinValue(double v);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double v);
    double doubleValue() const { return value_; }
    float floatValue() const { return float(value_); }
    int intValue() const { return int(value_); }
    // Clamped to the range.
    void setDoubleValue(double v);

protected:
    // A maximum below the minimum is the minimum.
    RangedControl(const Rect& frame, double minValue, double maxValue, double value);

private:
    double minValue_, maxValue_, value_;
};

}  // namespace platform::ui
