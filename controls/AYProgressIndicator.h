#pragma once
// The flat progress bar: the left part, floor((value − min) / (max − min) ×
// width) wide, in the progress colour and the rest in the empty colour, each
// replacing what lies beneath (a clear empty colour leaves that part
// see-through). An empty range fills nothing.

#include "platform/ui/ProgressIndicator.h"

namespace controls {

class AYProgressIndicator : public platform::ui::ProgressIndicator {
public:
    explicit AYProgressIndicator(const platform::Rect& frame = {});
    AYProgressIndicator(const platform::Rect& frame, const platform::Color& progressColor,
                        const platform::Color& emptyColor, double minValue, double maxValue, double currentValue);

    const platform::Color& progressColor() const { return progressColor_; }
    void setProgressColor(const platform::Color& color);
    const platform::Color& emptyColor() const { return emptyColor_; }
    void setEmptyColor(const platform::Color& color);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    platform::Color progressColor_ = platform::Color(0.25, 0.5, 0.95);
    platform::Color emptyColor_ = platform::Color::clear();
};

}  // namespace controls
