#pragma once
// The one colour panel the application shares, a non-modal colour chooser.

#include <memory>

class QColorDialog;

namespace platform::ui {

class ColorPanel {
public:
    static ColorPanel& sharedColorPanel();

    bool showsAlpha() const { return showsAlpha_; }
    // Whether the panel offers an opacity control.
    void setShowsAlpha(bool shows);
    void orderFront();
    void close();
    bool isVisible() const;

private:
    ColorPanel() = default;
    QColorDialog* dialog();
    std::unique_ptr<QColorDialog> dialog_;
    bool showsAlpha_ = false;
};

}  // namespace platform::ui
