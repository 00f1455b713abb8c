#pragma once
// A value kept inside a range. Moving one end past the other takes the
// other along; the value is kept inside the new range.

#include <algorithm>

namespace platform::ui {

struct ValueRange {
    double minValue = 0, maxValue = 1, value = 0;

    void setMinValue(double v) {
        minValue = v;
        maxValue = std::max(maxValue, v);
        setValue(value);
    }
    void setMaxValue(double v) {
        maxValue = v;
        minValue = std::min(minValue, v);
        setValue(value);
    }
    void setValue(double v) { value = std::clamp(v, minValue, maxValue); }
};

}  // namespace platform::ui
