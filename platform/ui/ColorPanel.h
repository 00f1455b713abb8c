#pragma once
// The one colour panel the application shares, a non-modal colour chooser.

#include <functional>
#include <memory>

#include "platform/Color.h"

class QColorDialog;

namespace platform::ui {

class ColorPanel {
public:
    static ColorPanel& sharedColorPanel();

    bool showsAlpha() const { return showsAlpha_; }
    // Whether the panel offers an opacity control.
    void setShowsAlpha(bool shows);
    Color color() const;
    // Shows the colour without reporting it.
    void setColor(const Color& color);
    // Told of every colour the user picks from now on; an empty handler
    // stops the reports.
    void setChangeHandler(std::function<void(const Color&)> handler) { changeHandler_ = std::move(handler); }
    void orderFront();
    void close();
    bool isVisible() const;

private:
    ColorPanel() = default;
    QColorDialog* dialog();
    std::unique_ptr<QColorDialog> dialog_;
    bool showsAlpha_ = false;
    bool settingColor_ = false;
    std::function<void(const Color&)> changeHandler_;
};

}  // namespace platform::ui
