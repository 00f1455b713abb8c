#include "app/MainWindowController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TitleBarWindow.h"
#include "screen/MainScreenViewController.h"

namespace app {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr float kMinWidth = 1220, kMinHeight = 700;

void post(const char* name, UserInfo userInfo = {}) {
    NotificationCenter::defaultCenter().postNotificationName(name, {}, std::move(userInfo));
}

}  // namespace

MainWindowFrame mainWindowFrameForVisibleFrame(std::optional<Rect> visibleFrame) {
    if (!visibleFrame) return {Rect(0, 0, kMinWidth, kMinHeight), Size(kMinWidth, kMinHeight), SizeZero};
    // Single precision, as the sizes have always been worked out.
    const float vw = float(visibleFrame->width()), vh = float(visibleFrame->height());
    float w = std::max(kMinWidth, 0.9f * vw), h = std::max(kMinHeight, 0.9f * vh);
    float x = 0.05f * vw, y = 0.05f * vh;
    if (w > vw) w = vw, x = 0;
    if (h > vh) h = vh, y = 0;
    return {Rect(visibleFrame->x() + x, visibleFrame->y() + y, w, h),
            Size(std::min(kMinWidth, vw), std::min(kMinHeight, vh)), Size(vw, vh)};
}

MainWindowController::MainWindowController() : WindowController("MainWindow") {}

// The screen's view lives in the window; both go before the controller.
MainWindowController::~MainWindowController() {
    if (windowMain_) windowMain_->setDelegate(nullptr);
    mainScreenViewController_.reset();
}

void MainWindowController::setOutlet(std::string_view name, Object* value) {
    WindowController::setOutlet(name, value);
    if (name == "windowMain") windowMain_ = dynamic_cast<TitleBarWindow*>(value);
    if (name == "mainScreenView") mainScreenView_ = dynamic_cast<View*>(value);
}

void MainWindowController::awakeFromNib() { setupAndShowMainScreen(); }

void MainWindowController::setupAndShowMainScreen() {
    changeViewController(0);
    if (windowMain_) windowMain_->makeKeyAndOrderFront();
}

void MainWindowController::changeViewController(int index) {
    if (myCurrentViewController_ && myCurrentViewController_->isViewLoaded() && myCurrentViewController_->view())
        myCurrentViewController_->view()->removeFromSuperview();
    if (index == 0) {
        if (!mainScreenViewController_)
            mainScreenViewController_ = ClassRegistry::makeAs<ViewController>("MainScreenViewController");
        if (mainScreenViewController_) {
            myCurrentViewController_ = mainScreenViewController_.get();
            myCurrentViewController_->setTitle("MainScreenViewController");
        }
    }
    if (myCurrentViewController_ && mainScreenView_) {
        // Asking for the view loads the screen, which registers its observers.
        if (View* view = myCurrentViewController_->view()) {
            mainScreenView_->addSubview(view);
            view->setFrame(Rect(0, 0, mainScreenView_->frame().width(), mainScreenView_->frame().height()));
            myCurrentViewController_->setRepresentedObject(view->subviews().size());
        }
    }
    didChangeValueForKey("viewController");
    post(kNotificationSetupHeader, {{kWindowObjectKey, static_cast<Window*>(windowMain_)}});
    if (!windowMain_) return;

    windowMain_->setOpaque(false);
    windowMain_->setBackgroundColor(Color::black());
    windowMain_->setMovableByWindowBackground(true);
    windowMain_->setHasShadow(true);

    std::optional<Screen> screen = Screen::mainScreen();
    MainWindowFrame f = mainWindowFrameForVisibleFrame(screen ? std::optional(screen->visibleFrame()) : std::nullopt);
    windowMain_->setMinSize(f.minSize);
    windowMain_->setMaxSize(f.maxSize);
    windowMain_->setFrame(f.frame, true);
    windowMain_->setDelegate(this);
}

void MainWindowController::mouseDown(const Event& event, controls::MouseDownView&) {
    initialLocation_ = event.locationInWindow;
}

void MainWindowController::mouseDragged(const Event& event, controls::MouseDownView&) {
    if (!windowMain_) return;
    const Rect frame = windowMain_->frame();
    Point origin(event.locationOnScreen.x - initialLocation_.x, event.locationOnScreen.y - initialLocation_.y);
    if (std::optional<Screen> screen = Screen::mainScreen()) {
        const Rect full = screen->frame();
        if (origin.y + frame.height() > full.y() + full.height()) origin.y = full.y() + full.height() - frame.height();
    }
    windowMain_->setFrame(Rect(origin, frame.size), true);
}

bool MainWindowController::windowShouldClose(Window&) {
    auto* screen = dynamic_cast<screen::MainScreenViewController*>(mainScreenViewController_.get());
    if (!screen) return true;
    // After the close event: a close asked from inside it would be refused.
    std::weak_ptr<int> alive = alive_;
    dispatch::mainQueue().async([alive, screen] {
        if (!alive.expired()) screen->closeAskedByWindowManager();
    });
    return false;
}

void MainWindowController::windowDidResize(Window&) { post(kNotificationWindowResized); }
void MainWindowController::windowDidEndLiveResize(Window&) { post(kNotificationWindowEndResizing); }
void MainWindowController::windowDidEnterFullScreen(Window&) { post(kNotificationWindowEndResizing); }
void MainWindowController::windowDidExitFullScreen(Window&) { post(kNotificationWindowEndResizing); }

}  // namespace app
