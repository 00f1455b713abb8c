#pragma once
// A split view: its subviews side by side from left to right, each the full
// height, with a divider between each two that the user drags to share the
// width between them. adjustSubviews() lays the subviews out again after
// some were added; a change of the split view's width goes to the last one.

#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class SplitView : public View {
public:
    using View::View;

    virtual double dividerThickness() const { return 1; }
    // Draws one divider; by default a grey line filling it.
    virtual void drawDividerInRect(GraphicsContext& context, const Rect& rect);
    // The dividers' rects, left to right.
    std::vector<Rect> dividerRects() const;
    // Subviews side by side in their order, keeping their widths, the last
    // one taking what is left.
    void adjustSubviews();
    // Puts the divider's left edge at x, within its two neighbours.
    void setPositionOfDivider(double x, size_t divider);

    void setFrame(const Rect& frame) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void resetCursorRects() override;

private:
    std::vector<View*> arranged() const;
    int draggedDivider_ = -1;
    double grab_ = 0;  // the pointer's distance from the divider's left edge
};

}  // namespace platform::ui
