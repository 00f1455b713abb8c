/*
 * Carries the program from launch to quit. At launch it opens the main window, prepares the
 * promotion window and starts watching for closing windows; menu choices arrive through
 * tryToPerform and mostly leave again as notifications. A closing main window either ends the
 * program or brings up the promotion window, whose own closing ends it. A quit first asks the
 * editing screen, then saves the object store if one was built. That store is built lazily as a
 * chain, context on coordinator on model, and each link is kept only once it has succeeded. Work
 * that may run late holds a weak copy of alive_ and does nothing once the delegate is gone.
 */
#include "app/AppDelegate.h"

#include <cxxabi.h>

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <typeinfo>

#include "app/MainWindowController.h"
#include "controls/LinkButton.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/Cursor.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UserDefaults.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/Workspace.h"
#include "platform/ui/Alert.h"
#include "resources/BundleResources.h"
#include "resources/ImageResources.h"
#include "resources/PromotionList.h"
#include "screen/MainScreenViewController.h"

namespace app {

using namespace platform;
using namespace platform::ui;

namespace {

// The maker's help page; the address is to be set before release.
constexpr const char* kHelpPageURL = "https://vistrane.example/help";

void post(const char* name) { NotificationCenter::defaultCenter().postNotificationName(name); }

constexpr double kRotationSeconds = 4.0;
constexpr double kDotDiameter = 25, kDotSpacing = 5, kPageControlBottom = 50;

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

constexpr const char* kStoreFolder = "ST.Vistrane";
constexpr const char* kStoreFile = "Vistrane.storedata";
constexpr const char* kStoreErrorDomain = "YOUR_ERROR_DOMAIN";
constexpr long kStoreErrorCode = 9999;

// Wraps a std::error_code as a platform error: the system's text becomes the description and the
// path the failure reason. The numeric value is not carried over. The result is shared so that it
// can serve as the underlying error of a store failure.
std::shared_ptr<const Error> fileSystemError(const std::error_code& code, const std::string& path) {
    auto error = std::make_shared<Error>();
    error->domain = kPlatformErrorDomain;
    error->code = kFileWriteUnknownError;
    error->localizedDescription = code.message();
    error->localizedFailureReason = path;
    return error;
}

// Names the object's dynamic type, since typeid looks through a dereferenced polymorphic pointer.
// A null object gives "(null)" and is never dereferenced.
std::string className(const Object* object) {
    if (!object) return "(null)";
    int status = 0;
    // __cxa_demangle allocates the text with malloc, so it must be released with free, after the
    // copy into result. When demangling fails it returns null, the raw type name is used instead,
    // and free(nullptr) does nothing.
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : typeid(*object).name();
    std::free(name);
    return result;
}

// The folders where the desktop keeps its application entries, most
// personal first, as the XDG base directory rules give them.
std::vector<std::string> applicationFolders() {
    std::vector<std::string> folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset. With neither a data home nor a home
    // folder, no personal folder is listed and only the shared ones are searched.
    if (dataHome && *dataHome)
        folders.push_back(std::string(dataHome) + "/applications");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // Splits at the colons and skips empty parts. "/a::/b" has length 6: start 0, end 2 gives
    // "/a/applications"; start 3, end 3 is empty; start 4 finds no colon, so end is 6 and gives
    // "/b/applications"; start 7 ends the loop. The min turns npos into the length, which keeps
    // end + 1 from wrapping round to 0.
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) folders.push_back(dirs.substr(start, end - start) + "/applications");
        start = end + 1;
    }
    return folders;
}


}  // namespace

// Defined here and not in the header, where MainWindowController is only declared: the unique_ptr
// member needs the complete type wherever it may have to destroy its object.
AppDelegate::AppDelegate() = default;

// The controller (and its window) goes first; the menu items are not ours.
AppDelegate::~AppDelegate() {
    mainWindowController_.reset();
    // The shared state holds this pointer without owning the item, so it is cleared here and does
    // not linger after the delegate.
    state().setBtnDeleteOnMenu(nullptr);
}

AppDelegate* AppDelegate::shared() { return dynamic_cast<AppDelegate*>(Application::sharedApplication().delegate()); }

void AppDelegate::applicationDidFinishLaunching() {
    setIsAppActive(true);
    // The item is there only if setOutlet has already connected it; a menu connected later would
    // not be hidden by this step.
    if (MenuItem* item = btnDeleteOnMenu()) item->setHidden(true);
    ColorPanel::sharedColorPanel().setShowsAlpha(true);
    // From here on the optional holds an empty list, which callers can tell from the "none" it
    // holds before launch.
    arraySelectedImagesToProcess_.emplace();
    openMainWindow(this);
    // Filters the product list and sets up the window ahead of time. The same call is made again
    // when the main window closes, so it has to stay repeatable.
    promotionWindowSetup();
    windowCloseObservation_ = NotificationCenter::defaultCenter().addObserver(
        kWindowWillCloseNotification, [this](const Notification& n) { handleWindowClose(n); });
}

// The network monitor itself is not provided: nothing would read what it found.
void AppDelegate::observeNetworkAvailability() {
    mainWindowCloseObservation_ = NotificationCenter::defaultCenter().addObserver(
        kNotificationMainWindowClose, [this](const Notification& n) { mainWindowCloseNotification(n); });
}

void AppDelegate::applicationDidBecomeActive() { setIsAppActive(true); }

void AppDelegate::applicationWillResignActive() {
    setIsAppActive(false);
    Cursor::arrowCursor().set();
}

TerminateReply AppDelegate::applicationShouldTerminate() {
    // Null when there is no main window yet or when its screen is of another type; the editing
    // question is then skipped and only the object store is considered.
    auto* screen = mainWindowController_ ? dynamic_cast<screen::MainScreenViewController*>(
                                               mainWindowController_->mainScreenViewController())
                                         : nullptr;
    if (!screen) return terminateWithObjectStore();
    // The screen may call back long after this method has returned. The callback therefore checks
    // that the delegate still exists before it asks for termination again.
    std::weak_ptr<int> alive = alive_;
    const bool now = screen->applicationShouldQuit([this, alive] {
        if (!alive.expired()) Application::sharedApplication().terminate(this);
    });
    // False from the screen means that its answer is still to come. This quit is cancelled rather
    // than left pending, and the callback starts a fresh one.
    return now ? terminateWithObjectStore() : TerminateReply::TerminateCancel;
}

// The texts are shown as they stand: there is no table to translate them.
TerminateReply AppDelegate::terminateWithObjectStore() {
    // Tests the member and does not call managedObjectContext(), which would build the store,
    // folder and file included, just to quit.
    if (!managedObjectContext_) return TerminateReply::TerminateNow;
    platform::store::ManagedObjectContext& context = *managedObjectContext_;
    // Pending edits must reach the context before hasChanges is asked, or they would not be
    // counted. If they cannot be committed, the program stays open.
    if (!context.commitEditing()) {
        std::fprintf(stderr, "AppDelegate: unable to commit editing to terminate\n");
        return TerminateReply::TerminateCancel;
    }
    if (!context.hasChanges()) return TerminateReply::TerminateNow;
    Error error;
    if (context.save(&error)) return TerminateReply::TerminateNow;
    // A true result from presentError cancels the quit. Only a false one leads on to the question
    // whether to quit without saving.
    if (Application::sharedApplication().presentError(error)) return TerminateReply::TerminateCancel;
    Alert alert;
    alert.messageText = "Could not save changes while quitting. Quit anyway?";
    alert.informativeText = "Quitting now will lose any changes you have made since the last successful save";
    alert.addButtonWithTitle("Quit anyway");
    alert.addButtonWithTitle("Cancel");
    // The order of the buttons matters: "Quit anyway" was added first, so only the first-button
    // answer lets the quit go ahead. Any other answer keeps the program running.
    return alert.runModal() == AlertFirstButtonReturn ? TerminateReply::TerminateNow
                                                       : TerminateReply::TerminateCancel;
}

void AppDelegate::applicationWillTerminate() {}

void AppDelegate::openMainWindow(Object*) {
    if (!mainWindowController_) mainWindowController_ = std::make_unique<MainWindowController>();
    mainWindowController_->showWindow(this);
}

void AppDelegate::openTapped(Object*) { post(kNotificationOpenPhotoFromMenuTapped); }
void AppDelegate::closeTapped(Object*) { post(kNotificationClosePhotoFromMenuTapped); }
void AppDelegate::saveTapped(Object*) { post(kNotificationSavePhotoFromMenuTapped); }
void AppDelegate::saveAsTapped(Object*) { post(kNotificationSavePhotoFromMenuTapped); }
void AppDelegate::deleteKeyTapped(Object*) { post(kNotificationDeleteKeyFromMenuTapped); }
void AppDelegate::showQuelpTips(Object*) { post(kNotificationShowTips); }
void AppDelegate::showQuelpHelp(Object*) { Workspace::openURL(kHelpPageURL); }

void AppDelegate::saveAction(Object*) {
    std::shared_ptr<platform::store::ManagedObjectContext> context = managedObjectContext();
    // Nothing more to report here: persistentStoreCoordinator has already presented the reason why
    // no context could be built.
    if (!context) return;
    // Unlike on quitting, a failed commit is only logged, and whatever changes the context already
    // has are still saved.
    if (!context->commitEditing()) std::fprintf(stderr, "AppDelegate: unable to commit editing before saving\n");
    Error error;
    if (context->hasChanges() && !context->save(&error)) Application::sharedApplication().presentError(error);
}

// ---- The object store

std::string AppDelegate::applicationDocumentsDirectory() const {
    // Only composes the path and creates nothing. With XDG_DATA_HOME unset or empty and HOME
    // "/home/u" the result is "/home/u/.local/share/ST.Vistrane"; Qt's idea of the home folder is
    // used only when HOME is missing or empty too.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (dataHome && *dataHome)
        folder = dataHome;
    else
        folder = std::string(home && *home ? home : QDir::homePath().toStdString()) + "/.local/share";
    return folder + "/" + kStoreFolder;
}

std::shared_ptr<const platform::store::ManagedObjectModel> AppDelegate::managedObjectModel() {
    // Only a model that was really read is kept, so a failed attempt is repeated at the next call.
    if (!managedObjectModel_) {
        const std::string path = resources::pathForResource("Vistrane", "momd");
        if (!path.empty()) managedObjectModel_ = platform::store::ManagedObjectModel::initWithContentsOfURL(path);
    }
    return managedObjectModel_;
}

// Works in a fixed order: the folder, the model, then the store file inside the folder. Each
// failure is presented and returns null with nothing cached, so the next call tries again from the
// start and may present the failure again.
std::shared_ptr<platform::store::PersistentStoreCoordinator> AppDelegate::persistentStoreCoordinator() {
    if (persistentStoreCoordinator_) return persistentStoreCoordinator_;
    namespace fs = std::filesystem;
    const std::string folder = applicationDocumentsDirectory();
    std::error_code code;
    // The overload with an error_code reports failures without throwing. A missing folder may set
    // the code as well, so not_found has to be tested before the code is taken as an error.
    const fs::file_status status = fs::status(folder, code);
    if (status.type() == fs::file_type::not_found) {
        // create_directories also returns false when the folder already exists, for instance
        // because another process has just made it. Only false together with an error code is a
        // failure.
        if (!fs::create_directories(folder, code) && code) {
            presentStoreFailure({}, fileSystemError(code, folder));
            return nullptr;
        }
    } else if (code) {
        presentStoreFailure({}, fileSystemError(code, folder));
        return nullptr;
    } else if (!fs::is_directory(status)) {
        presentStoreFailure("Expected a folder to store application data, found a file (" + folder + ").", nullptr);
        return nullptr;
    }
    std::shared_ptr<const platform::store::ManagedObjectModel> model = managedObjectModel();
    if (!model) {
        presentStoreFailure({}, nullptr);
        return nullptr;
    }
    auto coordinator = std::make_shared<platform::store::PersistentStoreCoordinator>(model);
    Error error;
    if (!coordinator->addPersistentStore(platform::store::XMLStoreType, folder + "/" + kStoreFile, &error)) {
        presentStoreFailure({}, std::make_shared<Error>(error));
        return nullptr;
    }
    // Stored only after the store file has been added, so later callers cannot be handed a
    // coordinator without its store.
    persistentStoreCoordinator_ = coordinator;
    return persistentStoreCoordinator_;
}

// An empty reason selects the general sentence, and underlying may be null when there is no deeper
// cause to attach. The user's response to the error is not used: callers return null either way.
void AppDelegate::presentStoreFailure(const std::string& reason, std::shared_ptr<const Error> underlying) {
    Error error;
    error.domain = kStoreErrorDomain;
    error.code = kStoreErrorCode;
    error.localizedDescription = "Failed to initialize the application's saved data";
    error.localizedFailureReason =
        reason.empty() ? "There was an error creating or loading the application's saved data." : reason;
    error.underlyingError = std::move(underlying);
    Application::sharedApplication().presentError(error);
}

// The entry to the whole chain. The first call may create the folder, read the model and present
// an error; later calls return the same context.
std::shared_ptr<platform::store::ManagedObjectContext> AppDelegate::managedObjectContext() {
    if (managedObjectContext_) return managedObjectContext_;
    std::shared_ptr<platform::store::PersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
    if (!coordinator) return nullptr;
    managedObjectContext_ = std::make_shared<platform::store::ManagedObjectContext>(coordinator);
    return managedObjectContext_;
}

// Merely asking for the undo steps builds the store. The returned pointer stays good after the
// local shared_ptr is gone because managedObjectContext_ keeps the same context alive.
UndoManager* AppDelegate::windowWillReturnUndoManager(Window&) {
    std::shared_ptr<platform::store::ManagedObjectContext> context = managedObjectContext();
    return context ? &context->undoManager() : nullptr;
}

void AppDelegate::enableTopMenuButtons(bool enabled) {
    if (menuFile_) menuFile_->setEnabled(enabled);
    if (menuHelp_) menuHelp_->setEnabled(enabled);
}

// Connects one outlet by name; an unknown name is ignored. A null value, or one of the wrong type,
// leaves the named outlet null through dynamic_cast, which is why users of the outlets test them
// first.
void AppDelegate::setOutlet(std::string_view name, Object* value) {
    auto* item = dynamic_cast<MenuItem*>(value);
    if (name == "menuFile") menuFile_ = item;
    if (name == "menuHelp") menuHelp_ = item;
    if (name == "btnDeleteOnMenu") setBtnDeleteOnMenu(item);
    if (name == "windowPromotion") windowPromotion_ = dynamic_cast<Window*>(value);
    if (name == "lblAppName") lblAppName_ = dynamic_cast<TextField*>(value);
    if (name == "lblAppDesc") lblAppDesc_ = dynamic_cast<TextField*>(value);
    if (name == "imgViewAppLogo") imgViewAppLogo_ = dynamic_cast<ImageView*>(value);
    if (name == "btnCheckDontShow") btnCheckDontShow_ = dynamic_cast<Button*>(value);
    if (name == "window") window_ = dynamic_cast<Window*>(value);
    if (name == "windowSubscription") windowSubscription_ = dynamic_cast<Window*>(value);
    if (name == "btnSaveOnMenu") btnSaveOnMenu_ = item;
    if (name == "btnFaceBookLike") btnFaceBookLike_ = dynamic_cast<controls::CustomButton*>(value);
    if (name == "btnFaceBookShare") btnFaceBookShare_ = dynamic_cast<controls::CustomButton*>(value);
    if (name == "btnTwitter") btnTwitter_ = dynamic_cast<controls::CustomButton*>(value);
    if (name == "windowMain") windowMain_ = dynamic_cast<TitleBarWindow*>(value);
}

bool AppDelegate::tryToPerform(std::string_view action, Object* sender) {
    using Action = void (AppDelegate::*)(Object*);
    // Built once, on first use. The keys carry the trailing colon, so an action must be spelled
    // exactly as here; a new menu action or button action needs an entry to be reached by name.
    static const std::map<std::string_view, Action> actions = {
        {"openTapped:", &AppDelegate::openTapped},       {"closeTapped:", &AppDelegate::closeTapped},
        {"saveTapped:", &AppDelegate::saveTapped},       {"saveAsTapped:", &AppDelegate::saveAsTapped},
        {"deleteKeyTapped:", &AppDelegate::deleteKeyTapped}, {"showQuelpTips:", &AppDelegate::showQuelpTips},
        {"showQuelpHelp:", &AppDelegate::showQuelpHelp},  {"openMainWindow:", &AppDelegate::openMainWindow},
        {"btnOpenSuggestedAppTapped:", &AppDelegate::btnOpenSuggestedAppTapped},
        {"btnQuitApp:", &AppDelegate::btnQuitApp},       {"saveAction:", &AppDelegate::saveAction},
    };
    auto it = actions.find(action);
    // False tells the caller that this object does not handle the action; nothing has been run.
    if (it == actions.end()) return false;
    (this->*it->second)(sender);
    return true;
}

// Sorts the closing window into a kind and hands the rest to the main queue. The pointer form of
// any_cast gives null instead of throwing when the notification carries something other than a
// Window*, and the kind is then Other.
void AppDelegate::handleWindowClose(const Notification& notification) {
    Window* const* window = std::any_cast<Window*>(&notification.object);
    const Window* closing = window ? *window : nullptr;
    ClosingWindow kind = ClosingWindow::Other;
    // The main window is recognised by its type, the promotion window by identity. The type test
    // comes first, so any TitleBarWindow counts as the main window.
    if (closing && dynamic_cast<const TitleBarWindow*>(closing))
        kind = ClosingWindow::Main;
    else if (closing && closing == windowPromotion_)
        kind = ClosingWindow::Promotion;
    // Kind and name are taken now, while the window still exists. The queued work gets these
    // values and no pointer, since the window may be gone by the time it runs.
    const std::string name = className(closing);
    std::weak_ptr<int> alive = alive_;
    platform::dispatch::mainQueue().async([this, alive, kind, name] {
        if (!alive.expired()) handleWindowClose_Main(kind, name);
    });
}

void AppDelegate::mainWindowCloseNotification(const Notification& notification) { handleWindowClose(notification); }

// Panels, alerts and the colour panel close without ending anything.
void AppDelegate::handleWindowClose_Main(ClosingWindow closing, const std::string& name) {
    std::printf("closing Window Class %s\n", name.c_str());
    Application& application = Application::sharedApplication();
    if (closing == ClosingWindow::Main) {
        // With the "don't show" preference set, or nothing left to offer from the previous setup,
        // the program ends without the promotion window.
        if (defaults().boolForKey(kNotShowPromotionWindow) || arrOurApps_.empty()) return application.terminate(this);
        // A product installed since launch drops out.
        promotionWindowSetup();
        // Tested again because the setup just above may have emptied the list, and because the
        // window is missing if its interface file could not be loaded.
        if (arrOurApps_.empty() || !windowPromotion_) return application.terminate(this);
        Window* w = windowPromotion_;
        w->orderOut();
        if (std::optional<Screen> screen = Screen::mainScreen()) {
            // Centres the window in the part of the screen left free for windows. With a visible
            // frame of 1920 × 1040 at the origin and a 600 × 400 window, x is 960 - 300 = 660 and
            // y is 520 - 200 = 320.
            const Rect v = screen->visibleFrame(), f = w->frame();
            w->setFrame(Rect(v.midX() - f.width() / 2, v.midY() - f.height() / 2, f.width(), f.height()), true);
        }
        w->makeKeyAndOrderFront();
        // The timer is made and connected once; connecting it again at a later close would advance
        // several entries per tick. The lambda can use this without an alive_ check because the
        // delegate owns the timer.
        if (!timerOfApps_) {
            timerOfApps_ = std::make_unique<QTimer>();
            QObject::connect(timerOfApps_.get(), &QTimer::timeout, [this] { changeAppDetail(); });
        }
        // The interval is in milliseconds: 4.0 s gives 4000. Starting a running timer restarts its
        // interval, so the first entry gets its full time.
        timerOfApps_->start(int(kRotationSeconds * 1000));
    } else if (closing == ClosingWindow::Promotion) {
        // The preference must be written before terminate is called. An unticked box leaves the
        // stored value untouched.
        if (btnCheckDontShow_ && btnCheckDontShow_->state() == ControlStateValueOn) {
            defaults().setBool(true, kNotShowPromotionWindow);
            defaults().synchronize();
        }
        application.terminate(this);
    }
}

// ---- The promotion window

void AppDelegate::promotionWindowSetup() {
    std::vector<PromotionEntry> apps;
    // Each entry must have an "appName": at() throws std::out_of_range without one. The list is
    // built aside and replaces the old one only when complete.
    for (const resources::PromotionEntry& entry : resources::promotionEntries())
        if (!isApplicationInstalledWithName(entry.at("appName"))) apps.push_back(entry);
    arrOurApps_ = std::move(apps);
    // Loaded only while no objects are held, so repeated setups reuse the same window and a failed
    // load is tried again. This comes before setupPageControl, which puts the dots into that
    // window.
    if (promotionObjects_.empty()) {
        if (std::optional<TopLevelObjects> objects = InterfaceFile::load("PromotionWindow", this))
            promotionObjects_ = std::move(*objects);
    }
    setupPageControl();
}

bool AppDelegate::isApplicationInstalledWithName(const std::string& name) {
    // The name becomes a file name, so an empty one or one with a slash cannot match and counts as
    // not installed.
    if (name.empty() || name.find('/') != std::string::npos) return false;
    // Only the file name is compared, not the title inside the entry, and subfolders are not
    // searched. "Sample" matches "sample.desktop" but not "org.sample.desktop".
    const QString wanted = QString::fromStdString(name) + ".desktop";
    for (const std::string& folder : applicationFolders()) {
        const QDir dir(QString::fromStdString(folder));
        if (!dir.exists()) continue;
        for (const QFileInfo& file : dir.entryInfoList({"*.desktop"}, QDir::Files | QDir::Readable))
            if (file.fileName().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void AppDelegate::setupPageControl() {
    Window* window = windowPromotion_;
    const Rect frame = window ? window->frame() : Rect();
    const long pages = long(arrOurApps_.size());
    if (!pageControl_) {
        // Created with plain new because the content view takes ownership when it is added as a
        // subview below. Later setups take the other branch, which reuses the control and returns
        // it to the first page.
        pageControl_ = new PageControl(this, kDotDiameter, kDotSpacing, pages, 0);
        pageControl_->setDrawingBlock([](GraphicsContext& context, const Rect& dot, PageControl&, bool isSelected,
                                         bool isPressed) {
            // A dot 25 wide is filled 21 wide, and its outline runs along an ellipse 20 wide.
            const Rect r = dot.insetBy(2, 2);
            // Pressed takes precedence over selected. The greys are on a 0..255 scale, so a
            // selected dot (115) is the darkest and an idle one (217) the lightest.
            const double grey = isPressed ? 150 : isSelected ? 115 : 217;
            context.setFillColor(Color::gray(grey / 255.0));
            context.fillEllipse(r);
            context.setLineWidth(2);
            context.setStrokeColor(Color::gray(25 / 255.0, 0.15));
            context.strokeEllipse(r.insetBy(0.5, 0.5));
        });
        if (window) window->contentView()->addSubview(pageControl_);
    } else {
        pageControl_->setNumberOfPages(pages);
        pageControl_->setCurrentPage(0);
    }
    // Brings labels and index into line with the control, which is on page 0 in both branches. An
    // empty list leaves the previous texts and index in place.
    if (!arrOurApps_.empty()) showAppAtIndex(0);
    // Measured after the page count has been set, since the number of dots may have changed. The
    // control is then centred: 140 wide in a 600 wide window, it starts at x = 230.
    const Size natural = pageControl_->intrinsicContentSize();
    pageControl_->setFrame(Rect((frame.width() - natural.width) / 2, kPageControlBottom, natural.width, natural.height));
}

// Fills the labels and the logo and records the index. It does not move the page control, so a
// caller that changes the entry itself must do that, as changeAppDetail does. An index past the
// end changes nothing.
void AppDelegate::showAppAtIndex(size_t index) {
    if (index >= arrOurApps_.size()) return;
    const PromotionEntry& app = arrOurApps_[index];
    // A missing key yields an empty string instead of throwing, so an incomplete entry clears the
    // label rather than leaving the previous product's text.
    auto value = [&app](const char* key) {
        auto it = app.find(key);
        return it == app.end() ? std::string() : it->second;
    };
    selectedRecommendedAppIndex_ = int32_t(index);
    if (lblAppName_) lblAppName_->setStringValue(value("appName"));
    const std::string icon = value("imageName");
    if (imgViewAppLogo_) imgViewAppLogo_->setImage(resources::imageNamed(icon));
    if (lblAppDesc_) lblAppDesc_->setStringValue(value("Desc"));
}

void AppDelegate::changeAppDetail() {
    if (arrOurApps_.empty()) return;
    // With three entries the index goes 0, 1, 2 and back to 0, since 2 + 1 >= 3. Using >= also
    // brings an index back to 0 if the list has become shorter than it.
    const size_t next = size_t(selectedRecommendedAppIndex_) + 1 >= arrOurApps_.size()
                            ? 0
                            : size_t(selectedRecommendedAppIndex_) + 1;
    if (pageControl_) pageControl_->setCurrentPage(long(next));
    showAppAtIndex(next);
}

void AppDelegate::pageControl(PageControl& control, long index) {
    // Stopped before the index is checked, so any pick ends the rotation, even one that selects no
    // entry.
    if (timerOfApps_) timerOfApps_->stop();
    std::printf("%s: Selected page at index: %li\n", className(&control).c_str(), index);
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || size_t(index) >= arrOurApps_.size()) return;
    showAppAtIndex(size_t(index));
}

// Opens the page of the entry now shown, using the index that showAppAtIndex recorded. An empty
// list, or an entry whose "url" is missing or empty, does nothing.
void AppDelegate::btnOpenSuggestedAppTapped(Object*) {
    if (selectedRecommendedAppIndex_ < 0 || size_t(selectedRecommendedAppIndex_) >= arrOurApps_.size()) return;
    const PromotionEntry& app = arrOurApps_[size_t(selectedRecommendedAppIndex_)];
    if (auto url = app.find("url"); url != app.end() && !url->second.empty()) Workspace::openURL(url->second);
}

void AppDelegate::btnQuitApp(Object*) {
    // Follows the same rule as closing the promotion window in handleWindowClose_Main; a change to
    // how the choice is stored belongs in both places.
    if (btnCheckDontShow_ && btnCheckDontShow_->state() == ControlStateValueOn) {
        defaults().setBool(true, kNotShowPromotionWindow);
        defaults().synchronize();
    }
    Application::sharedApplication().terminate(this);
}

}  // namespace app
