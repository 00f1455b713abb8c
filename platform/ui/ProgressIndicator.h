#pragma once
// A bar showing how far work has gone: the part (value − min) / (max − min)
// of its width is filled.

#include "platform/ui/View.h"

namespace platform::ui {

class ProgressIndicator : public View {
public:
    explicit ProgressIndicator(const Rect& frame = {});

    double minValue() const { return minValue_; }
    void setMinValue(double v);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double v);
    double doubleValue() const { return value_; }
    void setDoubleValue(double v);
    void incrementBy(double delta) { setDoubleValue(value_ + delta); }

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    double minValue_ = 0, maxValue_ = 100, value_ = 0;
};

}  // namespace platform::ui
