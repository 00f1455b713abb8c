#include "engine/Utils.h"
#include "platform/ui/Button.h"

namespace engine {

// Push buttons centre their titles.
void Utils::setButtonTitleFor(platform::ui::Button* button, const std::string& toString,
                              const platform::Color& withColor) {
    if (!button) return;
    button->setTitle(toString);
    button->setTitleColor(withColor);
}

}  // namespace engine
