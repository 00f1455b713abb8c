#pragma once
// A button: a title and/or an image, a state (off, on, or mixed where it
// allows that), a type deciding
// what a click does to the state, and an action sent when a click ends
// inside it. A check box is a button of the switch type: a box with a tick
// before the title.

#include <optional>
#include <string>

#include "platform/Image.h"
#include "platform/text/TextDrawing.h"
#include "platform/ui/Control.h"

namespace platform::ui {

enum class ButtonType {
    MomentaryPushIn,  // the state stays as it is
    PushOnPushOff,    // each click toggles the state
    Switch,           // a check box: toggles, drawn as a box
};

class Button : public Control {
public:
    explicit Button(const Rect& frame = {}, const std::string& title = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    // The title's colour; none uses the control text colour.
    const std::optional<Color>& titleColor() const { return titleColor_; }
    void setTitleColor(std::optional<Color> color);
    // How the title lines up; none: centred, a check box's from the left.
    const std::optional<TextAlignment>& titleAlignment() const { return titleAlignment_; }
    void setTitleAlignment(std::optional<TextAlignment> alignment);

    // Shown when the state is off (and when on without an alternate image),
    // fitted into the button; with a title it leads the title, fitted into
    // a square of the button's height at the left.
    const ImageRef& image() const { return image_; }
    void setImage(ImageRef image);
    const ImageRef& alternateImage() const { return alternateImage_; }
    void setAlternateImage(ImageRef image);

    int state() const { return state_; }
    // Any state other than off or mixed is on; mixed is on too unless allowed.
    void setState(int state);
    bool allowsMixedState() const { return allowsMixedState_; }
    void setAllowsMixedState(bool allows) { allowsMixedState_ = allows; }
    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type);
    // A bordered button draws its own rounded background.
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    // Pressed with the pointer still inside.
    bool isHighlighted() const { return highlighted_; }

    // What a click does: the state changes as the type says, then the
    // action is sent. Nothing happens while disabled.
    virtual void performClick();

    // The key that clicks the button wherever the focus is in its window:
    // "\r" (Return or Enter) or "\x1b" (Escape); empty for none.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const std::string& key);
    // A button refuses the keyboard focus unless told otherwise; one that
    // takes it is reached by Tab, shows a ring while focused, and Space
    // clicks it.
    bool refusesFirstResponder() const { return refusesFirstResponder_; }
    void setRefusesFirstResponder(bool refuses);
    void keyDown(const Event& event) override;

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The rounded background of a bordered button, as it is drawn now.
    void drawBezel(GraphicsContext& context);

private:
    bool isInside(const Event& event) const;
    void setHighlighted(bool highlighted);

    std::string title_;
    std::optional<Color> titleColor_;
    std::optional<TextAlignment> titleAlignment_;
    ImageRef image_, alternateImage_;
    int state_ = ControlStateValueOff;
    bool allowsMixedState_ = false;
    ButtonType type_ = ButtonType::MomentaryPushIn;
    bool bordered_ = true;
    bool highlighted_ = false;
    std::string keyEquivalent_;
    bool refusesFirstResponder_ = true;
};

}  // namespace platform::ui
