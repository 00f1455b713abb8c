#pragma once
// Everything the editing screen knows apart from its controls: the images,
// the mode and the tool geometry, the flags, the edit records and the
// engine objects. Read and written on the main thread; a render reads it
// only through the snapshot it takes before it starts.
//
// Geometry marked "fractions" is in fractions of the preview view
// (imgvwAfterBokesh), y up.

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AddOverlayObject.h"
#include "engine/AddWatermarkObject.h"
#include "engine/CoreFilterObject.h"
#include "engine/RotateObject.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/BitmapImage.h"
#include "screen/ToolType.h"

namespace algorithms {
class CvGrabCutController;
class FaceBlurManager;
class GrabCutManager;
}  // namespace algorithms

namespace tools {
class AKPaintStep;
}

namespace platform::ui {
class Object;
class OpenPanel;
class SavePanel;
class SharingServicePicker;
class Window;
}  // namespace platform::ui

namespace platform::imageio {
class PropertyDictionary;
}

namespace screen {

using PaintSteps = std::vector<std::shared_ptr<tools::AKPaintStep>>;

struct MainScreenState {
    // ---- Images (none until an image is open)

    platform::ImageRef inputImage;        // the opened file at full size, upright
    platform::ImageRef resizedInputImage;  // the preview: aspect-fitted, cropped, turned
    platform::ImageRef bluredResizedInputImage;
    platform::ImageRef maskImage;       // the current FocusMask
    platform::ImageRef maskImageGreen;  // its green-on-clear display form
    platform::ImageRef maskImageWithEdgeOption, maskGreenImageWithEdgeOption;
    platform::ImageRef maskImageWithCustomPaint, maskGreenImageWithCustomPaint;
    platform::ImageRef overlayImage;
    // The last save or share render; none means the edits were not exported.
    platform::ImageRef lastExportedImage;
    platform::ImageRef maskImageInverted;
    std::string imageUrl;  // the opened file's path

    // ---- Mode and tool geometry

    int32_t toolType = ToolTypeNone;
    int32_t menuSelectedIndex = -1;  // the mode menu's chosen row, -1 before any
    int32_t flagCurrentAttachPopupType = 0;  // the popup list: 0 fonts, 5 crop ratios
    platform::Point motionBlurCenter;  // fractions
    platform::Rect ovalRect;           // fractions
    platform::Rect hLineRectOuter, hLineRectInner;
    platform::Rect vLineRectOuter, vLineRectInner;
    platform::Rect autoFindRect;
    platform::Rect croppedRect;  // the applied crop, fractions of the source
    PaintSteps arrDrawedPointsForAutoEdgeOption;
    PaintSteps arrDrawedPointsForCustomBrushOption;

    // ---- Flags

    bool isRunningAlgorithm = false;  // a render or an export is running
    bool isEffectApplying = false;    // the mode menu's click lock
    bool isCroppApplied = false;
    bool isAutofindFilterApplied = false;
    bool isAutoFindEgesDrawed = false;
    bool disableResetCurrentFilter = false;
    bool isExportingPhoto = false;
    bool isSocialShareTapped = false;
    bool isExportingWithAddingNewImage = false;  // a file waits behind the save-changes question
    bool isFullscreenEnable = false;
    bool isAddFromSubFolderSelected = false;
    bool isCloseAppFromMenu = false;
    bool isStartResizing = false;
    bool isResizingWindow = false;
    bool isRightOptionClickdFirstTime = false;

    // ---- Records and engine objects

    // Settings of modes 0..4, by mode.
    std::vector<engine::CoreFilterObject> arrSavedSlidersSettingsObjects;
    engine::RotateObject rotateObject;
    std::optional<engine::AddOverlayObject> overlayObj;
    // The very records the text tool edits, so edits to a committed one count at once.
    std::vector<std::shared_ptr<engine::AddWatermarkObject>> arrWatermarkObjects;
    // Shared with the background tasks that use them.
    std::shared_ptr<algorithms::GrabCutManager> grabcut;
    std::shared_ptr<algorithms::FaceBlurManager> faceBlurMgr;
    std::shared_ptr<algorithms::CvGrabCutController> grabCutController;
    std::vector<std::string> arrFontList;              // built on first use
    std::vector<std::string> arrformatsSupportedByIM;  // the export formats

    // ---- Timers, panels and paths

    std::shared_ptr<platform::dispatch::PerformToken> timer;  // the click lock's end
    std::shared_ptr<platform::dispatch::PerformToken> progressTimer;
    double progressTimeCounter = 0;             // seconds
    double estimatedProgressCompletionTime = 0;  // seconds
    std::shared_ptr<platform::dispatch::PerformToken> loadertimer;
    int32_t loaderCounter = 0;
    std::unique_ptr<platform::ui::OpenPanel> openPanel;  // while one is shown
    // The save panel of the current save, kept until the next one.
    std::shared_ptr<platform::ui::SavePanel> savePanel;
    // The callout shown next to a control, if any, and the monitor that
    // closes it on an outside click; neither is made yet.
    QPointer<platform::ui::Window> attachedPopUpWindow;
    std::shared_ptr<void> mouseEventMonitor;
    std::string pathToExportImage;
    std::string fileTypeToExportImage;
    std::string imgPathToImportAfterExportWorkingImg;  // the file waiting behind the question or the export

    // Kept for the interface file; nothing reads them.
    int32_t touchState = 0;
    platform::Rect grabRect;
    platform::Point startPoint, endPoint;
    platform::ui::Object* pageController = nullptr;

    MainScreenState();
    ~MainScreenState();
};

}  // namespace screen
