/*
 * Keeps minimum ≤ value ≤ maximum by repairing the range first and then passing the value through
 * setDoubleValue, since std::clamp needs ordered ends.
 */
#include "platform/ui/RangedControl.h"

#include <algorithm>

namespace platform::ui {

RangedControl::RangedControl(const Rect& frame, double minValue, double maxValue, double value)
    : Control(frame), minValue_(minValue), maxValue_(std::max(minValue, maxValue)), value_(minValue) {
    setDoubleValue(value);
}

void RangedControl::setMinValue(double v) {
    minValue_ = v;
    // With range 0 to 10 and value 5, a new minimum of 20 makes all three 20.
    maxValue_ = std::max(maxValue_, v);
    setDoubleValue(value_);
}

void RangedControl::setMaxValue(double v) {
    maxValue_ = v;
    minValue_ = std::min(minValue_, v);
    setDoubleValue(value_);
}

void RangedControl::setDoubleValue(double v) {
    value_ = std::clamp(v, minValue_, maxValue_);
    setNeedsDisplay();
}

}  // namespace platform::ui
