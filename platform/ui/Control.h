#pragma once
// A control: a view that sends its action, by selector name, to its target
// when the user changes it, and that can be disabled. Setting a control's
// value from code never sends the action.
//
// Controls draw their text with the system face at a point size of their own.

#include <string>

#include "platform/text/Font.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Button and cell states.
inline constexpr int ControlStateValueOff = 0;
inline constexpr int ControlStateValueOn = 1;
// Neither: a button shows it only when it allows a mixed state.
inline constexpr int ControlStateValueMixed = -1;

class Control : public View {
public:
    explicit Control(const Rect& frame = {});

    Object* target() const { return target_; }
    // Non-owning.
    void setTarget(Object* target) { target_ = target; }
    const std::string& action() const { return action_; }
    void setAction(const std::string& action) { action_ = action; }
    // Sends the action to the target with the control as sender; false when
    // either is missing or the target has no such action.
    bool sendAction();

    bool isEnabled() const { return QWidget::isEnabled(); }
    virtual void setEnabled(bool enabled);

    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);

    // The face controls use unless told otherwise.
    static Font systemFontOfSize(double pointSize);
    // The colour of a control's text unless told otherwise.
    static Color controlTextColor() { return Color::gray(0.92); }

protected:
    // The opacity a control draws with: faded while disabled.
    double enabledAlpha() const { return isEnabled() ? 1.0 : 0.45; }

private:
    Object* target_ = nullptr;
    std::string action_;
    Font font_;
};

}  // namespace platform::ui
