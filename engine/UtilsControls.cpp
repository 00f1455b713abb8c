#include "engine/Utils.h"
#include "platform/ui/Button.h"

namespace engine {

// The title is text in a colour with a centred paragraph and no font of
// its own, so it shows in the text system's default font, whatever font
// the button had.
void Utils::setButtonTitleFor(platform::ui::Button* button, const std::string& toString,
                              const platform::Color& withColor) {
    if (!button) return;
    button->setTitle(toString);
    button->setTitleColor(withColor);
    button->setTitleAlignment(platform::TextAlignment::Center);
    button->setFont(platform::Font());
}

}  // namespace engine
