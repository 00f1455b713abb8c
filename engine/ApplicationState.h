#pragma once
// The application-wide state that the engine reads: the file being edited.
// The application delegate holds this state and is where the rest of the
// program sets it; the engine reaches it through ApplicationState::shared().
//
// The rest of the application-wide state lives here too, so the editing
// screen and the canvas tools reach it without depending on the delegate.
// Apart from the selected file, it is used on the main thread only.

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/CropObject.h"
#include "engine/PhotoFile.h"

namespace platform::ui {
class MenuItem;
}

namespace engine {

class ApplicationState {
public:
    static ApplicationState& shared();

    // The accepted file's record; none until the editing screen accepts a
    // file. Safe to read from background renders while the main thread sets it.
    std::shared_ptr<const PhotoFile> selectedImageFile() const;
    void setSelectedImageFile(std::shared_ptr<const PhotoFile> file);

    // Nothing sets it; it stays none.
    std::shared_ptr<const PhotoFile> selectedImageFileToProccessing() const { return selectedImageFileToProccessing_; }
    void setSelectedImageFileToProccessing(std::shared_ptr<const PhotoFile> file) {
        selectedImageFileToProccessing_ = std::move(file);
    }
    // The crop settings of the current image; none until the crop tool makes one.
    std::shared_ptr<CropObject> cropObject() const { return cropObject_; }
    void setCropObject(std::shared_ptr<CropObject> crop) { cropObject_ = std::move(crop); }

    // While the processing cover is up.
    bool isUiDisabled() const { return isUiDisabled_; }
    void setIsUiDisabled(bool disabled) { isUiDisabled_ = disabled; }
    // While the loading overlay is shown.
    bool isSubWindowOpened() const { return isSubWindowOpened_; }
    void setIsSubWindowOpened(bool opened) { isSubWindowOpened_ = opened; }
    // The application is active (from launch on, until it resigns).
    bool isAppActive() const { return isAppActive_; }
    void setIsAppActive(bool active) { isAppActive_ = active; }
    // Pixels per second of the last measured render; 0 when not measured yet.
    int64_t pixelsProcessRate() const { return pixelsProcessRate_; }
    void setPixelsProcessRate(int64_t rate) { pixelsProcessRate_ = rate; }

    // The main menu's Delete item (not owned), shown while a text box is edited.
    platform::ui::MenuItem* btnDeleteOnMenu() const { return btnDeleteOnMenu_; }
    void setBtnDeleteOnMenu(platform::ui::MenuItem* item) { btnDeleteOnMenu_ = item; }

private:
    ApplicationState() = default;
    mutable std::mutex mutex_;
    std::shared_ptr<const PhotoFile> selectedImageFile_;
    std::shared_ptr<const PhotoFile> selectedImageFileToProccessing_;
    std::shared_ptr<CropObject> cropObject_;
    bool isUiDisabled_ = false;
    bool isSubWindowOpened_ = false;
    bool isAppActive_ = true;
    int64_t pixelsProcessRate_ = 0;
    platform::ui::MenuItem* btnDeleteOnMenu_ = nullptr;
};

}  // namespace engine
