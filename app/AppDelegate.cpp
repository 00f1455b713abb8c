#include "app/AppDelegate.h"

#include <map>

#include "app/MainWindowController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/Workspace.h"
#include "screen/MainScreenViewController.h"

namespace app {

using namespace platform::ui;

namespace {

// The maker's help page; the address is to be set before release.
constexpr const char* kHelpPageURL = "https://vistrane.example/help";

void post(const char* name) { NotificationCenter::defaultCenter().postNotificationName(name); }

}  // namespace

AppDelegate::AppDelegate() = default;

// The controller (and its window) goes first; the menu items are not ours.
AppDelegate::~AppDelegate() {
    mainWindowController_.reset();
    state().setBtnDeleteOnMenu(nullptr);
}

AppDelegate* AppDelegate::shared() { return dynamic_cast<AppDelegate*>(Application::sharedApplication().delegate()); }

void AppDelegate::applicationDidFinishLaunching() {
    setIsAppActive(true);
    if (MenuItem* item = btnDeleteOnMenu()) item->setHidden(true);
    ColorPanel::sharedColorPanel().setShowsAlpha(true);
    arraySelectedImagesToProcess_.emplace();
    openMainWindow(this);
    // The promotion window shown on quit is not part of this build; its list
    // is empty, so closing the main window quits at once.
    windowCloseObservation_ = NotificationCenter::defaultCenter().addObserver(
        kWindowWillCloseNotification, [this](const Notification& n) { handleWindowClose(n); });
}

void AppDelegate::applicationDidBecomeActive() { setIsAppActive(true); }

void AppDelegate::applicationWillResignActive() {
    setIsAppActive(false);
    Cursor::arrowCursor().set();
}

TerminateReply AppDelegate::applicationShouldTerminate() {
    auto* screen = mainWindowController_ ? dynamic_cast<screen::MainScreenViewController*>(
                                               mainWindowController_->mainScreenViewController())
                                         : nullptr;
    if (!screen) return TerminateReply::TerminateNow;
    std::weak_ptr<int> alive = alive_;
    const bool now = screen->applicationShouldQuit([this, alive] {
        if (!alive.expired()) Application::sharedApplication().terminate(this);
    });
    return now ? TerminateReply::TerminateNow : TerminateReply::TerminateCancel;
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

void AppDelegate::enableTopMenuButtons(bool enabled) {
    if (menuFile_) menuFile_->setEnabled(enabled);
    if (menuHelp_) menuHelp_->setEnabled(enabled);
}

void AppDelegate::setOutlet(std::string_view name, Object* value) {
    auto* item = dynamic_cast<MenuItem*>(value);
    if (name == "menuFile") menuFile_ = item;
    if (name == "menuHelp") menuHelp_ = item;
    if (name == "btnDeleteOnMenu") setBtnDeleteOnMenu(item);
}

bool AppDelegate::tryToPerform(std::string_view action, Object* sender) {
    using Action = void (AppDelegate::*)(Object*);
    static const std::map<std::string_view, Action> actions = {
        {"openTapped:", &AppDelegate::openTapped},       {"closeTapped:", &AppDelegate::closeTapped},
        {"saveTapped:", &AppDelegate::saveTapped},       {"saveAsTapped:", &AppDelegate::saveAsTapped},
        {"deleteKeyTapped:", &AppDelegate::deleteKeyTapped}, {"showQuelpTips:", &AppDelegate::showQuelpTips},
        {"showQuelpHelp:", &AppDelegate::showQuelpHelp},  {"openMainWindow:", &AppDelegate::openMainWindow},
    };
    auto it = actions.find(action);
    if (it == actions.end()) return false;
    (this->*it->second)(sender);
    return true;
}

void AppDelegate::handleWindowClose(const Notification& notification) {
    Window* const* window = std::any_cast<Window*>(&notification.object);
    bool isMainWindow = window && dynamic_cast<TitleBarWindow*>(*window);
    std::weak_ptr<int> alive = alive_;
    platform::dispatch::mainQueue().async([this, alive, isMainWindow] {
        if (!alive.expired()) handleWindowClose_Main(isMainWindow);
    });
}

// Panels, alerts and the colour panel close without ending anything.
void AppDelegate::handleWindowClose_Main(bool isMainWindow) {
    if (isMainWindow) Application::sharedApplication().terminate(this);
}

}  // namespace app
