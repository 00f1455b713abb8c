/*
 * Keeps a rectangle and its container apart from the view's own frame, and holds the geometry that
 * the derived overlays share. A usable rectangle is stored, a redraw is requested, and the
 * subclass then places its handles through layOutHandles(). stepTakesEffect() compares a candidate
 * with the rectangle laid now, so a drag step has to be tested before it is stored.
 */
#include "tools/RectOverlayView.h"

#include <algorithm>
#include <cmath>

#include "tools/ToolLook.h"

namespace tools {

using platform::Rect;

void RectOverlayView::setFrame(const Rect& rect, const Rect& containerFrame) {
    // Both are checked before either is stored, so a bad one leaves the old pair whole. The
    // container goes in first, so that layOutHandles() runs with the new one in place.
    if (!isUsableRect(rect) || !isUsableRect(containerFrame)) return;
    containerFrame_ = containerFrame;
    setFrame(rect);
}

void RectOverlayView::setFrame(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    rectFrame_ = rect;
    setNeedsDisplay();
    layOutHandles();
}

void RectOverlayView::setRectFrame(const Rect& rect) {
    if (isUsableRect(rect)) rectFrame_ = rect;
}

void RectOverlayView::setContainerFrame(const Rect& rect) {
    if (isUsableRect(rect)) containerFrame_ = rect;
}

platform::GraphicsPathRef RectOverlayView::cgPathWithBezierPath(const platform::BezierPath& path) {
    return platform::graphicsPathFromBezierPath(path);
}

void RectOverlayView::updateButtonsFrame(const platform::ui::View* handle, const Rect& r) {
    if (!handle) return;
    const int tag = handle->tag();
    auto centreOn = [&](int onTag, double x, double y, bool horizontally) {
        platform::ui::View* v = viewWithTag(onTag);
        if (!v || v == this) return;
        const Rect f = v->frame();
        v->setFrameOrigin(horizontally ? platform::Point(x - f.width() / 2, f.y())
                                       : platform::Point(f.x(), y - f.height() / 2));
    };
    if (tag == 1000 || tag == 1002) {
        centreOn(1000, r.minX(), 0, true);
        centreOn(1002, r.maxX(), 0, true);
    } else if (tag == 1001 || tag == 1003) {
        centreOn(1001, 0, r.minY(), false);
        centreOn(1003, 0, r.maxY(), false);
    }
}

// With a side of 16 on a rectangle from 0 to 10, the left handle spans -8 to 5 and the right one 5
// to 18: they meet but do not overlap.
Rect RectOverlayView::cornerHandleFrame(const Rect& r, int tag, double side) {
    const double h = side / 2;
    // Along one axis: from the corner h outward, and h inward or to the middle.
    auto span = [h](double corner, double middle, bool low) {
        return low ? std::pair(corner - h, std::min(corner + h, middle)) : std::pair(std::max(corner - h, middle), corner + h);
    };
    const bool left = isLeftCornerTag(tag), bottom = isBottomCornerTag(tag);
    const auto [x0, x1] = span(left ? r.x() : r.maxX(), r.midX(), left);
    const auto [y0, y1] = span(bottom ? r.y() : r.maxY(), r.midY(), bottom);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool RectOverlayView::stepTakesEffect(const Rect& r, double w, double h, double minimumWidth,
                                      double minimumHeight) const {
    // With a minimum of 50, a rectangle laid 30 high accepts a step to 30, while one laid 80 high
    // needs at least 50.
    const bool highEnough = r.height() >= std::min(minimumHeight, rectFrame_.height());
    const bool wideEnough = r.width() > minimumWidth || r.width() >= rectFrame_.width();
    // Only the edges the step moves are held to the view: a frame laid or
    // typed with x or y 0, or scaled by a resize a rounding past the far
    // edge, still takes the steps that leave that edge where it is.
    auto kept = [](double now, double was) { return std::abs(now - was) < 1e-9; };
    // A low edge that moves must stay above 0, while a high edge may land exactly on w or h.
    const bool left = r.x() > 0 || (kept(r.x(), rectFrame_.x()) && r.x() >= 0);
    const bool bottom = r.y() > 0 || (kept(r.y(), rectFrame_.y()) && r.y() >= 0);
    const bool right = r.maxX() <= w || kept(r.maxX(), rectFrame_.maxX());
    const bool top = r.maxY() <= h || kept(r.maxY(), rectFrame_.maxY());
    return wideEnough && highEnough && left && right && bottom && top;
}

}  // namespace tools
