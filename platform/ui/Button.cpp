/*
 * Turns mouse presses, the Space key and calls from code into clicks, and paints the button from
 * its current members. The mouse methods keep the highlight in step with the pointer, and a
 * release inside ends in performClick, where Space arrives too. performClick changes the state
 * before it sends the action, so the target finds the new state. Setters of what is drawn store
 * the value and ask for a redraw; drawRect works out the layout afresh each time.
 */
#include "platform/ui/Button.h"

#include <QFocusEvent>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ControlText.h"
#include "platform/ui/ImageView.h"

namespace platform::ui {
namespace {

constexpr double kCheckBoxSide = 14, kCheckBoxGap = 6;
const Color kFocusRing(0.26, 0.56, 0.98);

}  // namespace

Button::Button(const Rect& frame, const std::string& title) : Control(frame), title_(title) {}

void Button::setTitle(const std::string& title) {
    title_ = title;
    setNeedsDisplay();
}

void Button::setTitleColor(std::optional<Color> color) {
    titleColor_ = color;
    setNeedsDisplay();
}

void Button::setTitleAlignment(std::optional<TextAlignment> alignment) {
    titleAlignment_ = alignment;
    setNeedsDisplay();
}

void Button::setImage(ImageRef image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void Button::setAlternateImage(ImageRef image) {
    alternateImage_ = std::move(image);
    setNeedsDisplay();
}

void Button::setState(int state) {
    // The permission is checked at this moment, so it has to be given first: mixed (-1) set
    // without it is stored as on (1), as is a value such as 7.
    state_ = state == ControlStateValueOff                             ? ControlStateValueOff
             : state == ControlStateValueMixed && allowsMixedState_ ? ControlStateValueMixed
                                                                    : ControlStateValueOn;
    setNeedsDisplay();
}

void Button::setButtonType(ButtonType type) {
    type_ = type;
    setNeedsDisplay();
}

void Button::setBordered(bool bordered) {
    bordered_ = bordered;
    setNeedsDisplay();
}

void Button::setHighlighted(bool highlighted) {
    // Drags call this on every move; without the check a pointer staying inside would ask for a
    // redraw each time.
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Button::performClick() {
    if (!isEnabled()) return;
    // Only on turns to off; off and mixed both turn to on, so a click never produces mixed.
    if (type_ != ButtonType::MomentaryPushIn)
        setState(state_ == ControlStateValueOn ? ControlStateValueOff : ControlStateValueOn);
    sendAction();
}

void Button::setKeyEquivalent(const std::string& key) { keyEquivalent_ = key; }

void Button::setRefusesFirstResponder(bool refuses) {
    refusesFirstResponder_ = refuses;
    setFocusPolicy(refuses ? Qt::NoFocus : Qt::TabFocus);
    // Changing the policy does not take away a focus already held, so it is given up here.
    if (refuses && hasFocus()) clearFocus();
}

void Button::keyDown(const Event& event) {
    // Shift or Alternate with Space still clicks; with Control or Command the key goes on to View.
    if (hasFocus() && event.characters == " " && !(event.modifierFlags & (ControlKeyMask | CommandKeyMask)))
        performClick();
    else
        View::keyDown(event);
}

void Button::focusInEvent(QFocusEvent* event) {
    View::focusInEvent(event);
    setNeedsDisplay();
}

void Button::focusOutEvent(QFocusEvent* event) {
    View::focusOutEvent(event);
    setNeedsDisplay();
}

bool Button::isInside(const Event& event) const {
    return bounds().contains(convertPointFromView(event.locationInWindow, nullptr));
}

void Button::mouseDown(const Event&) { setHighlighted(true); }
void Button::mouseDragged(const Event& event) { setHighlighted(isInside(event)); }

void Button::mouseUp(const Event& event) {
    // Cleared before the click, so the action already finds the button unhighlighted.
    setHighlighted(false);
    if (isInside(event)) performClick();
}

void Button::drawBezel(GraphicsContext& context) {
    const double fade = enabledAlpha();
    bool lit = highlighted_ || (type_ == ButtonType::PushOnPushOff && state_ == ControlStateValueOn);
    // The half-unit inset keeps the 1-wide stroke, which is centred on its path, within the
    // bounds.
    BezierPath shape = BezierPath::roundedRect(bounds().insetBy(0.5, 0.5), 4, 4);
    context.setFillColor(Color::gray(lit ? 0.38 : 0.26, fade));
    context.fillPath(shape);
    context.setStrokeColor(Color::gray(0.45, fade));
    context.setLineWidth(1);
    context.strokePath(shape);
}

void Button::drawRect(GraphicsContext& context, const Rect&) {
    const double fade = enabledAlpha();
    const Color text = controlTextColor();
    Rect content = bounds();
    if (type_ == ButtonType::Switch) {
        // In a button 100 wide and 20 high the box sits at y 3 and ends at x 15, so the content
        // starts at x 21 and is 79 wide.
        Rect box(1, (bounds().height() - kCheckBoxSide) / 2, kCheckBoxSide, kCheckBoxSide);
        context.setStrokeColor(text.withAlpha(fade));
        context.setLineWidth(1);
        context.strokeRect(box.insetBy(0.5, 0.5));
        if (state_ == ControlStateValueOn) {
            context.setFillColor(text.withAlpha(fade));
            context.fillRect(box.insetBy(3.5, 3.5));
        }
        content = Rect(box.maxX() + kCheckBoxGap, 0, std::max(0.0, bounds().width() - box.maxX() - kCheckBoxGap),
                       bounds().height());
    } else if (bordered_) {
        drawBezel(context);
    }
    const ImageRef& shown = state_ == ControlStateValueOn && alternateImage_ ? alternateImage_ : image_;
    if (shown && shown->isValid()) {
        Rect box = content.insetBy(2, 2);
        if (!title_.empty() && type_ != ButtonType::Switch) {
            // The picture leads the title, which takes the rest.
            const double side = std::max(0.0, content.height() - 8);
            // At 100 by 24 the picture's square has side 16 at (6, 4), and the title is left the
            // 78 units from x 22.
            box = Rect(content.minX() + 6, content.minY() + 4, side, side);
            const double taken = side + 6;
            content = Rect(content.minX() + taken, content.minY(), std::max(0.0, content.width() - taken),
                           content.height());
        }
        Rect into = imageRectInBox(shown->size(), box, ImageScaling::ProportionallyUpOrDown);
        // The two factors multiply: highlighted and disabled gives 0.7 * 0.45 = 0.315.
        context.drawImage(*shown, into, {}, CompositeOperation::SourceOver, (highlighted_ ? 0.7 : 1.0) * fade);
    }
    if (hasFocus() && type_ != ButtonType::Switch) {
        // The keyboard focus: a ring just inside the edge, in the system's accent blue.
        context.setStrokeColor(kFocusRing);
        context.setLineWidth(2);
        context.strokePath(BezierPath::roundedRect(bounds().insetBy(1, 1), 4, 4));
    }
    // A title colour keeps its own alpha under the fade: 0.5 on a disabled button draws at 0.225.
    if (!title_.empty())
        drawControlText(context, title_, content.insetBy(type_ == ButtonType::Switch ? 0 : 4, 0), font(),
                        [&] { Color c = titleColor_.value_or(text); return c.withAlpha(c.alpha * fade); }(),
                        titleAlignment_.value_or(type_ == ButtonType::Switch ? TextAlignment::Left
                                                                             : TextAlignment::Center));
}

}  // namespace platform::ui
