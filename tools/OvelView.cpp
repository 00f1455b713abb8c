/*
 * Draws an oval with guide lines and lets the mouse move and resize it. Both kinds of drag build a
 * new rect from rectFrame_ and hand it to setFrame(); layOutHandles() derives the focus oval and
 * the handle frames from that same rect. Handle presses arrive through the PointBtnDelegate
 * methods and other presses through the view's own mouse methods, each path keeping its own last
 * point. Reports carry no rect and come on a release or from one of two timers.
 */
#include "tools/OvelView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "tools/ToolGeometry.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

// The four handle frames on a rect's left, bottom, right and top edges.
std::array<Rect, 4> edgeHandleFrames(const Rect& r) {
    // Each handle is centred on the middle of its edge: for a rect at (100, 100) sized 200 by 100
    // the left one starts at (92.5, 142.5). The order must match the tag offsets 0 to 3, since
    // frames are looked up by tag.
    const double h = OvelView::kHandleSide / 2, s = OvelView::kHandleSide;
    return {Rect(r.x() - h, r.y() + r.height() / 2 - h, s, s), Rect(r.x() + r.width() / 2 - h, r.y() - h, s, s),
            Rect(r.x() + r.width() - h, r.y() + r.height() / 2 - h, s, s),
            Rect(r.x() + r.width() / 2 - h, r.y() + r.height() - h, s, s)};
}

bool resizesHorizontally(int tag) { return (tag - OvelView::kFirstHandleTag) % 2 == 0; }

void strokeThreeOvals(GraphicsContext& c, const Rect& r) {
    c.setStrokeColor(kAmber);
    c.setLineWidth(2);
    c.strokeEllipse(r);
    c.setStrokeColor(kDarkAmber);
    c.setLineWidth(1);
    c.strokeEllipse(Rect(r.x() + 2, r.y() + 2, r.width() - 4, r.height() - 4));
    c.strokeEllipse(Rect(r.x() - 1, r.y() - 1, r.width() + 2, r.height() + 2));
}

}  // namespace

OvelView::OvelView(const Rect& frame) : RectOverlayView(frame) {}

Rect OvelView::innerOvalFrame() const {
    const Rect& r = rectFrame_;
    // Below 10 points the floor of 5 takes over: a width of 8 gives 5, set in by 1.5 on both
    // sides.
    double w = std::max(5.0, r.width() / 2), h = std::max(5.0, r.height() / 2);
    return Rect(r.x() + (r.width() - w) / 2, r.y() + (r.height() - h) / 2, w, h);
}

// Handles follow the oval as soon as it changes, rather than at the next
// redraw, so they never lag behind what is drawn.
void OvelView::layOutHandles() {
    smallOvalFrame_ = smallOvalFrameFor(rectFrame_);
    addbuttonsOnOval(rectFrame_);
}

void OvelView::addbuttonsOnOval(const Rect& rect) {
    const std::array<Rect, 4> outer = edgeHandleFrames(rect);
    if (arrOvalPoints_.empty()) {
        const Cursor leftRight = Cursor::resizeLeftRightCursor(), upDown = Cursor::resizeUpDownCursor();
        // All eight start on the outer edges; the loop at the end moves the last four to the inner
        // oval.
        for (int i = 0; i < 8; ++i) {
            auto* handle = new PointButton(outer[size_t(i % 4)]);
            handle->setTitle("");
            handle->setDelegate(this);
            handle->setTag(kFirstHandleTag + i);
            handle->setCursorType(i % 2 == 0 ? leftRight : upDown);
            addSubview(handle);
            arrOvalPoints_.push_back(handle);
        }
        // A new oval reports itself once, as a release would.
        firstReport_.schedule(kFirstReportDelay, [this] { settled(); });
    }
    const std::array<Rect, 4> inner = edgeHandleFrames(innerOvalFrame());
    for (PointButton* handle : arrOvalPoints_) {
        int i = handle->tag() - kFirstHandleTag;
        if (i >= 0 && i < 8) handle->setFrame(i < 4 ? outer[size_t(i)] : inner[size_t(i - 4)]);
    }
}

// Forgetting pressed_ keeps a later drag from reaching a deleted handle. With the list empty, the
// next layout makes new handles and schedules a first report again.
void OvelView::removebuttonsOnOval() {
    for (PointButton* handle : arrOvalPoints_) delete handle;
    arrOvalPoints_.clear();
    pressed_ = nullptr;
}

void OvelView::mouseDownOnPointWithEvent(const Event& event, PointButton* button) {
    lastDragPointOnBtn = locationIn(*this, event);
    pressed_ = button;
    const Point p = lastDragPointOnBtn;
    double best = INFINITY;
    for (PointButton* handle : arrOvalPoints_) {
        const Rect f = handle->frame();
        const double d = std::hypot(p.x - f.midX(), p.y - f.midY());
        // The button that got the press stays a candidate even when the point lies outside its
        // frame. On an oval 40 wide at x = 0 the left handles are centred at 0 and 10, so a press
        // at x = 6 on their line takes the inner one.
        if ((f.contains(p) || handle == button) && d <= best) {
            best = d;
            pressed_ = handle;
        }
    }
}

void OvelView::mouseDragOnPointWithEvent(const Event& event, PointButton* button) {
    // Drag events name the button that was pressed, which may not be the handle chosen on the
    // press.
    if (pressed_) button = pressed_;
    if (!button) return;
    const int tag = button->tag();
    if (tag < kFirstHandleTag || tag > kFirstHandleTag + 7) return;
    const Point p = locationIn(*this, event), l = lastDragPointOnBtn;
    const Rect& r = rectFrame_;
    const Rect container = isUsableRect(containerFrame_) ? containerFrame_ : bounds();
    Rect candidate;
    double changed, d, limit;
    if (resizesHorizontally(tag)) {
        const bool left = tag == 1000 || tag == 1004;
        // A positive d shrinks the oval. Both edges move by d, so the centre stays: with x = 100
        // and width 200, pulling the right handle out by 10 gives d = -10, x = 90 and width 220.
        d = float(left ? p.x - l.x : l.x - p.x);
        candidate = Rect(r.x() + d, r.y(), r.width() - 2 * d, r.height());
        changed = candidate.width();
        limit = kMaximumSizeInContainers * container.width();
    } else {
        const bool bottom = tag == 1001 || tag == 1005;
        d = float(bottom ? p.y - l.y : l.y - p.y);
        candidate = Rect(r.x(), r.y() + d, r.width(), r.height() - 2 * d);
        changed = candidate.height();
        limit = kMaximumSizeInContainers * container.height();
    }
    // Refused whole; the next step counts from the last point taken. A
    // growing step is always taken, however small the oval was laid (a
    // smaller window scales it below the minimum), and a shrinking one
    // however large.
    if (d > 0 && !(changed > kMinimumSize)) return;
    // In a container 300 wide growth stops at 1200. A limit of zero, from a container without
    // size, refuses nothing.
    if (d < 0 && limit > 0 && !(changed <= limit)) return;
    setFrame(candidate);
    lastDragPointOnBtn = p;
}

void OvelView::mouseUpOnPointWithEvent(const Event&, PointButton*) {
    pressed_ = nullptr;
    if (delegate_) delegate_->ovalPositionChanged();
}

void OvelView::mouseDown(const Event& event) {
    if (event.clickCount == 1) lastDragPointOnOval = locationIn(*this, event);
}

void OvelView::mouseDragged(const Event& event) {
    const Point p = locationIn(*this, event), l = lastDragPointOnOval;
    // A step outside the oval's rect, or one taking the centre out of the container, leaves the
    // last point alone, so the next step taken covers the whole distance since then.
    if (rectFrame_.contains(p)) {
        Rect moved = rectFrame_.offsetBy(float(p.x - l.x), float(p.y - l.y));
        if (containerFrame_.contains(moved.center())) {
            setFrame(moved);
            lastDragPointOnOval = p;
        }
    }
    // Scheduled even when the step was not taken, for a drag that pauses without a release;
    // mouseUp() cancels it through settled().
    settleReport_.schedule(kSettleDelay, [this] { callAfterSomeTime(); });
}

void OvelView::mouseUp(const Event&) { settled(); }

void OvelView::settled() {
    if (delegate_) delegate_->ovalPositionChanged();
    settleReport_.cancel();
}

void OvelView::callAfterSomeTime() {
    if (delegate_) delegate_->ovalPositionChanged();
}

// Leaving the oval tool means nothing to it, and it is not passed on.
void OvelView::mouseExited(const Event&) {}

void OvelView::resetCursorRects() {
    addCursorRect(rectFrame_, Cursor::openHandCursor());
    addCursorRect(smallOvalFrame(), Cursor::openHandCursor());
}

void OvelView::drawRect(GraphicsContext& c, const Rect&) {
    const Rect r = rectFrame_, v = bounds();
    if (r.isEmpty()) return;
    // A frame given to setSmallOvalFrame() therefore lasts only until the next redraw or layout.
    smallOvalFrame_ = smallOvalFrameFor(r);
    c.setFillColor(kAmber);
    c.fillRect(Rect(0, r.y() + r.height() / 2, v.width(), 1));
    c.fillRect(Rect(r.x() + r.width() / 2, 0, 1, v.height()));
    strokeThreeOvals(c, r);
    // The half-size oval is the one drawn; the two-thirds focus oval is never stroked here. Its
    // floor of 5 points leaves the line inset by 2 on each side a width of at least 1.
    strokeThreeOvals(c, innerOvalFrame());
}

}  // namespace tools
