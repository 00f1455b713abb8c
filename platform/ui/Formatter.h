#pragma once
// A formatter limits what may be typed into a text field: the field asks
// it on every keystroke about the text the keystroke would leave, and a
// refusal keeps the text as it was. Text set from code is not asked about.

#include <string>

namespace platform::ui {

class Formatter {
public:
    virtual ~Formatter() = default;
    virtual bool isPartialStringValid(const std::string& partialString) const {
        (void)partialString;
        return true;
    }
};

}  // namespace platform::ui
