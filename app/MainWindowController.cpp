/*
 * Brings up the main window and keeps the editing screen inside it. Waking from the interface file
 * leads through initSetup() to changeViewController(), which makes the screen, puts its view in
 * the window, announces the window by notification and then sizes it. A separate load road runs
 * from an open panel or a dropped file to loadImageWithPath(), which installs the screen again
 * before it posts the path. isImageLoadedOnce_ decides whether File > Open and drops still start a
 * load here.
 */
#include "app/MainWindowController.h"

#include <QFileInfo>

#include <algorithm>

#include "app/AppDelegate.h"
#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/Workspace.h"
#include "screen/MainScreenViewController.h"

namespace app {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr float kMinWidth = 1220, kMinHeight = 700;
constexpr float kLoadWindowWidth = 700, kLoadWindowHeight = 450;
constexpr const char* kCantOpen = "Can't open image file";
constexpr const char* kDamaged = " Selected file is either damaged or not supported by application.";
constexpr const char* kNotSupported = " File format not suppored";
constexpr const char* kCantProcess = "Can't Process";

// Leaves the second argument empty; loadImageWithPath() posts directly because it carries the path
// there.
void post(const char* name, UserInfo userInfo = {}) {
    NotificationCenter::defaultCenter().postNotificationName(name, {}, std::move(userInfo));
}

}  // namespace

MainWindowFrame mainWindowFrameForVisibleFrame(std::optional<Rect> visibleFrame) {
    if (!visibleFrame) return {Rect(0, 0, kMinWidth, kMinHeight), Size(kMinWidth, kMinHeight), SizeZero};
    // Single precision, as the sizes have always been worked out.
    const float vw = float(visibleFrame->width()), vh = float(visibleFrame->height());
    // A visible area of 1440 × 900 gives 1296 × 810, set in by 72 and 45. At 1300 wide, 0.9 is
    // only 1170, so the minimum of 1220 wins.
    float w = std::max(kMinWidth, 0.9f * vw), h = std::max(kMinHeight, 0.9f * vh);
    float x = 0.05f * vw, y = 0.05f * vh;
    // The minimum can exceed a small screen: at 1024 × 640 the window takes just that size with no
    // inset, and the minimum size returned below shrinks with it.
    if (w > vw) w = vw, x = 0;
    if (h > vh) h = vh, y = 0;
    return {Rect(visibleFrame->x() + x, visibleFrame->y() + y, w, h),
            Size(std::min(kMinWidth, vw), std::min(kMinHeight, vh)), Size(vw, vh)};
}

MainWindowController::MainWindowController() : WindowController("MainWindow") {}

// The screen's view lives in the window; both go before the controller.
MainWindowController::~MainWindowController() {
    // The window holds this controller as its delegate since changeViewController(), so that
    // pointer must be cleared before the controller goes.
    if (windowMain_) windowMain_->setDelegate(nullptr);
    mainScreenViewController_.reset();
}

// Stores an interface object under its outlet name. An object of another type becomes null through
// the cast, just like an outlet that is absent, so users of these members test for null.
void MainWindowController::setOutlet(std::string_view name, Object* value) {
    WindowController::setOutlet(name, value);
    if (name == "windowMain") windowMain_ = dynamic_cast<TitleBarWindow*>(value);
    if (name == "mainScreenView") mainScreenView_ = dynamic_cast<View*>(value);
    if (name == "winLoadImage") winLoadImage_ = dynamic_cast<Window*>(value);
    if (name == "vwContainerLoadImage") vwContainerLoadImage_ = dynamic_cast<View*>(value);
    if (name == "dragDropView") dragDropView_ = dynamic_cast<controls::FileDraggingView*>(value);
    if (name == "vwMouseDownLoadImage") vwMouseDownLoadImage_ = dynamic_cast<controls::MouseDownView*>(value);
    if (name == "btnLoadimage") btnLoadimage_ = dynamic_cast<Button*>(value);
    if (name == "windowAlertPopup") windowAlertPopup_ = dynamic_cast<Window*>(value);
    if (name == "txtAlertMessage") txtAlertMessage_ = dynamic_cast<TextField*>(value);
    if (name == "mainBG") mainBG_ = dynamic_cast<TextField*>(value);
    if (name == "winTips") winTips_ = dynamic_cast<Window*>(value);
    if (name == "webViewTips") webViewTips_ = dynamic_cast<View*>(value);
    if (name == "vwMouseDownTips") vwMouseDownTips_ = dynamic_cast<controls::MouseDownView*>(value);
}

// Looks the action up by its full name, colon included, and passes the sender on unchanged.
// Returns false when the name is not in the table.
bool MainWindowController::tryToPerform(std::string_view action, Object* sender) {
    using Action = void (MainWindowController::*)(Object*);
    static const std::pair<std::string_view, Action> actions[] = {
        {"btnLoadImageTapped:", &MainWindowController::btnLoadImageTapped},
        {"btnLoadLabelTapped:", &MainWindowController::btnLoadLabelTapped},
        {"btnCloseOnLoadWinTapped:", &MainWindowController::btnCloseOnLoadWinTapped},
        {"btnOkOnAlertWindowTapped:", &MainWindowController::btnOkOnAlertWindowTapped},
    };
    for (const auto& [name, method] : actions)
        if (name == action) return (this->*method)(sender), true;
    return false;
}

// The outlets must be connected before this runs, since the setup installs the screen in
// mainScreenView_ and sizes windowMain_.
void MainWindowController::awakeFromNib() { initSetup(); }

// Meant to run once: a second call would append another set of observers beside the first.
void MainWindowController::initSetup() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    menuObservations_.push_back(center.addObserver(kNotificationOpenPhotoFromMenuTapped,
                                                   [this](const Notification&) { btnOpenFileFromMenuTapped(); }));
    menuObservations_.push_back(center.addObserver(kNotificationClosePhotoFromMenuTapped,
                                                   [this](const Notification&) { btncloseFileFromMenuTapped(); }));
    menuObservations_.push_back(center.addObserver(kNotificationSavePhotoFromMenuTapped,
                                                   [this](const Notification&) { btnSaveFileFromMenuTapped(); }));
    setupAndShowMainScreen();
}

void MainWindowController::setupAndShowMainScreen() {
    changeViewController(0);
    // Comes last so that the window is already filled and sized when it is brought to the front.
    if (windowMain_) windowMain_->makeKeyAndOrderFront();
}

// Can be called again with 0: the existing screen is reused, its view is taken out and put back,
// and the window returns to its default frame. Another index makes no screen and puts the current
// one back.
void MainWindowController::changeViewController(int index) {
    // isViewLoaded() is asked first because view() would itself load the screen.
    if (myCurrentViewController_ && myCurrentViewController_->isViewLoaded() && myCurrentViewController_->view())
        myCurrentViewController_->view()->removeFromSuperview();
    if (index == 0) {
        if (!mainScreenViewController_)
            mainScreenViewController_ = ClassRegistry::makeAs<ViewController>("MainScreenViewController");
        if (mainScreenViewController_) {
            myCurrentViewController_ = mainScreenViewController_.get();
            myCurrentViewController_->setTitle("MainScreenViewController");
            // The screen hears the window itself while it is installed; the
            // controller takes the window back at the end.
            if (windowMain_) windowMain_->setDelegate(dynamic_cast<WindowDelegate*>(myCurrentViewController_));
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
    // Observers that read viewController() now already get the installed screen.
    didChangeValueForKey("viewController");
    // Must follow the loading of the view above, or the screen would not yet be observing. The
    // cast makes the stored value a plain Window pointer, and it is null without a window.
    post(kNotificationSetupHeader, {{kWindowObjectKey, static_cast<Window*>(windowMain_)}});
    if (!windowMain_) return;

    windowMain_->setOpaque(false);
    windowMain_->setBackgroundColor(Color::black());
    windowMain_->setMovableByWindowBackground(true);
    windowMain_->setHasShadow(true);

    std::optional<Screen> screen = Screen::mainScreen();
    MainWindowFrame f = mainWindowFrameForVisibleFrame(screen ? std::optional(screen->visibleFrame()) : std::nullopt);
    // Limits go before the frame: applying one can resize the window and move its lower edge,
    // which the frame then puts right.
    windowMain_->setMinSize(f.minSize);
    windowMain_->setMaxSize(f.maxSize);
    windowMain_->setFrame(f.frame, true);
    // From here on resizes and close requests come to this controller, which passes them to the
    // screen as notifications or queued calls.
    windowMain_->setDelegate(this);
}

void MainWindowController::mouseDown(const Event& event, controls::MouseDownView&) {
    initialLocation_ = event.locationInWindow;
}

// Keeps the pressed point of the window under the pointer. A press at (300, 690) in a window 700
// high, dragged to (800, 900) on screen, gives the origin (500, 210); on a screen 900 high the top
// would be at 910, so y becomes 200.
void MainWindowController::mouseDragged(const Event& event, controls::MouseDownView& view) {
    // A drag area other than the load-image window's moves the main window.
    Window* moved = &view == vwMouseDownLoadImage_.data() ? static_cast<Window*>(winLoadImage_)
                                                           : static_cast<Window*>(windowMain_);
    if (!moved) return;
    const Rect frame = moved->frame();
    Point origin(event.locationOnScreen.x - initialLocation_.x, event.locationOnScreen.y - initialLocation_.y);
    if (std::optional<Screen> screen = Screen::mainScreen()) {
        const Rect full = screen->frame();
        if (origin.y + frame.height() > full.y() + full.height()) origin.y = full.y() + full.height() - frame.height();
    }
    moved->setFrame(Rect(origin, frame.size), true);
}

// Refuses the close and hands it to the editing screen; without such a screen the window may close
// at once.
bool MainWindowController::windowShouldClose(Window&) {
    auto* screen = dynamic_cast<screen::MainScreenViewController*>(mainScreenViewController_.get());
    if (!screen) return true;
    // After the close event: a close asked from inside it would be refused.
    std::weak_ptr<int> alive = alive_;
    // The screen is made once and kept until the controller's destructor, so alive_ vouches for
    // both pointers.
    dispatch::mainQueue().async([alive, screen] {
        if (!alive.expired()) screen->closeAskedByWindowManager();
    });
    return false;
}

// Full-screen changes are announced as the end of a resize, so listeners handle them in the same
// way.
void MainWindowController::windowDidResize(Window&) { post(kNotificationWindowResized); }
void MainWindowController::windowDidEndLiveResize(Window&) { post(kNotificationWindowEndResizing); }
void MainWindowController::windowDidEnterFullScreen(Window&) { post(kNotificationWindowEndResizing); }
void MainWindowController::windowDidExitFullScreen(Window&) { post(kNotificationWindowEndResizing); }


// ---- The File menu

// Without a load-image window the editing screen answers Open alone.
void MainWindowController::btnOpenFileFromMenuTapped() {
    if (!isImageLoadedOnce_) btnLoadImageTapped(nullptr);
}

void MainWindowController::btncloseFileFromMenuTapped() {
    if (winLoadImage_) winLoadImage_->close();
}

// ---- The load road

void MainWindowController::setupAndShowLoadImageWindow() {
    if (vwMouseDownLoadImage_) vwMouseDownLoadImage_->setDelegate(this);
    if (dragDropView_) dragDropView_->setDelegate(this);
    if (!winLoadImage_) return;
    winLoadImage_->setBackgroundColor(Color::clear());
    if (vwContainerLoadImage_) vwContainerLoadImage_->setBackgroundColor(Color::clear());
    std::optional<Screen> screen = Screen::mainScreen();
    const Size visible = screen ? screen->visibleFrame().size : SizeZero;
    // Single precision, from the visible size alone.
    const Point origin(float(visible.width) / 2 - kLoadWindowWidth / 2, float(visible.height) / 2 - kLoadWindowHeight / 2);
    // The size first: here a size limit moves the window's lower edge.
    winLoadImage_->setMinSize(Size(kLoadWindowWidth, kLoadWindowHeight));
    winLoadImage_->setMaxSize(Size(kLoadWindowWidth, kLoadWindowHeight));
    // Equal minimum and maximum have fixed the size, so only the origin is new. A visible size of
    // 1440 × 900 gives (370, 225).
    winLoadImage_->setFrame(Rect(origin, winLoadImage_->frame().size), true);
    winLoadImage_->makeKeyAndOrderFront();
}

void MainWindowController::btnLoadImageTapped(Object* sender) {
    // The panel is the load-image window's sheet; without the window the
    // editing screen's own panel is the one.
    if (!winLoadImage_ || OpenPanel::shownPanel()) return;
    // Replaces the panel of an earlier call, which the test above has found is no longer shown.
    // The member keeps the new one alive after this method returns.
    loadImagePanel_ = std::make_unique<OpenPanel>();
    OpenPanel* panel = loadImagePanel_.get();
    panel->setCanCreateDirectories(true);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"public.image"});
    QPointer<Button> button = dynamic_cast<Button*>(sender);
    std::weak_ptr<int> alive = alive_;
    // The controller may be gone when the sheet ends, and the panel with it, so alive is tested
    // before either is touched. The button is reset on Cancel too.
    panel->beginSheetModalForWindow(winLoadImage_, [this, alive, panel, button](int result) {
        if (alive.expired()) return;
        if (button) button->setState(ControlStateValueOff);
        const std::vector<std::string> paths = panel->URLs();
        if (result != OpenPanel::OKButton || paths.empty()) return;
        if (Workspace::isInTrash(paths.front())) {
            panel->close();
            Alert alert;
            alert.messageText = kCantProcess;
            alert.addButtonWithTitle("OK");
            alert.runModal();
            return;
        }
        loadImageWithPath(paths.front());
    });
}

void MainWindowController::btnLoadLabelTapped(Object*) {
    if (btnLoadimage_) btnLoadimage_->performClick();
}

void MainWindowController::btnCloseOnLoadWinTapped(Object*) {
    if (winLoadImage_) winLoadImage_->close();
}

void MainWindowController::btnOkOnAlertWindowTapped(Object*) {
    Application::sharedApplication().stopModal();
    if (!windowAlertPopup_) return;
    windowAlertPopup_->orderOut();
    // The popup may be the sheet of either window, so both are told to end it. The cast gives the
    // list a single element type.
    for (Window* parent : {static_cast<Window*>(windowMain_), winLoadImage_.data()})
        if (parent) parent->endSheet(windowAlertPopup_);
}

// Makes the whole image to find out, so the cost grows with the file. True means unusable.
bool MainWindowController::checkForCorruptFileAtPath(const std::string& path) const {
    const ImageRef image = engine::Utils::sharedUtils().getImageWithFixedOrientionFromUrl(path);
    return !image || !image->isValid() || image->size().width == 0 || image->size().height == 0;
}

void MainWindowController::loadImageWithPath(const std::string& path) {
    const char* message = kDamaged;
    // Lower case and without the dot, so "Scan.EPS" takes the header-only test below and
    // "Photo.JPG" is looked up as "jpg".
    const std::string extension = QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
    // A PostScript program's cost does not follow its size: only its header
    // is read here, and the editing screen runs it once, in the background,
    // saying so if it fails.
    const bool corrupt = extension == "eps"
                             ? engine::Utils::sharedUtils().getImageOriginalSizeAtFilePathUrl(path).isEmpty()
                             : checkForCorruptFileAtPath(path);
    if (!corrupt) {
        // An image that can be made is still refused when its extension is not listed; it then
        // gets the format message instead of the damaged one.
        const std::vector<std::string>& readable = Workspace::imageFileTypes();
        if (std::find(readable.begin(), readable.end(), extension) != readable.end()) {
            if (AppDelegate* delegate = AppDelegate::shared()) delegate->enableTopMenuButtons(true);
            isImageLoadedOnce_ = true;
            if (winLoadImage_) {
                winLoadImage_->orderOut();
                winLoadImage_->close();
            }
            // Must come before the post: loading the screen's view registers its observers, and
            // the path would otherwise reach no one on a first load.
            setupAndShowMainScreen();
            NotificationCenter::defaultCenter().postNotificationName(kNotificationLoadInitialImage, path);
            return;
        }
        message = kNotSupported;
    }
    showAlertWithTitle(kCantOpen, message);
    // Lets File > Open and drops start a load again. It runs after the modal alert has returned,
    // so a drop made meanwhile is still ignored if the flag was set.
    isImageLoadedOnce_ = false;
}

void MainWindowController::showAlertWithTitle(const std::string& title, const std::string& message) {
    Alert alert;
    alert.alertStyle = AlertStyle::Warning;
    alert.messageText = title;
    alert.informativeText = message;
    alert.addButtonWithTitle("OK");
    alert.runModal();
}

void MainWindowController::photoDraggedWithPath(const std::string& path) {
    if (isImageLoadedOnce_) return;
    // Set before the load so that another drop during it is ignored; loadImageWithPath() clears it
    // again on failure.
    isImageLoadedOnce_ = true;
    loadImageWithPath(path);
}

}  // namespace app
