#pragma once
// The application delegate: opens the main window at launch, turns menu
// choices into notifications, ends the program when the main window closes,
// and answers for the application-wide state (kept in
// engine::ApplicationState, where the layers below reach it).

#include <memory>
#include <optional>
#include <vector>

#include "engine/ApplicationState.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Object.h"
#include "screen/ShellNotifications.h"

namespace platform::ui {
class MenuItem;
}

namespace app {

using screen::kNotificationClosePhotoFromMenuTapped;
using screen::kNotificationOpenPhotoFromMenuTapped;
using screen::kNotificationSavePhotoFromMenuTapped;
inline constexpr const char* kNotificationDeleteKeyFromMenuTapped = "notificationDeleteKeyFromMenuTapped";
inline constexpr const char* kNotificationShowTips = "notificationShowTips";

class MainWindowController;

class AppDelegate : public platform::ui::Object, public platform::ui::ApplicationDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    // The application object's delegate, when it is an AppDelegate.
    static AppDelegate* shared();

    void applicationDidFinishLaunching() override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    // Nothing is kept in a store; the edited photograph is the editing
    // screen's to ask about: a quit waits for a running export, and asks the
    // save-changes question about edits not saved, as closing does. The quit
    // goes ahead once the answer lets it.
    platform::ui::TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;

    // Makes the main window controller once, then shows its window.
    void openMainWindow(platform::ui::Object* sender);
    MainWindowController* mainWindowController() const { return mainWindowController_.get(); }

    // Menu actions; each posts its notification with no object.
    void openTapped(platform::ui::Object* sender);
    void closeTapped(platform::ui::Object* sender);
    void saveTapped(platform::ui::Object* sender);
    void saveAsTapped(platform::ui::Object* sender);
    void deleteKeyTapped(platform::ui::Object* sender);
    void showQuelpTips(platform::ui::Object* sender);
    // Opens the help page in the web browser.
    void showQuelpHelp(platform::ui::Object* sender);

    // Enables or disables the File and Help menus together.
    void enableTopMenuButtons(bool enabled);
    platform::ui::MenuItem* menuFile() const { return menuFile_; }
    platform::ui::MenuItem* menuHelp() const { return menuHelp_; }

    // Application-wide state.
    std::shared_ptr<const engine::PhotoFile> selectedImageFile() const { return state().selectedImageFile(); }
    void setSelectedImageFile(std::shared_ptr<const engine::PhotoFile> f) { state().setSelectedImageFile(std::move(f)); }
    std::shared_ptr<const engine::PhotoFile> selectedImageFileToProccessing() const {
        return state().selectedImageFileToProccessing();
    }
    void setSelectedImageFileToProccessing(std::shared_ptr<const engine::PhotoFile> f) {
        state().setSelectedImageFileToProccessing(std::move(f));
    }
    std::shared_ptr<engine::CropObject> cropObject() const { return state().cropObject(); }
    void setCropObject(std::shared_ptr<engine::CropObject> crop) { state().setCropObject(std::move(crop)); }
    bool isUiDisabled() const { return state().isUiDisabled(); }
    void setIsUiDisabled(bool v) { state().setIsUiDisabled(v); }
    bool isSubWindowOpened() const { return state().isSubWindowOpened(); }
    void setIsSubWindowOpened(bool v) { state().setIsSubWindowOpened(v); }
    bool isAppActive() const { return state().isAppActive(); }
    void setIsAppActive(bool v) { state().setIsAppActive(v); }
    int64_t pixelsProcessRate() const { return state().pixelsProcessRate(); }
    void setPixelsProcessRate(int64_t rate) { state().setPixelsProcessRate(rate); }
    platform::ui::MenuItem* btnDeleteOnMenu() const { return state().btnDeleteOnMenu(); }
    // Non-owning: the menu owns its items.
    void setBtnDeleteOnMenu(platform::ui::MenuItem* item) { state().setBtnDeleteOnMenu(item); }

    // Made at launch (none before); nothing fills it yet.
    std::optional<std::vector<std::shared_ptr<const engine::PhotoFile>>>& arraySelectedImagesToProcess() {
        return arraySelectedImagesToProcess_;
    }
    int32_t selectedCropRatio() const { return selectedCropRatio_; }
    void setSelectedCropRatio(int32_t ratio) { selectedCropRatio_ = ratio; }

    void setOutlet(std::string_view name, platform::ui::Object* value) override;
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;

private:
    static engine::ApplicationState& state() { return engine::ApplicationState::shared(); }
    void handleWindowClose(const platform::ui::Notification& notification);
    void handleWindowClose_Main(bool isMainWindow);

    std::unique_ptr<MainWindowController> mainWindowController_;
    platform::ui::MenuItem* menuFile_ = nullptr;
    platform::ui::MenuItem* menuHelp_ = nullptr;
    std::optional<std::vector<std::shared_ptr<const engine::PhotoFile>>> arraySelectedImagesToProcess_;
    int32_t selectedCropRatio_ = 0;
    platform::ui::Observation windowCloseObservation_;
    std::shared_ptr<int> alive_ = std::make_shared<int>();  // for work queued on the main queue
};

}  // namespace app
