/*
 * Draws a borderless disc and passes mouse events to the delegate, with the button itself as the
 * second argument. The mouse overrides do not call their Button counterparts, so the base class
 * handles none of these events.
 */
#include "tools/PointButton.h"

#include "platform/graphics/GraphicsContext.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

PointButton::PointButton(const Rect& frame) : Button(frame) {
    setTitle("");
    setBordered(false);
}

void PointButton::setTransparent(bool transparent) {
    isTransparent_ = transparent;
    setNeedsDisplay();
}

void PointButton::mouseDown(const Event& event) {
    // The second press of a double click has a clickCount of 2 and stops here, while its drag and
    // release still go through.
    if (event.clickCount == 1 && delegate_) delegate_->mouseDownOnPointWithEvent(event, this);
}

void PointButton::mouseDragged(const Event& event) {
    if (delegate_) delegate_->mouseDragOnPointWithEvent(event, this);
}

void PointButton::mouseUp(const Event& event) {
    if (delegate_) delegate_->mouseUpOnPointWithEvent(event, this);
}

void PointButton::resetCursorRects() { addCursorRect(bounds(), cursorType_); }

// The disc is the handle's only visible part: no button face, no title.
void PointButton::drawRect(GraphicsContext& context, const Rect&) {
    const Rect d = bounds();
    const Color colour = isTransparent_ ? Color::clear() : kAmber;
    context.setFillColor(colour);
    context.fillEllipse(d);
    context.setStrokeColor(colour);
    // The stroke is centred on the outline, so the clip below leaves the inner 2.5 of its 5
    // points.
    context.setLineWidth(5);
    context.saveGState();
    context.clip(BezierPath::oval(d));  // round, as a layer of half-width corners clips it
    context.strokeEllipse(d);
    context.restoreGState();
}

}  // namespace tools
