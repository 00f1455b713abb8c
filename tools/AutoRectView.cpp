/*
 * Shows a rectangle that can be reshaped by its corner handles or moved as a whole, and tells the
 * delegate about it. Both drags work in steps: the offset from the last accepted point gives a
 * candidate, and only one that passes takesEffect becomes the frame and moves that point on. After
 * refused steps the offset keeps growing, so the rectangle catches up with the pointer once a
 * candidate fits again.
 */
#include "tools/AutoRectView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "tools/ToolGeometry.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr Color kOuterLine = Color(0, 0, 1.0 / 255);
constexpr Color kInnerLine = Color::fromRGBA8(93, 107, 255).withAlpha(0.8);

}  // namespace

AutoRectView::AutoRectView(const Rect& frame) : RectOverlayView(frame) {}

void AutoRectView::layOutHandles() {
    smallOvalFrame_ = smallOvalFrameFor(rectFrame_);
    addbuttonsOnOval(rectFrame_);
}

// Handles follow the rectangle as soon as it changes, rather than at the
// next redraw, so they sit on its corners from the start.
void AutoRectView::addbuttonsOnOval(const Rect&) {
    if (arrOvalPoints_.empty()) {
        for (int tag = kFirstHandleTag; tag < kFirstHandleTag + 4; ++tag) {
            auto* handle = new PointButton();
            handle->setTitle("");
            handle->setDelegate(this);
            handle->setTag(tag);
            handle->setCursorType(Cursor::crosshairCursor());
            handle->setBordered(false);
            addSubview(handle);
            arrOvalPoints_.push_back(handle);
        }
        // A new rectangle reports itself once, as a release would.
        firstReport_.schedule(kFirstReportDelay, [this] { report(); });
    }
    for (PointButton* handle : arrOvalPoints_) handle->setFrame(cornerHandleFrame(rectFrame_, handle->tag(), kHandleSide));
}

// Emptying the list makes the next layout create four new handles and schedule the first report
// again.
void AutoRectView::removebuttonsOnOval() {
    for (PointButton* handle : arrOvalPoints_) delete handle;
    arrOvalPoints_.clear();
}

bool AutoRectView::takesEffect(const Rect& r) const {
    return stepTakesEffect(r, bounds().width(), bounds().height(), kMinimumWidth, kMinimumHeight);
}

void AutoRectView::report() {
    if (delegate_) delegate_->autoRectPositionChanged();
}

void AutoRectView::mouseDownOnPointWithEvent(const Event& event, PointButton*) {
    lastDragPointOnBtn = locationIn(*this, event);
}

// Dragging the bottom left corner by (10, 5) turns a rectangle at (100, 100) sized 200 by 150 into
// one at (110, 105) sized 190 by 145; the right edge stays at 300 and the top at 250.
void AutoRectView::mouseDragOnPointWithEvent(const Event& event, PointButton* button) {
    if (!button) return;
    const int tag = button->tag();
    if (tag < kFirstHandleTag || tag > kFirstHandleTag + 3) return;
    const Point p = locationIn(*this, event), l = lastDragPointOnBtn;
    const float dx = float(p.x - l.x), dy = float(p.y - l.y);
    const Rect& r = rectFrame_;
    // The dragged corner follows the pointer; the opposite one stays.
    const Rect candidate(isLeftCornerTag(tag) ? r.x() + dx : r.x(), isBottomCornerTag(tag) ? r.y() + dy : r.y(),
                         isLeftCornerTag(tag) ? r.width() - dx : r.width() + dx,
                         isBottomCornerTag(tag) ? r.height() - dy : r.height() + dy);
    if (!takesEffect(candidate)) return;  // the next step counts from the last point taken
    setFrame(candidate);
    lastDragPointOnBtn = p;
    report();
}

void AutoRectView::mouseUpOnPointWithEvent(const Event&, PointButton*) { report(); }

void AutoRectView::mouseDown(const Event& event) {
    // The second press of a double click keeps the earlier starting point.
    if (event.clickCount == 1) lastDragPointOnOval = locationIn(*this, event);
}

void AutoRectView::mouseDragged(const Event& event) {
    const Point p = locationIn(*this, event), l = lastDragPointOnOval;
    // Tests the pointer's present position, so a drag that runs outside the rectangle pauses
    // without a report.
    if (!rectFrame_.contains(p)) return;
    const Rect moved = rectFrame_.offsetBy(float(p.x - l.x), float(p.y - l.y));
    if (takesEffect(moved)) {
        setFrame(moved);
        lastDragPointOnOval = p;
    }
    // Runs for refused steps too, so the delegate may be called with the rectangle unchanged.
    report();
}

void AutoRectView::mouseUp(const Event&) { report(); }

void AutoRectView::drawRect(GraphicsContext& c, const Rect&) {
    const Rect r = rectFrame_;
    if (r.isEmpty()) return;
    smallOvalFrame_ = smallOvalFrameFor(r);
    c.setLineWidth(2);
    c.setStrokeColor(kOuterLine);
    c.strokeRect(r);
    c.setStrokeColor(kInnerLine);
    // Set in by one point on each side, so a width of 100 gives 98, while a width of 6 gives the
    // floor of 5 rather than 4.
    c.strokeRect(Rect(r.x() + 1, r.y() + 1, std::max(5.0, r.width() - 2), std::max(5.0, r.height() - 2)));
}

}  // namespace tools
