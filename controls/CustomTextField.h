#pragma once
// A text field with rounded corners that reports released arrow keys to its
// delegate: right and up as upArrowKeyOnTextField, left and down as
// downArrowKeyOnTextField. Other key releases end here. When it takes the
// keys, and when editing ends, its selected text gets a dark grey background.

#include "platform/ui/TextField.h"

namespace controls {

class CustomTextField;

// Both calls are optional; the field's delegate answers them by also being one of these.
class CustomTextFieldDelegate {
public:
    virtual ~CustomTextFieldDelegate() = default;
    virtual void upArrowKeyOnTextField(CustomTextField&) {}
    virtual void downArrowKeyOnTextField(CustomTextField&) {}
};

class CustomTextField : public platform::ui::TextField {
public:
    // The platform's dark grey.
    static constexpr platform::Color kSelectedTextBackground = platform::Color::gray(1.0 / 3);

    explicit CustomTextField(const platform::Rect& frame = {}, const std::string& text = {});
    void keyUp(const platform::ui::Event& event) override;

protected:
    // The editing line takes the keys first; its releases are heard here.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
};

}  // namespace controls
