/*
 * Draws a button's title as an underlined link centred in its bounds, and gives it and a second,
 * otherwise plain button the pointing hand while they are enabled. The title setters pass text,
 * font and colour to the base button; drawRect reads them back at each redraw, measures the text
 * and paints it with its underline. A later colour call overrides an earlier one, so the order of
 * setter calls decides the look.
 */
#include "controls/LinkButton.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/Cursor.h"

namespace controls {

using namespace platform;
using namespace platform::ui;

LinkButton::LinkButton(const Rect& frame, const std::string& title) : Button(frame, title) {
    setBordered(false);
    setTitle(title);
    // Has to follow setTitle, which turns the title blue.
    setTitleColor(Color::white());
}

void LinkButton::setTitle(const std::string& title) {
    Button::setTitle(title);
    Button::setTitleColor(kLinkBlue);
}

void LinkButton::setTitleColor(std::optional<Color> color) { Button::setTitleColor(color); }

void LinkButton::setTitle(const std::string& title, float fontSize, bool bold) {
    setTitle(title, fontSize, bold, std::nullopt);
}

void LinkButton::setTitle(const std::string& title, float fontSize, bool bold, std::optional<Color> color) {
    Button::setTitle(title);
    Font face = Control::systemFontOfSize(fontSize);
    setFont(bold ? face.bold() : face);
    // No colour means blue here, while setTitleColor without one leaves the choice to drawRect's
    // fallback.
    Button::setTitleColor(color.value_or(kLinkBlue));
}

void LinkButton::resetCursorRects() {
    if (isEnabled()) addCursorRect(bounds(), Cursor::pointingHandCursor());
}

void LinkButton::drawRect(GraphicsContext& context, const Rect&) {
    if (title().empty()) return;
    // Held down, a link shows its contents as they are: nothing else changes.
    Color color = titleColor().value_or(controlTextColor());
    color = color.withAlpha(color.alpha * enabledAlpha());
    const Size text = sizeOfText(title(), font());
    const Rect b = bounds();
    // The box is centred by the measured size, then made a point larger: text 20 high in bounds of
    // 30 starts at 5.
    const Rect box(b.minX() + (b.width() - text.width) / 2, b.minY() + (b.height() - text.height) / 2, text.width + 1,
                   text.height + 1);
    TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = color;
    attributes.alignment = TextAlignment::Left;
    drawText(context, title(), box, attributes);
    // One underline over the whole text, just under its baseline.
    const double underline = box.minY() + text.height * 0.2;
    context.setFillColor(color);
    context.fillRect(Rect(box.minX(), underline, text.width, 1));
}

void CustomButton::resetCursorRects() {
    if (isEnabled()) addCursorRect(bounds(), Cursor::pointingHandCursor());
}

}  // namespace controls
