/*
 * Lays visible subviews out in a row and lets the user drag the dividers between them. The
 * subviews' frames are the sole record of the widths: dividers are computed from them, and a drag
 * rewrites the two neighbours' frames. mouseDown() remembers the divider and grab offset that
 * mouseDragged() uses until mouseUp() clears the divider.
 */
#include "platform/ui/SplitView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

// Hidden subviews take no space and have no divider, so divider indexes count visible ones.
std::vector<View*> SplitView::arranged() const {
    std::vector<View*> views = subviews();
    std::erase_if(views, [](View* v) { return v->isHidden(); });
    return views;
}

std::vector<Rect> SplitView::dividerRects() const {
    std::vector<Rect> rects;
    const std::vector<View*> views = arranged();
    for (size_t i = 0; i + 1 < views.size(); ++i)
        rects.push_back(Rect(views[i]->frame().maxX(), 0, dividerThickness(), bounds().height()));
    return rects;
}

void SplitView::adjustSubviews() {
    const std::vector<View*> views = arranged();
    const double h = bounds().height(), t = dividerThickness();
    double x = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        const bool last = i + 1 == views.size();
        // In a width of 300 with dividers of 1, views 100, 80 and 50 wide start at 0, 101 and 182,
        // and the last is set to 118.
        const double w = last ? std::max(0.0, bounds().width() - x) : std::max(0.0, views[i]->frame().width());
        views[i]->setFrame(Rect(x, 0, w, h));
        x += w + t;
    }
    setNeedsDisplay();
}

void SplitView::setPositionOfDivider(double x, size_t divider) {
    const std::vector<View*> views = arranged();
    // NaN would pass through the clamp into the frames.
    if (divider + 1 >= views.size() || !std::isfinite(x)) return;
    View* left = views[divider];
    View* right = views[divider + 1];
    const double low = left->frame().minX(), high = right->frame().maxX() - dividerThickness();
    // Neighbours that together span less than the divider's thickness make high less than low,
    // which std::clamp does not allow.
    x = std::clamp(x, low, std::max(low, high));
    const Rect l = left->frame(), r = right->frame();
    left->setFrame(Rect(l.x(), l.y(), x - l.x(), l.height()));
    const double rightX = x + dividerThickness();
    right->setFrame(Rect(rightX, r.y(), std::max(0.0, r.maxX() - rightX), r.height()));
    setNeedsDisplay();
}

void SplitView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    adjustSubviews();
}

void SplitView::drawDividerInRect(GraphicsContext& context, const Rect& rect) {
    context.setFillColor(Color::gray(0.5));
    context.fillRect(rect);
}

void SplitView::drawRect(GraphicsContext& context, const Rect&) {
    for (const Rect& r : dividerRects()) drawDividerInRect(context, r);
}

void SplitView::mouseDown(const Event& event) {
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    const std::vector<Rect> rects = dividerRects();
    draggedDivider_ = -1;
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(p)) {
            draggedDivider_ = int(i);
            grab_ = p.x - rects[i].x();
        }
}

void SplitView::mouseDragged(const Event& event) {
    if (draggedDivider_ < 0) return;
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    // Taking off the grab offset keeps the divider from jumping its left edge to the pointer.
    setPositionOfDivider(p.x - grab_, size_t(draggedDivider_));
}

void SplitView::mouseUp(const Event&) { draggedDivider_ = -1; }

void SplitView::resetCursorRects() {
    for (const Rect& r : dividerRects()) addCursorRect(r, Cursor::resizeLeftRightCursor());
}

}  // namespace platform::ui
