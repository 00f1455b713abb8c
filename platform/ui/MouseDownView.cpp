/*
 * Passes each mouse event to the delegate, in most calls along with the view itself so that one
 * delegate can tell several views apart, and drops it when no delegate is set.
 */
#include "platform/ui/MouseDownView.h"

namespace platform::ui {

void MouseDownView::mouseDown(const Event& event) {
    if (!delegate_) return;
    // A triple click arrives as counts 1, 2 and 3: one mouseDown, then two double-click calls.
    if (event.clickCount > 1)
        delegate_->mouseDoubbleClicked(event, *this);
    else
        delegate_->mouseDown(event, *this);
}

void MouseDownView::mouseDragged(const Event& event) {
    if (delegate_) delegate_->mouseDragged(event, *this);
}

void MouseDownView::mouseUp(const Event& event) {
    if (delegate_) delegate_->mouseUp(event, *this);
}

void MouseDownView::mouseExited(const Event& event) {
    if (delegate_) delegate_->mouseExited(event, *this);
}

void MouseDownView::scrollWheel(const Event& event) {
    if (delegate_) delegate_->scrollWheel(event, *this);
}

void MouseDownView::rightMouseDown(const Event& event) {
    if (delegate_) delegate_->rightMouseDown(event);
}

}  // namespace platform::ui
