#pragma once
// The main window's shell: a borderless window that draws its own title
// bar (replaceable by the program's own view of a chosen height) with close,
// minimise and full-screen buttons that can be placed or hidden, shows the
// application's main menu in a strip beneath it, moves by its title bar and
// resizes by its edges.

#include <array>

#include "platform/ui/Window.h"

class QMenuBar;

namespace platform::ui {

class Menu;

class TitleBarWindow : public Window {
public:
    explicit TitleBarWindow(const Rect& contentRect, unsigned styleMask = TitledWindowMask | ClosableWindowMask |
                                                                         MiniaturizableWindowMask |
                                                                         ResizableWindowMask);
    ~TitleBarWindow() override;

    double titleBarHeight() const { return titleBarHeight_; }
    void setTitleBarHeight(double height);
    // The view filling the title bar; the window owns it. Setting another
    // one deletes the previous one. The window buttons stay on top.
    View* titleBarView() const { return titleBarView_; }
    void setTitleBarView(View* view);

    enum class WindowButton { Close, Miniaturize, Zoom };
    View* standardWindowButton(WindowButton button) const { return buttons_[int(button)]; }
    // Buttons are centred in the bar's height unless told otherwise.
    void setCenterTrafficLightButtons(bool centred);
    void setTrafficLightButtonsTopMargin(double margin);
    void setTrafficLightButtonsLeftMargin(double margin);
    void setShowsTitle(bool shows);
    bool showsTitle() const { return showsTitle_; }

    // The menu bar strip; none hides it. The window does not own the menu.
    void setMainMenu(Menu* menu);

protected:
    double chromeHeight() const override;
    void layoutChrome() override;
    bool isDragArea(Point inWindow) const override;

private:
    void layoutButtons();

    double titleBarHeight_ = 32;
    bool centerButtons_ = true;
    double buttonsTop_ = 0, buttonsLeft_ = 10;
    bool showsTitle_ = true;
    View* titleBar_ = nullptr;      // container: the title bar view and the buttons
    View* titleBarView_ = nullptr;
    std::array<View*, 3> buttons_{};
    QMenuBar* menuBar_ = nullptr;
    std::array<QWidget*, 8> grips_{};
};

}  // namespace platform::ui
