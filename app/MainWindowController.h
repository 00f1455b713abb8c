#pragma once
// Owns the main window: installs the editing screen in it, announces the
// window to the screen, sizes and styles it, and turns its resizes and
// full-screen changes into notifications.
//
// The editing screen is the class registered as "MainScreenViewController";
// while none is registered the window shows an empty content area.
//
// It also carries a load road of its own: a load-image window with an open
// panel and a drop area, an alert panel and a tips window. Our interface
// file leaves all three out, and each operation then does what is left to
// do without them: File > Open, for one, is the editing screen's alone.

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/FileDraggingView.h"
#include "controls/MouseDownView.h"
#include "platform/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueObserving.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "screen/ShellNotifications.h"

namespace platform::ui {
class OpenPanel;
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
                             public controls::FileDraggingViewDelegate,
                             public platform::ui::KeyValueObservable {
public:
    MainWindowController();
    ~MainWindowController() override;

    platform::ui::TitleBarWindow* windowMain() const { return windowMain_; }
    platform::ui::View* mainScreenView() const { return mainScreenView_; }
    platform::ui::ViewController* mainScreenViewController() const { return mainScreenViewController_.get(); }
    platform::ui::ViewController* viewController() const { return myCurrentViewController_; }

    // Observes the three File-menu notifications, then sets up and shows
    // the main screen.
    void initSetup();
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

    // Key presses that reach the controller go no further.
    void keyDown(const platform::ui::Event&) {}

    // ---- The File menu's notifications
    // Open: the load-image window's panel, until the controller has loaded an image.
    void btnOpenFileFromMenuTapped();
    // Close: the load-image window closes.
    void btncloseFileFromMenuTapped();
    void btnSaveFileFromMenuTapped() {}

    // ---- The load road
    // YES once the controller itself loaded an image, NO again after one of its loads failed.
    bool isImageLoadedOnce() const { return isImageLoadedOnce_; }
    // The load-image window, centred on the screen's visible size, 700 × 450
    // and no other size, with the controller as the delegate of its drag
    // area and drop area.
    void setupAndShowLoadImageWindow();
    // An open panel for one image file, as a sheet on the load-image window
    // (none without that window). A file in the trash is refused with "Can't
    // Process"; any other goes to loadImageWithPath().
    void btnLoadImageTapped(platform::ui::Object* sender);
    // As a press of the load button.
    void btnLoadLabelTapped(platform::ui::Object* sender);
    void btnCloseOnLoadWinTapped(platform::ui::Object* sender);
    // Ends the alert panel's modal run and its sheet.
    void btnOkOnAlertWindowTapped(platform::ui::Object* sender);
    // A readable image of a readable type: the File and Help menus enabled,
    // the load-image window closed, the screen installed again and
    // "notificationLoadInitialImage" posted with the path. Otherwise the
    // alert "Can't open image file", and isImageLoadedOnce() is NO.
    void loadImageWithPath(const std::string& path);
    // YES when no image can be made from the file, or it has no width or height.
    bool checkForCorruptFileAtPath(const std::string& path) const;
    // An application-modal warning with the title, the message and "OK".
    void showAlertWithTitle(const std::string& title, const std::string& message);
    // A file dropped on the load-image window: loaded unless an image was already.
    void photoDraggedWithPath(const std::string& path) override;

    // Outlets of the three optional windows; null where the interface file has none.
    platform::ui::Window* winLoadImage() const { return winLoadImage_; }
    platform::ui::View* vwContainerLoadImage() const { return vwContainerLoadImage_; }
    controls::FileDraggingView* dragDropView() const { return dragDropView_; }
    controls::MouseDownView* vwMouseDownLoadImage() const { return vwMouseDownLoadImage_; }
    platform::ui::Button* btnLoadimage() const { return btnLoadimage_; }
    platform::ui::Window* windowAlertPopup() const { return windowAlertPopup_; }
    platform::ui::TextField* txtAlertMessage() const { return txtAlertMessage_; }
    platform::ui::TextField* mainBG() const { return mainBG_; }
    platform::ui::Window* winTips() const { return winTips_; }
    platform::ui::View* webViewTips() const { return webViewTips_; }
    controls::MouseDownView* vwMouseDownTips() const { return vwMouseDownTips_; }
    // Nothing reads or writes these.
    bool isTipsFromNotfication() const { return isTipsFromNotfication_; }
    bool isTipsDisplayed() const { return isTipsDisplayed_; }

    void setOutlet(std::string_view name, platform::ui::Object* value) override;
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;

protected:
    void awakeFromNib() override;

private:
    platform::ui::TitleBarWindow* windowMain_ = nullptr;
    platform::ui::View* mainScreenView_ = nullptr;
    std::unique_ptr<platform::ui::ViewController> mainScreenViewController_;
    platform::ui::ViewController* myCurrentViewController_ = nullptr;
    platform::Point initialLocation_;  // in the window, at the last press on a drag area
    std::vector<platform::ui::Observation> menuObservations_;
    bool isImageLoadedOnce_ = false;
    bool isTipsFromNotfication_ = false, isTipsDisplayed_ = false;
    std::unique_ptr<platform::ui::OpenPanel> loadImagePanel_;  // while one is shown
    QPointer<platform::ui::Window> winLoadImage_, windowAlertPopup_, winTips_;
    QPointer<platform::ui::View> vwContainerLoadImage_, webViewTips_;
    QPointer<controls::FileDraggingView> dragDropView_;
    QPointer<controls::MouseDownView> vwMouseDownLoadImage_, vwMouseDownTips_;
    QPointer<platform::ui::Button> btnLoadimage_;
    QPointer<platform::ui::TextField> txtAlertMessage_, mainBG_;
    std::shared_ptr<int> alive_ = std::make_shared<int>();  // for work queued on the main queue
};

}  // namespace app
