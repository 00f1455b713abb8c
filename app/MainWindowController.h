#pragma once
// Owns the main window: installs the editing screen in it, announces the
// window to the screen, sizes and styles it, and turns its resizes and
// full-screen changes into notifications.
//
// The editing screen is the class registered as "MainScreenViewController";
// while none is registered the window shows an empty content area.

#include <memory>
#include <optional>

#include "controls/MouseDownView.h"
#include "platform/Geometry.h"
#include "platform/ui/KeyValueObserving.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "screen/ShellNotifications.h"

namespace platform::ui {
class TitleBarWindow;
}

namespace app {

using screen::kNotificationLoadInitialImage;
using screen::kNotificationSetupHeader;
using screen::kNotificationWindowEndResizing;
using screen::kNotificationWindowResized;
using screen::kWindowObjectKey;

struct MainWindowFrame {
    platform::Rect frame;
    platform::Size minSize;
    platform::Size maxSize;  // empty: no limit
};

// The main window's default frame for a screen's visible frame (none: no
// screen): 0.9 of the visible size, at least 1220 × 700, placed 0.05 of the
// visible size in from its lower left; limited to between 1220 × 700 and the
// visible size. Never larger than the visible area, and measured from its
// own origin, so a small screen or a panel at the edge keeps it in view.
MainWindowFrame mainWindowFrameForVisibleFrame(std::optional<platform::Rect> visibleFrame);

// Observers of "viewController" are told each time a screen is installed.
class MainWindowController : public platform::ui::WindowController,
                             public platform::ui::WindowDelegate,
                             public controls::MouseDownViewDelegate,
                             public platform::ui::KeyValueObservable {
public:
    MainWindowController();
    ~MainWindowController() override;

    platform::ui::TitleBarWindow* windowMain() const { return windowMain_; }
    platform::ui::View* mainScreenView() const { return mainScreenView_; }
    platform::ui::ViewController* mainScreenViewController() const { return mainScreenViewController_.get(); }
    platform::ui::ViewController* viewController() const { return myCurrentViewController_; }

    // Installs the screen, then makes the window visible, key and front.
    void setupAndShowMainScreen();
    // Index 0 is the editing screen, the only one.
    void changeViewController(int index);

    void windowDidResize(platform::ui::Window&) override;
    void windowDidEndLiveResize(platform::ui::Window&) override;
    void windowDidEnterFullScreen(platform::ui::Window&) override;
    void windowDidExitFullScreen(platform::ui::Window&) override;
    // A close asked by the window manager goes the editing screen's close
    // road (the question about unsaved edits, a running save first); the
    // screen closes the window itself when it may.
    bool windowShouldClose(platform::ui::Window&) override;

    // Drag areas move the main window with the pointer; its top never rises
    // above the top of the screen (menu bar area included).
    void mouseDown(const platform::ui::Event& event, controls::MouseDownView& view) override;
    void mouseDragged(const platform::ui::Event& event, controls::MouseDownView& view) override;
    platform::Point initialLocation() const { return initialLocation_; }

    void setOutlet(std::string_view name, platform::ui::Object* value) override;

protected:
    void awakeFromNib() override;

private:
    platform::ui::TitleBarWindow* windowMain_ = nullptr;
    platform::ui::View* mainScreenView_ = nullptr;
    std::unique_ptr<platform::ui::ViewController> mainScreenViewController_;
    platform::ui::ViewController* myCurrentViewController_ = nullptr;
    platform::Point initialLocation_;  // in the window, at the last press on a drag area
    std::shared_ptr<int> alive_ = std::make_shared<int>();  // for work queued on the main queue
};

}  // namespace app
