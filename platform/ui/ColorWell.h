#pragma once
// A colour well: shows a colour; a click hands the shared colour panel to
// the well, whose colour then follows the user's picks (each one sends the
// action) until another well takes the panel.

#include "platform/ui/Control.h"

namespace platform::ui {

class ColorWell : public Control {
public:
    explicit ColorWell(const Rect& frame = {});
    ~ColorWell() override;

    const Color& color() const { return color_; }
    void setColor(const Color& color);
    bool isActive() const;
    // Takes the colour panel and brings it to the front.
    void activate();
    // Lets the panel go.
    void deactivate();

    void mouseDown(const Event&) override {}
    void mouseUp(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    Color color_ = Color::white();
};

}  // namespace platform::ui
