/*
 * Passes mouse events on to the delegate with this button as the sender, and leaves moving the bar
 * to it; without a delegate they are dropped.
 */
#include "tools/LineButton.h"

#include "platform/graphics/GraphicsContext.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

LineButton::LineButton(const Rect& frame) : Button(frame) {
    setTitle("");
    setBordered(false);
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    addTrackingArea(area);
}

void LineButton::mouseDown(const Event& event) {
    // The second press of a double click is held back, yet its drags and release still go out.
    if (event.clickCount == 1 && delegate_) delegate_->mouseDownOnLineWithEvent(event, this);
}

void LineButton::mouseDragged(const Event& event) {
    if (delegate_) delegate_->mouseDragOnLineWithEvent(event, this);
}

void LineButton::mouseUp(const Event& event) {
    // Set before the delegate is called, so a cursor chosen there stands.
    Cursor::arrowCursor().set();
    if (delegate_) delegate_->mouseUpOnLineWithEvent(event, this);
}

void LineButton::resetCursorRects() { addCursorRect(bounds(), cursorType_); }

void LineButton::drawRect(GraphicsContext& c, const Rect& dirtyRect) {
    c.setFillColor(kAmber);
    c.fillRect(dirtyRect);
    c.setStrokeColor(kDarkAmber);
    c.setLineWidth(1);
    c.strokeRect(dirtyRect);
}

}  // namespace tools
