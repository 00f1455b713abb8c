// Opening an image: the open panel, drops and File > Open lead to one road
// that reads the file once (on the background queue when it is large),
// checks it, takes it in and builds the preview; the bottom bar sums the
// file up; the save-changes sheet stands between an image not exported
// since its last render and the next one.

#include <QFile>
#include <QFileInfo>

#include <initializer_list>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "engine/ApplicationState.h"
#include "engine/PhotoFile.h"
#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imageio/ImageSource.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Workspace.h"
#include "platform/TextCase.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

using platform::lowercase;

constexpr const char* kCantOpen = "Can't open image file";
constexpr const char* kDamagedWithSpace = " Selected file is either damaged or not supported by application.";
constexpr const char* kNotSupported = " File format not suppored";
constexpr const char* kDamaged = "Selected file is either damaged or not supported by application.";
constexpr const char* kCantProcess = "Can't Process";
constexpr const char* kMakersPage = "https://vistrane.example/";
constexpr const char* kOpeningText = "Opening image…";
constexpr const char* kSaveChangesQuestion = "Do you want to save the changes made to the Image ?";

// Files of more pixels than this are read on the background queue.
constexpr double kLargeImagePixels = 4e6;

engine::ApplicationState& appState() { return engine::ApplicationState::shared(); }
engine::Utils& utils() { return engine::Utils::sharedUtils(); }

std::string extensionOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).suffix().toStdString(); }

bool isImageFileType(const std::string& ext) {
    const auto& types = Workspace::imageFileTypes();
    return std::find(types.begin(), types.end(), ext) != types.end();
}

// A second reference to the image, so scaling it leaves the source's size alone.
ImageRef sharedPixels(const ImageRef& image) { return std::make_shared<Image>(image->bitmap(), image->size()); }

Size truncated(Size s) { return Size(double(int(s.width)), double(int(s.height))); }

bool isCorrupt(const ImageRef& image) {
    return !image || !image->isValid() || image->size().width == 0 || image->size().height == 0;
}

}  // namespace

// What one reading of the file gives.
struct MainScreenViewController::Opened {
    ImageRef image;  // upright, at the file's pixel size; none when unreadable
    engine::PhotoFile file;
};

void MainScreenViewController::btnAddPhotoTapped(Object* sender) {
    ColorPanel::sharedColorPanel().close();
    if (OpenPanel::shownPanel()) return;
    auto panel = std::make_unique<OpenPanel>();
    panel->setCanCreateDirectories(true);
    state_.isAddFromSubFolderSelected = false;
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"public.image"});
    OpenPanel* shown = panel.get();
    state_.openPanel = std::move(panel);
    QPointer<Button> button = dynamic_cast<Button*>(sender);
    std::weak_ptr<int> alive = alive_;
    shown->beginSheetModalForWindow(view() ? view()->window() : nullptr, [=, this](int result) {
        if (alive.expired()) return;
        if (button) button->setState(ControlStateValueOff);
        const std::vector<std::string> paths = shown->URLs();
        shown->close();
        if (result != OpenPanel::OKButton || paths.empty()) return;
        // From here the chosen file goes the road of a dropped one.
        photoDraggedWithPath(paths.back());
    });
}

void MainScreenViewController::photoDraggedWithPath(const std::string& path) {
    // A file in the desktop's own trash folders (compared as real paths) is
    // refused, whether chosen in the panel or dropped, before anything asks.
    if (Workspace::isInTrash(path)) {
        Alert alert;
        alert.messageText = kCantProcess;
        alert.addButtonWithTitle("OK");
        alert.runModal();
        return;
    }
    // A running save may put the edits in a file: the photo waits for its end
    // (the latest chosen meanwhile), and is asked about only then.
    if (exportRunning_) {
        openAfterExport_ = path;
        return;
    }
    bringPendingInputIn();
    if (asksBeforeOpeningAnother())
        askToSaveChangesBeforeOpening(path);
    else
        updateSelectedImageToBeFilteredWithPath(path);
}

// Another file replaces the open one only after the question, unless the
// open one was saved to a file since its last render, edited or not. A
// share renders the same picture but keeps it in no file.
bool MainScreenViewController::asksBeforeOpeningAnother() const {
    return appState().selectedImageFile() && !editsSaved();
}

void MainScreenViewController::askToSaveChangesBeforeOpening(const std::string& path) {
    state_.imgPathToImportAfterExportWorkingImg = path;
    state_.isExportingWithAddingNewImage = true;
    beginSaveChangesSheet();
}

void MainScreenViewController::beginSaveChangesSheet() {
    if (outlets_.lblSaveChangeHeader) outlets_.lblSaveChangeHeader->setStringValue(kSaveChangesQuestion);
    Window* window = view() ? view()->window() : nullptr;
    if (window && outlets_.windowSaveChanges) window->beginSheet(outlets_.windowSaveChanges);
}

// The button actions close the colour panel themselves.
void MainScreenViewController::btnOpenFileFromMenuTapped() {
    btnAddPhotoTapped(outlets_.btnAddPhoto);
}

void MainScreenViewController::btncloseFileFromMenuTapped() {
    state_.isCloseAppFromMenu = true;
    btnCloseWindowTapped(nullptr);
}

void MainScreenViewController::btnSaveFileFromMenuTapped() {
    ColorPanel::sharedColorPanel().close();
    btnExportDenoisedImageTapped(outlets_.btnExport);
}

void MainScreenViewController::updateSelectedImageToBeFilteredWithPath(const std::string& path) {
    auto read = [path] {
        auto opened = std::make_shared<Opened>();
        opened->image = utils().getImageWithFixedOrientionFromUrl(path);
        opened->file = engine::PhotoFile::initWithFileUrl(path);
        return opened;
    };
    const uint64_t generation = ++openGeneration_;
    const Size pixels = utils().getImageOriginalSizeAtFilePathUrl(path);
    // A PostScript program's cost does not follow its pixel count.
    const bool postScript = lowercase(extensionOf(path)) == "eps";
    if (pixels.width * pixels.height <= kLargeImagePixels && !postScript) {
        endOpeningCover();
        return openDecoded(path, read());
    }
    // The menu stays usable under the cover, so another open may start while
    // a file is still being read: the cover stays up (a second show would
    // take it down) until the latest open has come back.
    beginOpeningCover();
    std::weak_ptr<int> alive = alive_;
    dispatch::globalQueue().async([=, this] {
        std::shared_ptr<Opened> opened = read();
        dispatch::mainQueue().async([=, this] {
            // Only the latest open is taken in.
            if (alive.expired() || generation != openGeneration_) return;
            endOpeningCover();
            openDecoded(path, opened);
        });
    });
}

// Another overlay already up stays as it is, and is not ours to take down.
void MainScreenViewController::beginOpeningCover() {
    if (isOpeningCoverShown_ || appState().isSubWindowOpened()) return;
    showLoading(true, kOpeningText);
    isOpeningCoverShown_ = true;
}

void MainScreenViewController::endOpeningCover() {
    if (!isOpeningCoverShown_) return;
    isOpeningCoverShown_ = false;
    if (appState().isSubWindowOpened()) showLoading(false, "");
}

void MainScreenViewController::openDecoded(const std::string& path, std::shared_ptr<Opened> opened) {
    const std::string ext = lowercase(extensionOf(path));
    // The file was read once, for this check and for taking it in.
    if (isCorrupt(opened->image)) return showAlertWithTitle(kCantOpen, kDamagedWithSpace);
    if (!isImageFileType(ext)) return showAlertWithTitle(kCantOpen, kNotSupported);
    if (!isValidImage(path, *opened)) return;
    resetAllSlidersAndTextfields();
    // The new-image reset rebuilds the preview once the right column has its width.
    selectedImageChanged();
}

bool MainScreenViewController::checkForCorruptFileAtPath(const std::string& path) const {
    return isCorrupt(utils().getImageWithFixedOrientionFromUrl(path));
}

bool MainScreenViewController::isValidImage(const std::string& path, const Opened& opened) {
    if (opened.file.width < 1 || opened.file.height < 1) {
        showAlertWithTitle(kCantOpen, kDamaged);
        return false;
    }
    state_.imageUrl = path;
    state_.inputImage = opened.image;
    appState().setSelectedImageFile(std::make_shared<engine::PhotoFile>(opened.file));
    if (outlets_.leftBox) outlets_.leftBox->setHidden(true);
    appState().setCropObject(nullptr);
    state_.isCroppApplied = false;
    // Nothing of this photo is saved yet, and no earlier photo's original is read for it.
    savedState_.reset();
    savedEditsUnknown_ = false;
    // The last export was of the earlier photo, whatever its edits.
    exportedState_.reset();
    state_.lastExportedImage = nullptr;
    keptCrop_.reset();
    panelFromMode_ = ToolTypeNone;
    if (!keptSource_.empty()) QFile::remove(QString::fromStdString(keptSource_));
    keptSource_.clear();
    // The last image's crop does not carry over.
    state_.croppedRect = Rect();
    return true;
}

void MainScreenViewController::frameOverlaidViews(Size fit, Size container) {
    Rect frame((container.width - fit.width) / 2, (container.height - fit.height) / 2, fit.width, fit.height);
    MainScreenOutlets& o = outlets_;
    for (View* v : std::initializer_list<View*>{o.imgvwBeforeBokesh.data(), o.touchDrawView.data(), o.brushImageView.data(),
                    o.imgvwAfterBokesh.data(), o.paintView})
        if (v) v->setFrame(frame);
}

void MainScreenViewController::resizeImageToApsectFit(Object*) {
    MainScreenOutlets& o = outlets_;
    MainScreenState& s = state_;
    View* root = view();
    if (!root) return;
    const double V = root->frame().width();
    auto setMainWidth = [&](double w) {
        if (o.vwMainContainer) o.vwMainContainer->setFrameSize({w, o.vwMainContainer->frame().height()});
    };
    // Without a source there is nothing to build, whatever the file's name says.
    if (!s.inputImage) {
        setMainWidth(V);
        if (o.txtAddPhoto) o.txtAddPhoto->setHidden(false);
        if (o.vwPreviewContainer) o.vwPreviewContainer->setHidden(true);
        if (o.vwSettingOptions) o.vwSettingOptions->setHidden(true);
        return;
    }
    setMainWidth(V - (o.vwRightContainer ? o.vwRightContainer->frame().width() : 0));
    if (o.txtAddPhoto) o.txtAddPhoto->setHidden(true);
    if (o.vwPreviewContainer) o.vwPreviewContainer->setHidden(false);
    if (o.vwSettingOptions) o.vwSettingOptions->setHidden(false);
    if (!o.vwPreviewContainer || !o.imgvwAfterBokesh) return;

    const Size box = truncated(o.vwPreviewContainer->frame().size);
    if (o.imgvwBeforeBokesh) o.imgvwBeforeBokesh->setFrame(Rect(PointZero, box));
    Size fit = utils().getAspectFitModeSizeWithsize(s.inputImage->size(), box);
    frameOverlaidViews(fit, box);
    ImageRef img = utils().scaleImage(sharedPixels(s.inputImage), truncated(fit));

    auto cropObject = appState().cropObject();
    if (s.isCroppApplied) {
        // The source is the file as the loader gives it, so it need not be read again.
        const ImageRef& src = s.inputImage;
        Rect rect = utils().convertedRectToFrameBase(s.croppedRect, src->size());
        if (cropObject) {
            cropObject->cropRect = rect;
            cropObject->cropContanerSize = src->size();
        }
        if (ImageRef c = utils().cropImage_toRect(src, rect); c && c->isValid()) {
            fit = utils().getAspectFitModeSizeWithsize(c->size(), box);
            frameOverlaidViews(fit, box);
            img = utils().scaleImage(c == src ? sharedPixels(c) : c, fit);
        } else {
            s.isCroppApplied = false;  // a crop that cannot be made leaves the picture whole
        }
    } else if (cropObject) {
        keepCropFrameOnPhoto(*cropObject, o.imgvwAfterBokesh->frame().size);
    }

    const engine::RotateObject& r = s.rotateObject;
    if ((r.angle > 0 || r.variationAngle != 0 || r.isFlipH || r.isFlipV) && s.toolType != ToolTypeCrop && img) {
        s.lastExportedImage = nullptr;
        ImageRef g = utils().applyRotateAndFlipFilterOnimage(img, r);
        fit = utils().getAspectFitModeSizeWithsize(g->size(), box);
        frameOverlaidViews(fit, box);
        img = utils().scaleImage(g, fit);
    }

    s.resizedInputImage = img;
    for (ImageView* v : {o.imgvwBeforeBokesh.data(), o.imgvwAfterBokesh.data()})
        if (v) v->setImage(img);
    centreMotionBlurOnPreview();
    const Rect previewFrame = o.imgvwAfterBokesh->frame();
    frameTextWatermarks(previewFrame);
    if (s.grabCutController) s.grabCutController->setImage(img);
    if (o.imgBG) o.imgBG->setFrame(previewFrame);
}

void MainScreenViewController::setupBottomSummary() {
    MainScreenOutlets& o = outlets_;
    const QFileInfo info(QString::fromStdString(state_.imageUrl));
    const double bytes = double(info.size());
    char text[64];
    if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%.0f KB", bytes / 1000);
    else
        std::snprintf(text, sizeof text, "%.2f MB", bytes / 1000000);
    if (o.txtPhotoSize) o.txtPhotoSize->setStringValue(text);
    if (TextField* name = o.txtFilePath) {
        name->setStringValue(info.fileName().toStdString());
        name->setToolTip(info.fileName().toStdString());
    }
    long width = 0, height = 0;
    if (auto source = imageio::ImageSource::createWithFile(state_.imageUrl)) {
        for (const QSize size : source->pixelSizes()) {
            width = std::max(width, long(size.width()));
            height = std::max(height, long(size.height()));
        }
    }
    std::snprintf(text, sizeof text, "%ld X %ld", width, height);
    if (o.txtPhotoDimensions) o.txtPhotoDimensions->setStringValue(text);
}

void MainScreenViewController::showAlertWithTitle(const std::string& title, const std::string& message) {
    Alert alert;
    alert.alertStyle = AlertStyle::Warning;
    alert.addButtonWithTitle("OK");
    alert.messageText = title;
    alert.informativeText = message;
    std::weak_ptr<int> alive = alive_;
    alert.beginSheetModalForWindow(view() ? view()->window() : nullptr, [this, alive](int returnCode) {
        if (!alive.expired()) alertDidEnd(returnCode);
    });
}

void MainScreenViewController::alertDidEnd(int returnCode) {
    if (returnCode == AlertFirstButtonReturn) Application::sharedApplication().stopModal();
}

void MainScreenViewController::btnOkOnAlertWindowTapped(Object*) { Application::sharedApplication().stopModal(); }

namespace {

// Closes the save-changes sheet; unless it is kept for the save, no file
// waits behind it any more.
void endSaveChangesSheet(MainScreenViewController& screen, bool keepWaitingFile = false) {
    if (!keepWaitingFile) screen.state().isExportingWithAddingNewImage = false;
    Application::sharedApplication().stopModal();
    const MainScreenOutlets& o = screen.outlets();
    if (Window* sheet = o.windowSaveChanges) {
        sheet->orderOut();
        if (Window* window = screen.view() ? screen.view()->window() : nullptr) window->endSheet(sheet);
    }
    if (o.btnCloseWindow) o.btnCloseWindow->setState(ControlStateValueOff);
}

}  // namespace

void MainScreenViewController::btnDontSaveChangesTapped(Object*) {
    if (!state_.isExportingWithAddingNewImage) {
        // The edits are let go: quitting asks no more.
        quitConfirmed_ = true;
        quitAfterSave_ = nullptr;
        if (Window* window = view() ? view()->window() : nullptr) window->close();
        return;
    }
    endSaveChangesSheet(*this);
    updateSelectedImageToBeFilteredWithPath(state_.imgPathToImportAfterExportWorkingImg);
}

// The waiting file opens, or the quit goes ahead, once the save the panel
// starts has finished; a cancelled panel or a failed save lets them go. On
// the closing road the window stays open with the saved photo.
void MainScreenViewController::btnSaveChangesTapped(Object*) {
    endSaveChangesSheet(*this, true);
    // A render or an Auto Focus under way is waited for, as a running save
    // is: the panel shows once it has answered.
    if (workUnderWay()) {
        savePanelAfterWork_ = true;
        return;
    }
    btnExportDenoisedImageTapped(nullptr);
}

bool MainScreenViewController::workUnderWay() const {
    return state_.isRunningAlgorithm || exportRunning_ || maskRequests_.isBusy() || renderRequests_.isBusy() ||
           autoFocusRequests_.isBusy();
}

void MainScreenViewController::workAnswered() {
    if (!savePanelAfterWork_ || workUnderWay()) return;
    savePanelAfterWork_ = false;
    btnExportDenoisedImageTapped(nullptr);
}

void MainScreenViewController::btnCancelChangesTapped(Object*) {
    dropPendingAfterSave();
    endSaveChangesSheet(*this);
}

void MainScreenViewController::btnHelpTapped(Object*) { Workspace::openURL(kMakersPage); }

}  // namespace screen
