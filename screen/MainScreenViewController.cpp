/*
 * Connects the main window's interface file to the editing screen's C++ members by name. Two
 * tables, each built on its first use, do the matching: one turns an outlet name into an
 * assignment to a field of outlets_, the other turns an action name into a call of a member
 * function. setOutlet() consults the first and tryToPerform() the second, so a control reaches the
 * screen only under a name listed here. loadView() then sets the screen up and subscribes it to
 * the notifications that bring in menu commands, pointer moves and window resizes.
 */
#include "screen/MainScreenViewController.h"

#include <functional>
#include <map>

#include "platform/ui/TitleBarWindow.h"
#include "screen/DrawingColors.h"
#include "screen/ShellNotifications.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

using Binder = std::function<void(MainScreenOutlets&, Object*)>;

// Serves fields that are plain pointers; the overload below takes the QPointer ones. The type of
// the field picks between them, so the outlet table can write the same expression for both kinds.
template <class T>
Binder bind(T* MainScreenOutlets::*field) {
    // Only the member pointer is captured, not a screen, so one shared table serves whichever
    // MainScreenOutlets is passed in. The dynamic_cast checks the control's class at run time: an
    // object of another class, or a null value, leaves the field null rather than wrongly typed.
    return [field](MainScreenOutlets& o, Object* value) { o.*field = dynamic_cast<T*>(value); };
}

// A QPointer field becomes null by itself when its object is destroyed, which a plain pointer does
// not. Code may therefore test such a field for null even after the control may have gone.
template <class T>
Binder bind(QPointer<T> MainScreenOutlets::*field) {
    // Same checked cast as above; assigning the result also replaces whatever object the field
    // tracked before.
    return [field](MainScreenOutlets& o, Object* value) { o.*field = dynamic_cast<T*>(value); };
}

// The macro uses one identifier both as the key text and as the field, so OUTLET(btnExport) yields
// the key "btnExport" and a binder for outlets_.btnExport. Renaming a field thus renames its key
// too, and the interface file must follow or the control stays unbound.
const std::map<std::string_view, Binder>& outletBinders() {
#define OUTLET(name) {#name, bind(&MainScreenOutlets::name)}
    // The keys are string_views over string literals, which live as long as the program, so
    // storing views without copying the text is sound here.
    static const std::map<std::string_view, Binder> binders = {
        OUTLET(vwTopContainer), OUTLET(btnCloseWindow), OUTLET(btnMinimizeWindow), OUTLET(btnZoomWindow),
        OUTLET(btnAddPhoto), OUTLET(btnExport), OUTLET(btnShareService), OUTLET(txtZoomLevel),
        OUTLET(imgDualModeDivider), OUTLET(mainScreenView), OUTLET(headerBG), OUTLET(mainBG), OUTLET(imageVwBG),
        OUTLET(vwMainContainer), OUTLET(leftBox), OUTLET(txtAddPhoto), OUTLET(vwPreviewContainer),
        OUTLET(imgvwBeforeBokesh), OUTLET(imgvwAfterBokesh), OUTLET(imgBG), OUTLET(touchDrawView),
        OUTLET(paintView), OUTLET(paintControl), OUTLET(brushImageView), OUTLET(imageWatermarkView),
        OUTLET(textWatermarkView), OUTLET(progressBar), OUTLET(vwBottom), OUTLET(vwBottomContainer),
        OUTLET(txtPhotoSize), OUTLET(txtPhotoDimensions), OUTLET(txtFilePath), OUTLET(vwRightContainer),
        OUTLET(vwMenuSetting), OUTLET(tblMenuItems), OUTLET(vwSettingOptions), OUTLET(lblSettingTitle),
        OUTLET(btnBackOnSetting), OUTLET(scrollvwSettings), OUTLET(scrollContentView), OUTLET(vwAutoFind),
        OUTLET(vwMasking), OUTLET(vwBlur), OUTLET(vwMotion), OUTLET(vwInfocus), OUTLET(vwOverlaySetting),
        OUTLET(vwCrop), OUTLET(vwRotate), OUTLET(vwWatermarkSetting), OUTLET(vwTopBottomBlend),
        OUTLET(sliderBrushDiameter), OUTLET(sliderBrushHardness), OUTLET(txtBrushDiameter),
        OUTLET(txtBrushHardness), OUTLET(btnPaint), OUTLET(btnEraser), OUTLET(sliderBrushSizeAuto),
        OUTLET(txtBrushSizeAuto), OUTLET(btnForground), OUTLET(btnBackground), OUTLET(btnAutoFocus),
        OUTLET(sliderBlurAmount), OUTLET(sliderEdgeBlurAmount), OUTLET(sliderVignette), OUTLET(sliderContrast),
        OUTLET(sliderHighlights), OUTLET(sliderSaturation), OUTLET(sliderWarmth), OUTLET(sliderMotionBlurAmount),
        OUTLET(sliderMotionRadialTwist), OUTLET(sliderMotionLinearAngle), OUTLET(txtBlurAmount),
        OUTLET(txtEdgeBlurAmount), OUTLET(txtVignette), OUTLET(txtContrast), OUTLET(txtHighlights),
        OUTLET(txtSaturation), OUTLET(txtWarmth), OUTLET(txtMotionBlurAmount), OUTLET(txtMotionRadialTwist),
        OUTLET(txtMotionLinearAngle), OUTLET(colorPickerVignette), OUTLET(btnLinear), OUTLET(btnRadial),
        OUTLET(btnPlaceCenter), OUTLET(sliderInFocusBrightness), OUTLET(sliderInFocusSharpness),
        OUTLET(sliderInFocusClarity), OUTLET(sliderInFocusVividness), OUTLET(sliderInFocusWarmth),
        OUTLET(txtInFocusBrightness), OUTLET(txtInFocusSharpness), OUTLET(txtInFocusClarity),
        OUTLET(txtInFocusVividness), OUTLET(txtInFocusWarmth), OUTLET(txtCropRatio), OUTLET(btnPortraitOrientation),
        OUTLET(btnLandScapeOrientation), OUTLET(txtCrop_x), OUTLET(txtCrop_y), OUTLET(txtCrop_width),
        OUTLET(txtCrop_height), OUTLET(stepperCrop_x), OUTLET(stepperCrop_y), OUTLET(stepperCrop_w),
        OUTLET(stepperCrop_h), OUTLET(btnApplyCropEffect), OUTLET(btnResetCropEffect), OUTLET(sliderRoateAngle),
        OUTLET(txtRoateAngle), OUTLET(btnFlipH), OUTLET(btnFlipV), OUTLET(lblSelectedFontName),
        OUTLET(vwPopupWithTableOptions), OUTLET(tblPopupOptions), OUTLET(vwTips), OUTLET(effectName),
        OUTLET(effectMsg), OUTLET(effectGif), OUTLET(btnReplayOnTips), OUTLET(checkDontShowTips),
        OUTLET(scrTblview), OUTLET(vwHelpTips), OUTLET(vwLoading), OUTLET(imgLoader), OUTLET(bgLoader),
        OUTLET(txtLoading), OUTLET(bgForAnimator), OUTLET(disableHeaderVw), OUTLET(disableMainContainerVw),
        OUTLET(windowSaveChanges), OUTLET(lblSaveChangeHeader), OUTLET(viewExportOptions),
        OUTLET(viewExportQuality), OUTLET(sliderExportQuality), OUTLET(btnPopupFileFormat),
    };
#undef OUTLET
    return binders;
}

using Action = void (MainScreenViewController::*)(Object*);

// Each key is the method's name followed by a colon, and the match is exact: "btnHelpTapped:" is
// found, "btnHelpTapped" is not. Odd spellings such as "hadleSliderBrushDiameter:" are part of the
// key, so a change has to be made on the sending side as well.
const std::map<std::string_view, Action>& actions() {
    using C = MainScreenViewController;
    static const std::map<std::string_view, Action> table = {
        {"btnAddPhotoTapped:", &C::btnAddPhotoTapped},
        {"btnDontSaveChangesTapped:", &C::btnDontSaveChangesTapped},
        {"btnSaveChangesTapped:", &C::btnSaveChangesTapped},
        {"btnCancelChangesTapped:", &C::btnCancelChangesTapped},
        {"btnHelpTapped:", &C::btnHelpTapped},
        {"btnOkOnAlertWindowTapped:", &C::btnOkOnAlertWindowTapped},
        {"btnCloseWindowTapped:", &C::btnCloseWindowTapped},
        {"btnMinimizeWindowTapped:", &C::btnMinimizeWindowTapped},
        {"btnZoomWindowTapped:", &C::btnZoomWindowTapped},
        {"btnRateMeTapped:", &C::btnRateMeTapped},
        {"btnResetTapped:", &C::btnResetTapped},
        {"handleSliderBlurRegion:", &C::handleSliderBlurRegion},
        {"handleSliderInFocusRegion:", &C::handleSliderInFocusRegion},
        {"hadleSliderBrushDiameter:", &C::hadleSliderBrushDiameter},
        {"hadleSliderBrushHardness:", &C::hadleSliderBrushHardness},
        {"handleSliderBrushSizeAutoMode:", &C::handleSliderBrushSizeAutoMode},
        {"sliderBlurAmountValueChange:", &C::sliderBlurAmountValueChange},
        {"vignetteColorChanged:", &C::vignetteColorChanged},
        {"btnResetSliderSettingsTapped:", &C::btnResetSliderSettingsTapped},
        {"btnResetCurrentEffectTapped:", &C::btnResetCurrentEffectTapped},
        {"btnProcessTapped:", &C::btnProcessTapped},
        {"segmentPaintEraseTapped:", &C::segmentPaintEraseTapped},
        {"btnBackOnSettingTapped:", &C::btnBackOnSettingTapped},
        {"btnCloseOnTipsTapped:", &C::btnCloseOnTipsTapped},
        {"btnAutoFindTapped:", &C::btnAutoFindTapped},
        {"btnResetAutoFindTapped:", &C::btnResetAutoFindTapped},
        {"segmentForgroundBackgroundTapped:", &C::segmentForgroundBackgroundTapped},
        {"btnPortraitTapped:", &C::btnPortraitTapped},
        {"btnCropToolTapped:", &C::btnCropToolTapped},
        {"btnRotateToolTapped:", &C::btnRotateToolTapped},
        {"btnLandscapeTapped:", &C::btnLandscapeTapped},
        {"stepperCropTapped:", &C::stepperCropTapped},
        {"btnApplyCropImageTapped:", &C::btnApplyCropImageTapped},
        {"handleSliderRotateAngle:", &C::handleSliderRotateAngle},
        {"btnRotateLeftTapped:", &C::btnRotateLeftTapped},
        {"btnRotateRightTapped:", &C::btnRotateRightTapped},
        {"btnFlipHorizontallyTapped:", &C::btnFlipHorizontallyTapped},
        {"btnFlipVerticallyTapped:", &C::btnFlipVerticallyTapped},
        {"btnDontshowOnTipsTapped:", &C::btnDontshowOnTipsTapped},
        {"btnReplayTipsTapped:", &C::btnReplayTipsTapped},
        {"btnOkGotItOnTapped:", &C::btnOkGotItOnTapped},
        {"selectCropRatioTapped:", &C::selectCropRatioTapped},
        {"selectFontTapped:", &C::selectFontTapped},
        // Saving, export and share
        {"btnExportDenoisedImageTapped:", &C::btnExportDenoisedImageTapped},
        {"selectFormat:", &C::selectFormat},
        {"btnSocialShareImageTapped:", &C::btnSocialShareImageTapped},
    };
    return table;
}

}  // namespace

// No control is bound and no observer added yet; both come with loading the view, so code running
// before that cannot count on the outlets.
MainScreenViewController::MainScreenViewController() : ViewController("MainScreenViewController") {}

// Defaulted here instead of in the header, so the members' destructors are generated where this
// file's includes are in view.
MainScreenViewController::~MainScreenViewController() = default;

// Binding the same name again overwrites the field, and a null value clears it.
void MainScreenViewController::setOutlet(std::string_view name, Object* value) {
    // The base class is told of each outlet first, including names the table lacks.
    ViewController::setOutlet(name, value);
    const auto& binders = outletBinders();
    // A name without an entry is passed over silently, so a control missing from the table shows
    // up only as a field that was never set.
    if (auto it = binders.find(name); it != binders.end()) it->second(outlets_, value);
}

// Returns false for an unknown action without asking the base class. True means only that a method
// was found and called: the handlers return nothing, so one that refuses the request still counts
// as performed.
bool MainScreenViewController::tryToPerform(std::string_view action, Object* sender) {
    const auto& table = actions();
    auto it = table.find(action);
    if (it == table.end()) return false;
    (this->*it->second)(sender);
    return true;
}

// Meant to run once per screen: a second run would append a second set of observers, and each
// notification would then be handled twice.
void MainScreenViewController::loadView() {
    ViewController::loadView();
    // Comes after the base class has loaded the view, since the set-up works on its controls, and
    // before the observers, so that no handler runs on a screen still being set up.
    initialSetupView();
    // The handlers capture this without owning it, so the handle of each subscription is kept in
    // the screen's own observations_ instead of being dropped when this method returns.
    auto observe = [this](const char* name, std::function<void(const Notification&)> handler) {
        observations_.push_back(NotificationCenter::defaultCenter().addObserver(name, std::move(handler)));
    };
    observe(kNotificationOpenPhotoFromMenuTapped, [this](const Notification&) { btnOpenFileFromMenuTapped(); });
    observe(kNotificationClosePhotoFromMenuTapped, [this](const Notification&) { btncloseFileFromMenuTapped(); });
    observe(kNotificationSavePhotoFromMenuTapped, [this](const Notification&) { btnSaveFileFromMenuTapped(); });
    // This handler, like those for the centre point and the initial image, is given the
    // notification itself; the others need only the fact that it was posted.
    observe(kNotificationSetupHeader, [this](const Notification& n) { setupTitleBarViewForWindow(n); });
    observe(kNotificationMouseout, [this](const Notification&) { mousemoveOutFromImageRegion(); });
    observe(kNotificationMouseIn, [this](const Notification&) { mousemoveInsideImageRegion(); });
    observe(kNotificationBurshDrawedRegionUpdated, [this](const Notification&) { brushDrawedRegionUpdate(); });
    observe(kNotificationCenterPointUpdated,
            [this](const Notification& n) { centerPointMotionblurUpdatedNotification(n); });
    // Resizing arrives as two notifications, one for the steps while the window is being dragged
    // and one for the end, so work can be split between them.
    observe(kNotificationWindowResized, [this](const Notification&) { windowisResizing(); });
    observe(kNotificationWindowEndResizing, [this](const Notification&) { windowEndResizing(); });
    observe(kNotificationLoadInitialImage, [this](const Notification& n) { loadedInitialImageNotification(n); });
}

}  // namespace screen
