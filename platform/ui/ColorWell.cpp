/*
 * Lets several wells share the one colour panel, with activeWell naming its holder. Activating a
 * well takes the panel from the previous holder, loads its own colour and installs a handler that
 * stores each pick and then sends the action.
 */
#include "platform/ui/ColorWell.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ColorPanel.h"

namespace platform::ui {
namespace {

ColorWell* activeWell = nullptr;

}  // namespace

ColorWell::ColorWell(const Rect& frame) : Control(frame) {}

// The panel's handler captures this well, so it must be removed before the well goes.
ColorWell::~ColorWell() { deactivate(); }

void ColorWell::setColor(const Color& color) {
    color_ = color;
    setNeedsDisplay();
}

bool ColorWell::isActive() const { return activeWell == this; }

void ColorWell::activate() {
    // The well losing the panel must redraw, or it keeps its active look.
    if (activeWell && activeWell != this) activeWell->deactivate();
    ColorPanel& panel = ColorPanel::sharedColorPanel();
    activeWell = this;
    panel.setColor(color_);
    panel.setChangeHandler([this](const Color& c) {
        setColor(c);
        sendAction();
    });
    panel.orderFront();
    setNeedsDisplay();
}

void ColorWell::deactivate() {
    // A well without the panel must stop here, or it would clear the handler of the well that
    // holds it.
    if (!isActive()) return;
    activeWell = nullptr;
    ColorPanel::sharedColorPanel().setChangeHandler({});
    setNeedsDisplay();
}

void ColorWell::mouseUp(const Event& event) {
    if (isEnabled() && bounds().contains(convertPointFromView(event.locationInWindow, nullptr))) activate();
}

void ColorWell::drawRect(GraphicsContext& context, const Rect&) {
    context.setFillColor(Color::gray(isActive() ? 0.55 : 0.3));
    context.fillRect(bounds());
    context.setFillColor(color_);
    context.fillRect(bounds().insetBy(3, 3));
}

}  // namespace platform::ui
