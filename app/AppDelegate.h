#pragma once
// The application delegate: opens the main window at launch, turns menu
// choices into notifications, ends the program when the main window closes,
// and answers for the application-wide state (kept in
// engine::ApplicationState, where the layers below reach it).

#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PageControl.h"

#include "engine/ApplicationState.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Object.h"
#include "platform/ui/Window.h"
#include "screen/ShellNotifications.h"

namespace platform::ui {
class Button;
class ImageView;
class MenuItem;
class TextField;
class TitleBarWindow;
class Window;
}

namespace controls {
class CustomButton;
}

namespace app {

using screen::kNotificationClosePhotoFromMenuTapped;
using screen::kNotificationOpenPhotoFromMenuTapped;
using screen::kNotificationSavePhotoFromMenuTapped;
inline constexpr const char* kNotificationDeleteKeyFromMenuTapped = "notificationDeleteKeyFromMenuTapped";
inline constexpr const char* kNotificationShowTips = "notificationShowTips";
inline constexpr const char* kNotificationMainWindowClose = "mainWindowClose";

class MainWindowController;

// A product the promotion window offers: "appName", "imageName", "Desc", "url".
using PromotionEntry = std::map<std::string, std::string>;

inline constexpr const char* kNotShowPromotionWindow = "notShowPromotionWindow";

class AppDelegate : public platform::ui::Object,
                    public platform::ui::ApplicationDelegate,
                    public platform::ui::WindowDelegate,
                    public PageControlDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    // The application object's delegate, when it is an AppDelegate.
    static AppDelegate* shared();

    void applicationDidFinishLaunching() override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    // The edited photograph comes first, and is the editing screen's to ask
    // about: a quit waits for a running export, and asks the save-changes
    // question about edits not saved, as closing does; the quit goes ahead
    // once the answer lets it. Then the object store, if it was ever built,
    // is saved, and a failed save asks whether to quit all the same.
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
    // Saves the object store, building it first if need be; a failed save is
    // presented.
    void saveAction(platform::ui::Object* sender);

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

    // ---- The object store. Nothing stores into it; it is built on first
    // use only (a save, or the undo steps of a window whose delegate this
    // is), so a run that never asks for it leaves no folder and no file.

    // "ST.Vistrane" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    std::string applicationDocumentsDirectory() const;
    // The model "Vistrane" of type "momd"; null when it cannot be read.
    std::shared_ptr<const platform::store::ManagedObjectModel> managedObjectModel();
    // Made once, with the store file in the folder above (which it makes);
    // null, with the failure presented, while it cannot be.
    std::shared_ptr<platform::store::PersistentStoreCoordinator> persistentStoreCoordinator();
    // Made once on the coordinator; null while there is none.
    std::shared_ptr<platform::store::ManagedObjectContext> managedObjectContext();
    // Whether the context has been built, without building it.
    bool hasManagedObjectContext() const { return managedObjectContext_ != nullptr; }
    // The context's undo steps.
    platform::ui::UndoManager* windowWillReturnUndoManager(platform::ui::Window& window) override;

    // Outlets that no operation uses; null while nothing connects them.
    platform::ui::Window* window() const { return window_; }
    platform::ui::Window* windowSubscription() const { return windowSubscription_; }
    platform::ui::MenuItem* btnSaveOnMenu() const { return btnSaveOnMenu_; }
    controls::CustomButton* btnFaceBookLike() const { return btnFaceBookLike_; }
    controls::CustomButton* btnFaceBookShare() const { return btnFaceBookShare_; }
    controls::CustomButton* btnTwitter() const { return btnTwitter_; }
    platform::ui::TitleBarWindow* windowMain() const { return windowMain_; }
    const std::string& baseTrackURL() const { return baseTrackURL_; }

    // The network-availability road, which nothing runs: from then on
    // "mainWindowClose" (which nothing posts) is observed. Launch does not
    // observe it.
    void observeNetworkAvailability();
    // The observer of "mainWindowClose": the notice goes the way of a
    // closing window, to the main thread.
    void mainWindowCloseNotification(const platform::ui::Notification& notification);

    // ---- The promotion window shown on quit

    // The products not installed, from the product list, and the page
    // control for them (made once, then given the new count).
    void promotionWindowSetup();
    // True when the desktop knows an application of that name: a
    // "<name>.desktop" entry (any case) in $XDG_DATA_HOME/applications or
    // in the applications folder of any of $XDG_DATA_DIRS.
    static bool isApplicationInstalledWithName(const std::string& name);
    void setupPageControl();
    // One rotation step: the next entry, after the last the first.
    void changeAppDetail();
    // A dot picked: that entry, and no more rotation.
    void pageControl(PageControl& control, long index) override;
    void btnOpenSuggestedAppTapped(platform::ui::Object* sender);
    void btnQuitApp(platform::ui::Object* sender);

    const std::vector<PromotionEntry>& arrOurApps() const { return arrOurApps_; }
    int32_t selectedRecommendedAppIndex() const { return selectedRecommendedAppIndex_; }
    PageControl* promotionPageControl() const { return pageControl_; }
    platform::ui::Window* windowPromotion() const { return windowPromotion_; }
    platform::ui::Button* btnCheckDontShow() const { return btnCheckDontShow_; }
    platform::ui::TextField* lblAppName() const { return lblAppName_; }
    bool isRotatingApps() const { return timerOfApps_ && timerOfApps_->isActive(); }

    void setOutlet(std::string_view name, platform::ui::Object* value) override;
    bool tryToPerform(std::string_view action, platform::ui::Object* sender) override;

private:
    static engine::ApplicationState& state() { return engine::ApplicationState::shared(); }
    void handleWindowClose(const platform::ui::Notification& notification);
    enum class ClosingWindow { Main, Promotion, Other };
    void handleWindowClose_Main(ClosingWindow closing, const std::string& className);
    void showAppAtIndex(size_t index);

    platform::ui::TerminateReply terminateWithObjectStore();
    // The report of a store that could not be built, with its reason.
    void presentStoreFailure(const std::string& reason, std::shared_ptr<const platform::Error> underlying);

    std::unique_ptr<MainWindowController> mainWindowController_;
    platform::ui::MenuItem* menuFile_ = nullptr;
    platform::ui::MenuItem* menuHelp_ = nullptr;
    std::optional<std::vector<std::shared_ptr<const engine::PhotoFile>>> arraySelectedImagesToProcess_;
    int32_t selectedCropRatio_ = 0;
    platform::ui::Observation windowCloseObservation_, mainWindowCloseObservation_;
    std::shared_ptr<const platform::store::ManagedObjectModel> managedObjectModel_;
    std::shared_ptr<platform::store::PersistentStoreCoordinator> persistentStoreCoordinator_;
    std::shared_ptr<platform::store::ManagedObjectContext> managedObjectContext_;
    platform::ui::Window* window_ = nullptr;
    platform::ui::Window* windowSubscription_ = nullptr;
    platform::ui::MenuItem* btnSaveOnMenu_ = nullptr;
    controls::CustomButton* btnFaceBookLike_ = nullptr;
    controls::CustomButton* btnFaceBookShare_ = nullptr;
    controls::CustomButton* btnTwitter_ = nullptr;
    platform::ui::TitleBarWindow* windowMain_ = nullptr;
    std::string baseTrackURL_;
    std::vector<PromotionEntry> arrOurApps_;
    int32_t selectedRecommendedAppIndex_ = 0;
    std::unique_ptr<QTimer> timerOfApps_;
    platform::ui::TopLevelObjects promotionObjects_;  // the promotion window's interface file
    QPointer<platform::ui::Window> windowPromotion_;
    platform::ui::TextField* lblAppName_ = nullptr;
    platform::ui::TextField* lblAppDesc_ = nullptr;
    platform::ui::ImageView* imgViewAppLogo_ = nullptr;
    platform::ui::Button* btnCheckDontShow_ = nullptr;
    PageControl* pageControl_ = nullptr;  // owned by the promotion window's content view
    std::shared_ptr<int> alive_ = std::make_shared<int>();  // for work queued on the main queue
};

}  // namespace app
