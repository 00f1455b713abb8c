// The window around the screen: the top bar in the window's title bar, the
// right-hand column, the window buttons and closing, resizing, and the
// covers shown while the screen is busy.

#include "engine/ApplicationState.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FrameAnimation.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/Workspace.h"
#include "screen/MainScreenViewController.h"
#include "screen/ShellNotifications.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kTopBarHeight = 40;
constexpr double kColumnWithoutMode = 200, kColumnWithMode = 358;
// Where users rate the program; the address is to be set before release.
constexpr const char* kRatingPage = "https://vistrane.example/rate";

void setWidth(View* view, double width) {
    if (view) view->setFrameSize({width, view->frame().height()});
}

engine::ApplicationState& appState() { return engine::ApplicationState::shared(); }

// The screen's own buttons stand in for the window's.
void hideStandardWindowButtons(TitleBarWindow& window) {
    for (auto b : {TitleBarWindow::WindowButton::Close, TitleBarWindow::WindowButton::Miniaturize,
                   TitleBarWindow::WindowButton::Zoom})
        window.standardWindowButton(b)->setHidden(true);
}

}  // namespace

void MainScreenViewController::setupTitleBarViewForWindow(const Notification& notification) {
    Window* const* window = notification.userInfoValue<Window*>(kWindowObjectKey);
    windowMain_ = window ? dynamic_cast<TitleBarWindow*>(*window) : nullptr;
    TitleBarWindow* w = windowMain_;
    if (!w) return;
    auto installBar = [&] {
        if (View* bar = outlets_.vwTopContainer) {
            bar->setFrame(Rect(0, 0, w->frame().width(), kTopBarHeight));
            w->setTitleBarView(bar);
        }
        w->setTitleBarHeight(kTopBarHeight);
        w->setCenterTrafficLightButtons(false);
    };
    installBar();
    // A first frame inside the screen's free area; the window controller
    // sets its own right after this.
    if (std::optional<Screen> main = Screen::mainScreen()) {
        w->setFrame(titleBarWindowFrame(main->visibleFrame()), true);
        w->setMaxSize(main->frame().size);
    }
    installBar();
    w->setTrafficLightButtonsTopMargin(3);
    w->setTrafficLightButtonsLeftMargin(7);
    w->setShowsTitle(false);
    // The arrow over the bar; the rect reaches as far as the window may
    // grow, so the bar keeps it whatever width it is given later.
    if (View* bar = outlets_.vwTopContainer) {
        const Rect f = bar->frame();
        bar->discardCursorRects();
        bar->addCursorRect(Rect(f.x(), f.y(), std::max(f.width(), w->maxSize().width), f.height()),
                           Cursor::arrowCursor());
    }
    w->setOpaque(false);
    w->setBackgroundColor(Color::clear());
    w->setMovableByWindowBackground(false);
    w->setHasShadow(true);
    if (TextField* body = outlets_.mainBG) {
        body->setHidden(false);
        body->setBackgroundColor(Color(30 / 255.0, 30 / 255.0, 30 / 255.0, 0.9));
        body->setCornerRadius(0);
    }
    installBackgroundEffects(w->frame().size);
    if (TextField* header = outlets_.headerBG) {
        header->setCornerRadius(5);
        header->setBackgroundColor(Color(20 / 255.0, 20 / 255.0, 20 / 255.0, 0.89));
        header->setHidden(false);
    }
    hideStandardWindowButtons(*w);
}

Rect MainScreenViewController::titleBarWindowFrame(const Rect& v) {
    const double dx = float(v.width() / 15), dy = float(v.height() / 20);
    return Rect(v.x() + dx, v.y() + dy, std::max(1300.0, v.width() - 2 * dx), v.height() - 2 * dy);
}

void MainScreenViewController::showHideRightMenu() {
    MainScreenOutlets& o = outlets_;
    View* root = view();
    if (!root) return;
    const double V = root->frame().width();
    if (!state_.inputImage) {
        if (o.vwRightContainer) o.vwRightContainer->setHidden(true);
        setWidth(o.vwMainContainer, V);
        if (o.vwBottomContainer) o.vwBottomContainer->setHidden(true);
        return;
    }
    const bool modeChosen = state_.menuSelectedIndex >= 0 || toolColumnOpen_;
    const double column = modeChosen ? kColumnWithMode : kColumnWithoutMode;
    if (View* right = o.vwRightContainer) {
        right->setHidden(false);
        right->setFrame(Rect(V - column, right->frame().y(), column, right->frame().height()));
    }
    setWidth(o.vwMainContainer, V - column);
    if (o.vwBottomContainer) o.vwBottomContainer->setHidden(false);
    resizeImageToApsectFit();
    state_.isRightOptionClickdFirstTime = !modeChosen;
}

void MainScreenViewController::btnCloseWindowTapped(Object*) { closeWindowAsking(false); }

// A close asked of the window itself (the window manager's close button,
// Alt+F4, the taskbar) takes the close button's road; it is aimed at this
// window, which comes to the front for the question whether or not it was
// the key window.
void MainScreenViewController::closeAskedByWindowManager() {
    if (Window* window = view() ? view()->window() : nullptr) window->makeKeyAndOrderFront();
    closeWindowAsking(true);
}

void MainScreenViewController::closeWindowAsking(bool evenWhenNotKey) {
    ColorPanel::sharedColorPanel().close();
    Window* window = view() ? view()->window() : nullptr;
    if (!window) return;
    // A running export finishes first; a finished save then lets the window close.
    if (exportRunning_) {
        closeAfterExport_ = true;
        return;
    }
    // The question is up already (or the save panel it led to).
    if (window->attachedSheet() || SavePanel::shownPanel()) return;
    const bool key = evenWhenNotKey || (windowMain_ && windowMain_->isKeyWindow());
    bringPendingInputIn();
    if (hasUnsavedChanges() && key && outlets_.windowSaveChanges) {
        beginSaveChangesSheet();
        return;
    }
    window->close();
}

void MainScreenViewController::btnMinimizeWindowTapped(Object*) {
    if (Window* window = view() ? view()->window() : nullptr) window->miniaturize();
    if (outlets_.btnMinimizeWindow) outlets_.btnMinimizeWindow->setState(ControlStateValueOn);
}

void MainScreenViewController::btnZoomWindowTapped(Object* sender) {
    if (state_.isRunningAlgorithm) {
        if (auto* b = dynamic_cast<Button*>(sender)) b->setState(ControlStateValueOn);
        return;
    }
    if (Window* window = view() ? view()->window() : nullptr) window->zoom();
    state_.isFullscreenEnable = !state_.isFullscreenEnable;
    if (TitleBarWindow* w = windowMain_) {
        w->setCollectionBehavior(WindowCollectionBehaviorFullScreenPrimary);
        hideStandardWindowButtons(*w);
    }
    if (outlets_.btnMinimizeWindow) outlets_.btnMinimizeWindow->setEnabled(!state_.isFullscreenEnable);
}

void MainScreenViewController::btnRateMeTapped(Object*) { Workspace::openURL(kRatingPage); }

void MainScreenViewController::zoomWinAfterDelay() { btnZoomWindowTapped(nullptr); }

// Kept for a column that slides in and out; nothing uses them.
void MainScreenViewController::hideShowRightMenuWithAnimation(bool hide, const Rect& frame, double width) {
    MainScreenOutlets& o = outlets_;
    View* root = view();
    View* right = o.vwRightContainer;
    if (!root) return;
    const double V = root->frame().width();
    std::vector<FrameChange> changes;
    if (o.vwMainContainer) changes.push_back({o.vwMainContainer, frame});
    if (right) {
        const Rect f = right->frame();
        if (hide) right->setFrameOrigin(Point(V, f.y()));
        changes.push_back({right, Rect(hide ? V : V - width, f.y(), width, f.height())});
    }
    QPointer<View> column(right);
    animateFrames(std::move(changes), kRightMenuAnimationSeconds, AnimationTiming::EaseInEaseOut, [column, hide] {
        if (column) column->setHidden(hide);
    });
}

void MainScreenViewController::resizeRightMenuWithAnimation(bool narrow) {
    View* root = view();
    View* right = outlets_.vwRightContainer;
    if (!root || !right) return;
    const double width = narrow ? 162 : 388;
    const Rect f = right->frame();
    animateFrames({{right, Rect(root->frame().width() - width, f.y(), width, f.height())}}, kRightMenuAnimationSeconds,
                  AnimationTiming::EaseInEaseOut);
}

// While the screen is the window's delegate a live resize is noted.
void MainScreenViewController::windowDidResize(Window&) {
    if (state_.inputImage && !state_.isRunningAlgorithm) state_.isResizingWindow = true;
}

void MainScreenViewController::windowDidEndLiveResize(Window&) {
    if (state_.inputImage && !state_.isRunningAlgorithm) state_.isResizingWindow = false;
}

void MainScreenViewController::disbaleView() {
    MainScreenOutlets& o = outlets_;
    appState().setIsUiDisabled(true);
    Cursor::arrowCursor().set();
    if (View* root = view(); root && o.disableMainContainerVw) {
        o.disableMainContainerVw->setFrame(Rect(PointZero, root->frame().size));
        root->addSubview(o.disableMainContainerVw);
    }
    if (o.vwTopContainer && o.disableHeaderVw) {
        o.disableHeaderVw->setFrame(Rect(PointZero, o.vwTopContainer->frame().size));
        o.vwTopContainer->addSubview(o.disableHeaderVw);
    }
    if (Window* w = view() ? view()->window() : nullptr) w->setStyleMask(w->styleMask() & ~ResizableWindowMask);
    for (Button* b : {o.btnAddPhoto, o.btnExport, o.btnShareService})
        if (b) b->setEnabled(false);
}

// Save and share come back only when there is an image to save or share.
void MainScreenViewController::enableView() {
    MainScreenOutlets& o = outlets_;
    appState().setIsUiDisabled(false);
    for (View* cover : {o.disableMainContainerVw, o.disableHeaderVw})
        if (cover) cover->removeFromSuperview();
    if (Window* w = view() ? view()->window() : nullptr) w->setStyleMask(w->styleMask() | ResizableWindowMask);
    if (o.btnAddPhoto) o.btnAddPhoto->setEnabled(true);
    bool open = appState().selectedImageFile() != nullptr;
    for (Button* b : {o.btnExport, o.btnShareService})
        if (b) b->setEnabled(open);
}

// The overlay animates its frames while it shows; a show while the frames
// run takes it down (the frame loop stops its timer before it shows again).
void MainScreenViewController::showLoading(bool show, const std::string& text) {
    MainScreenOutlets& o = outlets_;
    if (View* root = view(); root && o.vwLoading) {
        o.vwLoading->setFrame(Rect(PointZero, root->frame().size));
        o.vwLoading->removeFromSuperview();
        root->addSubview(o.vwLoading);
    }
    if (o.bgForAnimator) o.bgForAnimator->setHidden(false);
    if (o.txtLoading) o.txtLoading->setStringValue(text);
    if (show && !state_.loadertimer) {
        disbaleView();
        appState().setIsSubWindowOpened(true);
        if (o.vwLoading) o.vwLoading->setHidden(false);
        state_.loaderCounter = 1;
        startLoaderTimer();
        return;
    }
    enableView();
    appState().setIsSubWindowOpened(false);
    stopLoaderTimer();
    if (o.vwLoading) o.vwLoading->setHidden(true);
}

}  // namespace screen
