/*
 * Sends the action to the target and asks for a redraw when the enabled state or font changes.
 */
#include "platform/ui/Control.h"

namespace platform::ui {

Control::Control(const Rect& frame) : View(frame), font_(systemFontOfSize(13)) {}

// The target is not owned, so it must stay alive while it is set here.
bool Control::sendAction() { return target_ && !action_.empty() && target_->tryToPerform(action_, this); }

void Control::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    setNeedsDisplay();
}

void Control::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

Font Control::systemFontOfSize(double pointSize) { return Font::named("Helvetica", pointSize); }

}  // namespace platform::ui
