#pragma once
// Two plain buttons with the pointing hand over them while they are
// enabled: LinkButton draws its title as an underlined link (white once
// loaded, blue when set through setTitle); CustomButton is otherwise the
// platform's button.

#include <optional>

#include "platform/ui/Button.h"

namespace controls {

class LinkButton : public platform::ui::Button {
public:
    // As loaded: the title white and underlined.
    explicit LinkButton(const platform::Rect& frame = {}, const std::string& title = {});

    // Blue and underlined.
    void setTitle(const std::string& title);
    // Underlined, in the colour when one is given (else the control text colour).
    void setTitleColor(std::optional<platform::Color> color);
    void setTitle(const std::string& title, float fontSize, bool bold);
    void setTitle(const std::string& title, float fontSize, bool bold, std::optional<platform::Color> color);

    void resetCursorRects() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

    static constexpr platform::Color kLinkBlue{0, 0, 1, 1};
};

class CustomButton : public platform::ui::Button {
public:
    using Button::Button;
    void resetCursorRects() override;
};

}  // namespace controls
