// Saving, export and share: the save panel with its format popup, the
// full-size render from the source file, the writer with the source's
// metadata, the saved file opened in its default application, and sharing
// through the desktop's services.
//
// The export works from a snapshot of every edit, captured on the main
// thread when it is queued; one export runs at a time, and while it runs
// the save and share controls are off. A save is finished only when the
// file is in place: only then does a waiting file open, the window close or
// the program quit.

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

#include "engine/ApplicationState.h"
#include "engine/FocusComposition.h"
#include "engine/NSImageFixOrientation.h"
#include "engine/PhotoFile.h"
#include "engine/Utils.h"
#include "platform/TemporaryDirectory.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/PropertyDictionary.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/Menu.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SharingServicePicker.h"
#include "platform/ui/Workspace.h"
#include "platform/TextCase.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

using platform::lowercase;

constexpr const char* kCantSave = "Can't save image file";
constexpr const char* kCantShare = "Can't share image file";
constexpr const char* kNotAtSource = "\n This photo is not available at source location";
constexpr const char* kSourceLocked = "\n Access denied to source file";
constexpr const char* kDestinationDenied = "\n Access denied to destination folder";
constexpr const char* kDestinationMissing = "\n Destination folder doen't exist";
constexpr const char* kNotWritten = "\n The image file could not be written";
constexpr const char* kNotRendered = "\n The image could not be rendered";
constexpr const char* kSavedWithoutMetadata = "Image saved without its metadata";
constexpr const char* kMetadataLeftOut = "\n The source file's metadata could not be written in this format";
constexpr const char* kShareFailed = "\n The image could not be handed to the service";
constexpr const char* kProcessing = "Processing...";
constexpr const char* kSaveImageTitle = "Save Image";
constexpr double kLargeSide = 10000;
constexpr double kOpenOutputDelay = 0.5;

engine::ApplicationState& appState() { return engine::ApplicationState::shared(); }
engine::Utils& utils() { return engine::Utils::sharedUtils(); }

struct FormatEntry {
    const char* name;
    const char* title;
};
constexpr FormatEntry kFormats[] = {{"jpeg", "JPEG (*.jpg)"}, {"tiff", "Tiff (*.tiff)"}, {"bmp", "BMP (*.bmp)"},
                                    {"gif", "GIF (*.gif)"},   {"png", "PNG (*.png)"}};

bool isUpperOrLower(const std::string& s) {
    const bool lower = std::none_of(s.begin(), s.end(), [](unsigned char c) { return std::isupper(c); });
    const bool upper = std::none_of(s.begin(), s.end(), [](unsigned char c) { return std::islower(c); });
    return lower || upper;
}

// The image destination type of a format name, in lower or upper case;
// empty for a name outside the list.
std::string typeForFormat(const std::string& name) {
    if (!isUpperOrLower(name)) return {};
    const std::string n = lowercase(name);
    if (n == "jpeg" || n == "jpg") return "public.jpeg";
    if (n == "tiff" || n == "tif") return "public.tiff";
    if (n == "bmp") return "com.microsoft.bmp";
    if (n == "gif") return "com.compuserve.gif";
    if (n == "png") return "public.png";
    return {};
}

std::string folderOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString(); }

std::string stemOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString(); }

// The File menu's Save items follow the save button.
void setSaveMenuItemsEnabled(bool enabled) {
    Menu* bar = Application::sharedApplication().mainMenu();
    if (!bar) return;
    for (const auto& top : bar->items())
        if (Menu* menu = top->submenu())
            for (const auto& item : menu->items())
                if (item->action() == "saveTapped:" || item->action() == "saveAsTapped:") item->setEnabled(enabled);
}

}  // namespace

// ---- Checks

bool MainScreenViewController::checkForFileAvailabilityAtFilePath(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

bool MainScreenViewController::checkForLockedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    return immutable;
}

bool MainScreenViewController::checkForReadOnlyFilePath(const std::string& path) {
    return ::access(path.c_str(), W_OK) != 0;
}

bool MainScreenViewController::checkForReadOnlyParentFolder(const std::map<std::string, std::string>& folder) {
    const auto it = folder.find("FolderPath");
    return checkForReadOnlyParentFolderPath(it == folder.end() ? std::string() : it->second);
}

bool MainScreenViewController::checkForReadOnlyParentFolderPath(const std::string& path) {
    return checkForReadOnlyFilePath(path);
}

void MainScreenViewController::seletedPhotoToBeFilteredIsChanged() {
    auto file = appState().selectedImageFileToProccessing();
    if (!file || !outlets_.vwPreviewContainer) return;
    ImageRef image = utils().getImageWithFixedOrientionFromUrl(file->filePath);
    if (image && !image->size().isEmpty()) outlets_.vwPreviewContainer->setHidden(false);
}

bool MainScreenViewController::isWritableFolder(const std::string& path) {
    std::string p = path;
    if (p.empty() || p.back() != '/') p += '/';
    return ::access(lowercase(p).c_str(), W_OK) == 0;
}

// ---- Formats

MainScreenViewController::ExportFormats MainScreenViewController::formatsForSourceExtension(const std::string& ext) {
    ExportFormats f;
    for (const FormatEntry& e : kFormats) {
        f.names.push_back(e.name);
        f.titles.push_back(e.title);
    }
    // Only the source's own spelling in one case moves it to the front.
    const std::string n = lowercase(ext);
    if (!isUpperOrLower(ext)) return f;
    const std::string front = n == "jpg" ? "jpeg" : n;
    const auto it = std::find(f.names.begin(), f.names.end(), front);
    if (it == f.names.end()) return f;
    const size_t i = size_t(it - f.names.begin());
    std::rotate(f.names.begin(), f.names.begin() + long(i), f.names.begin() + long(i) + 1);
    std::rotate(f.titles.begin(), f.titles.begin() + long(i), f.titles.begin() + long(i) + 1);
    if (n == "jpg") f.names.front() = "jpg";
    return f;
}

std::string MainScreenViewController::formatForExtension(const std::string& ext,
                                                         const std::vector<std::string>& names) {
    const std::string n = lowercase(ext);
    // Names of one destination type are one format ("jpg" and "jpeg").
    const std::string type = typeForFormat(n);
    const bool listed = !type.empty() && std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return typeForFormat(lowercase(name)) == type;
    });
    return listed ? n : std::string("jpeg");
}

// ---- The save panel

void MainScreenViewController::btnExportDenoisedImageTapped(Object* sender) {
    ColorPanel::sharedColorPanel().close();
    auto* button = dynamic_cast<Button*>(sender);
    auto senderOff = [button] {
        if (button) button->setState(ControlStateValueOff);
    };
    auto file = appState().selectedImageFile();
    // A second request while the panel is up leaves that panel's save alone.
    if (SavePanel::shownPanel()) return senderOff();
    if (state_.isRunningAlgorithm || exportRunning_ || !file) {
        senderOff();
        dropPendingAfterSave();
        return;
    }
    const ExportFormats formats = formatsForSourceExtension(file->fileExtension);
    state_.arrformatsSupportedByIM = formats.names;

    auto panel = std::make_shared<SavePanel>();
    panel->setTitle(kSaveImageTitle);
    panel->setAllowedFileTypes(formats.names);
    panel->setCanCreateDirectories(true);
    panel->setNameFieldStringValue(stemOf(file->filePath));
    panel->setDirectory(folderOf(file->filePath));
    MainScreenOutlets& o = outlets_;
    if (PopUpButton* popup = o.btnPopupFileFormat) {
        popup->removeAllItems();
        popup->addItemsWithTitles(formats.titles);
        popup->selectItemAtIndex(0);
    }
    if (o.viewExportQuality) o.viewExportQuality->setHidden(formats.titles.front() != "JPEG (*.jpg)");
    panel->setAccessoryView(o.viewExportOptions);
    SavePanel* shown = panel.get();
    state_.savePanel = std::move(panel);
    QPointer<Button> guarded = button;
    std::weak_ptr<int> alive = alive_;
    shown->beginSheetModalForWindow(view() ? view()->window() : nullptr, [=, this](int result) {
        if (alive.expired()) return;
        if (guarded) guarded->setState(ControlStateValueOff);
        const std::string path = shown->URL();
        shown->close();
        if (result != SavePanel::OKButton || path.empty()) {
            // Nothing changes: the file waiting behind the question stays closed.
            dropPendingAfterSave();
            return;
        }
        state_.fileTypeToExportImage = QFileInfo(QString::fromStdString(path)).suffix().toStdString();
        state_.pathToExportImage = path;
        const auto source = appState().selectedImageFile();
        const std::string sourcePath = source ? source->filePath : std::string();
        if (!checkForFileAvailabilityAtFilePath(sourcePath) || checkForLockedFile(sourcePath)) {
            dropPendingAfterSave();
            showAlertWithTitle(kCantSave, checkForFileAvailabilityAtFilePath(sourcePath) ? kSourceLocked : kNotAtSource);
            return;
        }
        state_.isExportingPhoto = true;
        bringPendingInputIn();
        saveOutPutImage(path);
        state_.isExportingPhoto = false;
    });
}

void MainScreenViewController::selectFormat(Object*) {
    PopUpButton* popup = outlets_.btnPopupFileFormat;
    if (!popup) return;
    const int index = popup->indexOfSelectedItem();
    const auto& names = state_.arrformatsSupportedByIM;
    if (index < 0 || size_t(index) >= names.size()) return;
    const std::string& name = names[size_t(index)];
    if (outlets_.viewExportQuality) outlets_.viewExportQuality->setHidden(name != "jpg" && name != "jpeg");
    // The chosen format names a file typed without a known extension; one
    // typed with another format's extension is still written in that format.
    std::vector<std::string> types = {name};
    for (const std::string& other : names)
        if (other != name) types.push_back(other);
    if (state_.savePanel) state_.savePanel->setAllowedFileTypes(types);
}

// ---- The export

MainScreenViewController::ExportInputs MainScreenViewController::captureExportInputs(const std::string& path) const {
    const MainScreenState& s = state_;
    ExportInputs in;
    in.openedPath = s.imageUrl;
    in.sourcePath = exportSourcePath();
    if (s.inputImage) in.sourceSize = s.inputImage->size();
    in.destinationPath = path;
    in.isShare = s.isSocialShareTapped;
    // The file's extension names the format; a popup choice has given the
    // file its extension already.
    std::string ext = s.fileTypeToExportImage;
    if (ext.empty())
        if (auto file = appState().selectedImageFile()) ext = lowercase(file->fileExtension);
    in.format = formatForExtension(ext, s.arrformatsSupportedByIM);
    in.quality = outlets_.sliderExportQuality ? std::clamp(outlets_.sliderExportQuality->doubleValue(), 0.0, 1.0) : 0.7;
    if (auto file = appState().selectedImageFile()) in.metadata = file->metaInfoDict;
    // The crop tool shows the whole photo over an applied crop it keeps.
    const std::optional<Rect> crop = appliedCrop();
    in.isCroppApplied = crop.has_value();
    in.croppedRect = crop.value_or(s.croppedRect);
    in.rotate = s.rotateObject;
    // Own copies (the pixels stay shared): scaling an image in place on the
    // main thread changes its size, which the export reads meanwhile.
    auto own = [](const ImageRef& image) { return image ? std::make_shared<Image>(*image) : nullptr; };
    // A panel shows the plain preview over the mode it was opened from; the
    // file has that mode's picture with the panel's crop, turns and text.
    const PanelKeep* panel = lookingPanelShown() && panelKeep_ ? &*panelKeep_ : nullptr;
    if (panel) {
        in.mask = own(panel->mask);
        in.snapshot = panel->snapshot;
        in.overlay = own(panel->overlay);
        in.blend = panel->blend;
    } else {
        in.mask = own(shapeMaskDrawnNow().value_or(s.maskImage));
        in.snapshot = createPresetObjectFromSettingWithTitle("");
        if (s.toolType == ToolTypeOverlay) in.overlay = own(s.overlayImage);
        if (s.toolType == ToolTypeBlend) in.blend = currentBlendSettings();
    }
    // Values, not the shared records: the text tool may edit them meanwhile.
    in.watermarks = watermarkValues();
    if (!maskRequests_.isBusy() && !autoFocusRequests_.isBusy() && (!panel || panel->complete)) {
        in.editState = currentEditState();
        if (in.editState->current.mode == ToolTypeOverlay) {
            // The overlay's picture is drawn in the background: the file has the
            // shape that picture was drawn from, which the tool may have moved on from.
            in.editState->current.overlay = s.overlayObj;
        }
        in.shownState = in.editState;
        if (panel) in.editState->current = panel->parts;
    }
    return in;
}

std::vector<engine::AddWatermarkObject> MainScreenViewController::watermarkValues() const {
    std::vector<engine::AddWatermarkObject> values;
    for (const auto& record : state_.arrWatermarkObjects)
        if (record) values.push_back(*record);
    return values;
}

void MainScreenViewController::saveOutPutImage(const std::optional<std::string>& path) {
    MainScreenState& s = state_;
    const Size pixels = utils().getImageOriginalSizeAtFilePathUrl(exportSourcePath());
    ExportInputs in = captureExportInputs(path.value_or(std::string()));
    exportRunning_ = true;
    setSaveControlsEnabled(false);
    exportUsesLoading_ = pixels.width > kLargeSide || pixels.height > kLargeSide;
    if (exportUsesLoading_)
        showLoading(true, kProcessing);
    else
        setupAndShowProgressBarViewForCurrentImage();
    // The loading overlay's sources run as long: save and share stay refused.
    s.isRunningAlgorithm = true;
    // showLoading's cover gives the buttons back; they stay off until the end.
    setSaveControlsEnabled(false);
    std::weak_ptr<int> alive = alive_;
    std::shared_ptr<std::function<void()>> hook = exportHook_;
    const bool timed = !exportUsesLoading_;
    const uint64_t display = exportProgressDisplay_;
    const double photoPixels = pixels.width * pixels.height;
    dispatch::globalQueue().async([=, this] {
        // The bar's rate, timed here before the export so the two do not share the cores.
        if (timed) {
            const int64_t rate = timePixelRate(in.snapshot, true, photoPixels);
            dispatch::mainQueue().async([=, this] {
                if (!alive.expired()) pixelRateMeasured(display, rate, true);
            });
        }
        if (hook && *hook) (*hook)();
        auto result = std::make_shared<ExportResult>(runExport(in));
        dispatch::mainQueue().async([=, this] {
            if (!alive.expired()) exportFinished(in, *result);
        });
    });
}

MainScreenViewController::ExportResult MainScreenViewController::runExport(const ExportInputs& in) {
    ExportResult r;
    ImageRef x = utils().getImageWithFixedOrientionFromUrl(in.sourcePath);
    // The file is not the one that was opened: its edits would not fit it.
    if (!x || x->size().isEmpty() || (!in.sourceSize.isEmpty() && x->size() != in.sourceSize)) {
        r.status = ExportStatus::SourceUnavailable;
        return r;
    }
    if (in.isCroppApplied) {
        Rect rect = utils().convertedRectToFrameBase(in.croppedRect, x->size());
        // A frame of a point on a preview of a far larger photo can be under
        // a pixel of it: the file keeps one, inside the photo. A crop of no
        // width is no picture at all and stays one that cannot be made.
        auto atLeastAPixel = [](double& origin, double& extent, double whole) {
            if (extent <= 0 || extent >= 1 || whole < 1) return;
            extent = 1;
            origin = std::clamp(origin, 0.0, whole - 1);
        };
        atLeastAPixel(rect.origin.x, rect.size.width, x->size().width);
        atLeastAPixel(rect.origin.y, rect.size.height, x->size().height);
        ImageRef c = utils().cropImage_toRect(x, rect);
        // The preview showed the crop: a file without it (the picture handed
        // back whole, or an empty crop with no pixels) is not the one asked for.
        if (!c || c == x || !c->isValid()) {
            r.status = ExportStatus::RenderFailed;
            return r;
        }
        x = c;
    }
    const engine::RotateObject& t = in.rotate;
    if (t.angle > 0 || t.variationAngle != 0 || t.isFlipH || t.isFlipV)
        x = utils().applyRotateAndFlipFilterOnimageWithoutChangingSize(x, t);
    // The preview of the blend mode shows the blend alone, so the file does too.
    ImageRef out = !x          ? nullptr
                   : in.blend ? tools::TopBottomBlendView::renderBlend(x, in.mask, *in.blend)
                              : engine::composeFullSizeImage(x, in.mask, in.snapshot, in.overlay);
    for (const engine::AddWatermarkObject& w : in.watermarks) {
        if (!out) break;
        out = utils().addWaterMarkToImage(out, "", w);
    }
    if (!out) {
        r.status = ExportStatus::RenderFailed;
        return r;
    }
    r.image = out;
    if (in.isShare) {
        r.status = ExportStatus::Rendered;
        return r;
    }
    // Saved over the opened file, the original would be gone for the next
    // export of the same edits: its bytes are kept first.
    if (in.sourcePath == in.openedPath && isSameFile(in.destinationPath, in.openedPath)) {
        r.keptSource = keepCopyOfSource(in.openedPath);
        if (r.keptSource.empty()) {
            r.status = ExportStatus::NotWritten;
            return r;
        }
    }
    r.status = saveFilteredImageInDirectoryPath(in, out);
    return r;
}

bool MainScreenViewController::isSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string MainScreenViewController::keepCopyOfSource(const std::string& path) {
    static std::atomic<int> counter{0};
    const QFileInfo info(QString::fromStdString(path));
    const std::string copy = platform::temporaryFilePath("source-" + std::to_string(++counter) + "." +
                                                         info.suffix().toStdString());
    if (copy.empty()) return {};
    QFile::remove(QString::fromStdString(copy));
    return QFile::copy(QString::fromStdString(path), QString::fromStdString(copy)) ? copy : std::string();
}

std::string MainScreenViewController::exportSourcePath() const {
    return keptSource_.empty() ? state_.imageUrl : keptSource_;
}

MainScreenViewController::ExportStatus MainScreenViewController::saveFilteredImageInDirectoryPath(
    const ExportInputs& in, const ImageRef& filteredImage) {
    const std::string type = typeForFormat(in.format);
    BitmapImageRef cg = utils().getCgiImageRef(filteredImage);
    if (type.empty() || !cg) return ExportStatus::NotWritten;
    std::optional<imageio::PropertyDictionary> metadata;
    if (in.metadata) {
        metadata = *in.metadata;
        const int orientation = int(metadata->number("Orientation").value_or(1));
        if (imageio::ImageDestination::recordsOrientation(type)) {
            // The file keeps the source's orientation tag, so its pixels go back to the stored orientation.
            cg = engine::NSImageFixOrientation::RotateWithEXIF(filteredImage, cg, orientation);
        } else {
            // A format without a tag gets the upright picture as it is.
            metadata->set("Orientation", 1);
            if (metadata->dictionary("{TIFF}")) metadata->dictionaryForWriting("{TIFF}").set("Orientation", 1);
        }
    }
    return saveImageInSelectedFormat(in.format, in.destinationPath, std::move(cg),
                                     metadata ? &*metadata : nullptr, in.quality);
}

MainScreenViewController::ExportStatus MainScreenViewController::saveImageInSelectedFormat(
    const std::string& format, const std::string& filePath, BitmapImageRef imageRef,
    const imageio::PropertyDictionary* metadata, double quality) {
    const std::string type = typeForFormat(format);
    if (type.empty() || !imageRef) return ExportStatus::NotWritten;
    imageio::PropertyDictionary properties = metadata ? *metadata : imageio::PropertyDictionary();
    if (type == "public.jpeg") properties.set(imageio::kLossyCompressionQuality, quality);
    if (type == "public.tiff") properties.dictionaryForWriting("{TIFF}").set("Compression", 5);
    if (type == "com.microsoft.bmp" || type == "com.compuserve.gif")
        properties.set(imageio::kLossyCompressionQuality, 1.0);
    auto destination = imageio::ImageDestination::createWithFile(filePath, type);
    if (!destination) return ExportStatus::DestinationUnavailable;
    destination->addImage(std::move(imageRef), &properties);
    switch (destination->finalize()) {
        case imageio::ImageDestination::Result::Written: return ExportStatus::Written;
        case imageio::ImageDestination::Result::WrittenWithoutMetadata: return ExportStatus::WrittenWithoutMetadata;
        case imageio::ImageDestination::Result::Failed: break;
    }
    return ExportStatus::NotWritten;
}

void MainScreenViewController::exportFinished(const ExportInputs& in, const ExportResult& result) {
    MainScreenState& s = state_;
    exportRunning_ = false;
    // The photo chosen meanwhile goes its way once this export has had its
    // say, unless the window has closed on it.
    const auto openWaiting = qScopeGuard([this, waiting = std::exchange(openAfterExport_, std::string())] {
        Window* window = view() ? view()->window() : nullptr;
        if (!waiting.empty() && window && window->isVisible()) photoDraggedWithPath(waiting);
    });
    // A preview render still running keeps the flag and the bar.
    const bool idle = !renderRequests_.isBusy() && !autoFocusRequests_.isBusy();
    if (idle) {
        s.isRunningAlgorithm = false;
        showProgressBarCompleted();
        if (outlets_.progressBar) outlets_.progressBar->setDoubleValue(0);
    }
    if (exportUsesLoading_) showLoading(false, kProcessing);
    exportUsesLoading_ = false;
    setSaveControlsEnabled(appState().selectedImageFile() != nullptr);
    // The original's bytes, kept before the file was saved over it, are
    // what the next export of this photo reads.
    if (!result.keptSource.empty() && s.imageUrl == in.openedPath) {
        if (!keptSource_.empty()) QFile::remove(QString::fromStdString(keptSource_));
        keptSource_ = result.keptSource;
    }

    const bool written =
        result.status == ExportStatus::Written || result.status == ExportStatus::WrittenWithoutMetadata;
    const bool rendered = written || result.status == ExportStatus::Rendered;
    // The file holds the edits of the snapshot; a change made since is not
    // in it, which the state's comparison sees. The render stands for the
    // edits on screen only if none came after its snapshot.
    if (rendered && in.shownState && *in.shownState == currentEditState()) {
        s.lastExportedImage = result.image;
        exportedState_ = in.shownState;
    }
    if (written) {
        savedEditsUnknown_ = !in.editState;
        if (in.editState) savedState_ = in.editState;
    }

    if (in.isShare) {
        s.isSocialShareTapped = false;
        if (!rendered) {
            // What waited on the share may not go ahead on a share that failed.
            dropPendingAfterSave();
            return showAlertWithTitle(kCantShare, result.status == ExportStatus::SourceUnavailable ? kNotAtSource
                                                                                                : kNotRendered);
        }
        // A share is no save: the way out asks about the edits again.
        if (quitAfterSave_) {
            auto proceed = std::move(quitAfterSave_);
            quitAfterSave_ = nullptr;
            closeAfterExport_ = false;
            if (applicationShouldQuit(proceed)) proceed();
            return;
        }
        if (closeAfterExport_) return closeAfterExportIfAsked();
        return showSharingServicePickerWithImage(result.image);
    }
    switch (result.status) {
        case ExportStatus::SourceUnavailable: showAlertWithTitle(kCantSave, kNotAtSource); break;
        case ExportStatus::RenderFailed: showAlertWithTitle(kCantSave, kNotRendered); break;
        case ExportStatus::DestinationUnavailable: showDestinationError(in.destinationPath); break;
        case ExportStatus::NotWritten: showAlertWithTitle(kCantSave, kNotWritten); break;
        case ExportStatus::WrittenWithoutMetadata: showAlertWithTitle(kSavedWithoutMetadata, kMetadataLeftOut); break;
        case ExportStatus::Written:
        case ExportStatus::Rendered: break;
    }
    if (!written) {
        // Nothing of what waited on the save may go ahead: the edits are not in a file.
        dropPendingAfterSave();
        return;
    }
    const std::string saved = in.destinationPath;
    std::weak_ptr<int> alive = alive_;
    dispatch::performAfterDelay(kOpenOutputDelay, [this, alive, saved] {
        if (!alive.expired()) openOutputFolder(saved);
    });
    // What waited on the save goes ahead only if the file holds everything:
    // a change made while it ran brings the question back.
    if (s.isExportingWithAddingNewImage) {
        s.isExportingWithAddingNewImage = false;
        photoDraggedWithPath(s.imgPathToImportAfterExportWorkingImg);
    }
    if (quitAfterSave_) {
        auto proceed = std::move(quitAfterSave_);
        quitAfterSave_ = nullptr;
        closeAfterExport_ = false;
        if (applicationShouldQuit(proceed)) proceed();
        return;
    }
    closeAfterExportIfAsked();
    if (idle) workAnswered();
}

void MainScreenViewController::closeAfterExportIfAsked() {
    if (!closeAfterExport_) return;
    closeAfterExport_ = false;
    btnCloseWindowTapped(nullptr);
}

void MainScreenViewController::dropPendingAfterSave() {
    state_.isExportingWithAddingNewImage = false;
    quitAfterSave_ = nullptr;
    closeAfterExport_ = false;
}

void MainScreenViewController::setSaveControlsEnabled(bool enabled) {
    for (Button* b : {outlets_.btnExport, outlets_.btnShareService})
        if (b) b->setEnabled(enabled);
    setSaveMenuItemsEnabled(enabled);
}

void MainScreenViewController::showDestinationError(const std::string& path) {
    const bool folderExists = QFileInfo(QString::fromStdString(folderOf(path))).isDir();
    showAlertWithTitle(kCantSave, folderExists ? kDestinationDenied : kDestinationMissing);
}

void MainScreenViewController::openOutputFolder(const std::string& path) {
    if (!checkForFileAvailabilityAtFilePath(path)) return;
    if (outputOpener_)
        outputOpener_(path);
    else
        Workspace::openFile(path);
}

void MainScreenViewController::setOutputOpener(std::function<void(const std::string&)> opener) {
    outputOpener_ = std::move(opener);
}

void MainScreenViewController::setExportHook(std::function<void()> hook) {
    exportHook_ = hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
}

// ---- Share

void MainScreenViewController::btnSocialShareImageTapped(Object*) {
    ColorPanel::sharedColorPanel().close();
    if (state_.isRunningAlgorithm || exportRunning_ || !appState().selectedImageFile()) return;
    const std::string& source = state_.imageUrl;
    if (!checkForFileAvailabilityAtFilePath(source)) return showAlertWithTitle(kCantShare, kNotAtSource);
    if (checkForLockedFile(source)) return showAlertWithTitle(kCantShare, kSourceLocked);
    bringPendingInputIn();
    // The last render is handed over only while it still shows the edits on screen.
    if (state_.lastExportedImage && exportedState_ && *exportedState_ == currentEditState())
        return showSharingServicePickerWithImage(state_.lastExportedImage);
    state_.isExportingPhoto = true;
    state_.isSocialShareTapped = true;
    saveOutPutImage(std::nullopt);
    state_.isExportingPhoto = false;
}

void MainScreenViewController::showSharingServicePickerWithImage(const ImageRef& image) {
    if (!image) return;
    const std::string stem = stemOf(state_.imageUrl);
    sharingPicker_ = std::make_shared<SharingServicePicker>(image->bitmap(), stem);
    sharingPicker_->setDelegate(this);
    sharingPicker_->showRelativeToView(outlets_.btnExport);
}

SharingServiceDelegate* MainScreenViewController::sharingServicePicker_delegateForSharingService(
    SharingServicePicker&, SharingServicePicker::Service) {
    return this;
}

void MainScreenViewController::sharingServicePicker_didChooseSharingService(SharingServicePicker&,
                                                                           const SharingServicePicker::Offer*) {}

// A share that did not happen is said, as a save that did not is.
void MainScreenViewController::sharingService(SharingServicePicker::Service, const QImage&, const std::string&) {
    showAlertWithTitle(kCantShare, kShareFailed);
}

// ---- Quit

bool MainScreenViewController::applicationShouldQuit(std::function<void()> proceed) {
    if (quitConfirmed_) return true;
    Window* window = view() ? view()->window() : nullptr;
    if (exportRunning_) {
        // The export ends first; a finished save then lets the quit through.
        quitAfterSave_ = std::move(proceed);
        return false;
    }
    bringPendingInputIn();
    if (!hasUnsavedChanges() || !window || !window->isVisible() || !outlets_.windowSaveChanges) return true;
    if (window->attachedSheet() || SavePanel::shownPanel()) return false;
    quitAfterSave_ = std::move(proceed);
    beginSaveChangesSheet();
    return false;
}

}  // namespace screen
