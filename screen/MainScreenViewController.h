#pragma once
// The editing screen: owns the opened photograph, its preview, the mode, the
// per-mode settings and the masks, and every control of the main window's
// content, which its interface file "MainScreenViewController" creates.
//
// Asking for its view loads that file, sets the screen up and starts its
// notification observers; the screen lives as long as the program.
//
// Every way a photograph comes in (the open panel, File > Open, a drop, the
// first image handed over by the window controller, the file that waited
// behind the save-changes question) ends in
// updateSelectedImageToBeFilteredWithPath().

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/FileDraggingView.h"
#include "engine/CoreFilterObject.h"
#include "platform/dispatch/DelayedPerform.h"
#include "platform/graphics/BitmapImage.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SharingServicePicker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TitleBarWindow.h"
#include "platform/ui/ViewController.h"
#include "screen/EditState.h"
#include "screen/MainScreenOutlets.h"
#include "screen/MainScreenState.h"
#include "screen/MenuTableCell.h"
#include "screen/PreviewRequestQueue.h"
#include "tools/ImageWatermarkView.h"
#include "tools/ToolGeometry.h"
#include "tools/TopBottomBlendView.h"

namespace engine {
struct CropObject;
}

namespace screen {

inline constexpr const char* kNotificationMouseout = "notificationMouseout";
inline constexpr const char* kNotificationMouseIn = "notificationMouseIn";
inline constexpr const char* kNotificationBurshDrawedRegionUpdated = "notificationBurshDrawedRegionUpdated";
inline constexpr const char* kNotificationCenterPointUpdated = "notificationCenterPointUpdated";
// Posted when the text editor mode is left, so the text being typed is kept.
inline constexpr const char* kNotificationSaveChnagesUnsaved = "notificationSaveChnagesUnsaved";

// Everything a preview render works from, captured on the main thread when
// it is asked for.
struct PreviewRenderInputs {
    uint64_t number = 0;  // the request's number; later requests are newer
    platform::ImageRef preview;
    platform::ImageRef mask;
    engine::CoreFilterObject snapshot;
    platform::ImageRef overlay;  // only in the overlay mode
};

// Everything a mask production works from, captured on the main thread.
struct MaskInputs {
    int32_t toolType = ToolTypeNone;
    platform::ImageRef preview;
    tools::ToolGeometry geometry;  // the tool host's shapes when the request was made
    platform::ImageRef painting;   // the painting canvas read back when the request was made
    std::shared_ptr<algorithms::FaceBlurManager> faces;  // mode 10's detector
    std::shared_ptr<algorithms::GrabCutManager> grabcut;  // mode 12's segmentation
};

// What a mask production hands back; a field without a value is left as it was.
struct MaskProducts {
    std::optional<platform::ImageRef> maskImage, maskImageGreen, maskImageInverted;
    std::optional<platform::ImageRef> maskImageWithCustomPaint, maskGreenImageWithCustomPaint;
    std::optional<platform::Rect> autoFindRect;
};

class MainScreenViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::TextFieldDelegate,
                                 public controls::FileDraggingViewDelegate,
                                 public tools::TouchViewDelegate,
                                 public tools::topBottomBlendDelegate,
                                 public tools::ImageWatermarkViewDelegate,
                                 public tools::TextWatermarkViewDelegate,
                                 public MenuTableCellDelegate,
                                 public platform::ui::WindowDelegate,
                                 public platform::ui::SharingServicePickerDelegate,
                                 public platform::ui::SharingServiceDelegate {
public:
    MainScreenViewController();
    ~MainScreenViewController() override;

    MainScreenState& state() { return state_; }
    const MainScreenState& state() const { return state_; }
    const MainScreenOutlets& outlets() const { return outlets_; }
    platform::ui::TitleBarWindow* windowMain() const { return windowMain_; }

    // ---- The edit state (MainScreenChanges.cpp)

    // Everything a save would write or a mode would bring back, now.
    EditState currentEditState() const;
    // The photo differs from its last save, or, never saved, from the photo
    // as it opened; what a mode or a reset lays by itself is no change.
    bool isChangesMade() const;
    // A photo is open and isChangesMade: the way out asks.
    bool hasUnsavedChanges() const;
    // Typed values still waiting, and the text box being typed in any mode,
    // are applied so the state holds them.
    void bringPendingInputIn();
    // A value typed into a settings field waits for its apply.
    bool typedValuePending() const;

    // The settings a mode starts with, modes 0..4.
    static engine::CoreFilterObject initialSettingsForMode(int mode);

    // ---- Set-up (MainScreenSetup.cpp)

    void initialSetupView();
    // One button of a two-state segment: background, border, title colour.
    void changeSegmentUiForButton(Button* button, bool isSelected, bool isRounded);
    void loadedInitialImageNotification(const platform::ui::Notification& notification);
    // The mask brush view's picked point becomes the zoom blur's centre.
    void centerPointMotionblurUpdatedNotification(const platform::ui::Notification& notification);

    // ---- The pointer over the image and the painted strokes (MainScreenPointer.cpp)

    // The mode's tool views show while the pointer is over the image.
    void mousemoveInsideImageRegion();
    void mousemoveOutFromImageRegion();
    void brushDrawedRegionUpdate();

    // ---- Opening an image (MainScreenOpening.cpp)

    void btnAddPhotoTapped(Object* sender);
    void photoDraggedWithPath(const std::string& path) override;
    void btnOpenFileFromMenuTapped();
    void btncloseFileFromMenuTapped();
    void updateSelectedImageToBeFilteredWithPath(const std::string& path);
    // True when the file does not load as an image, or loads with no width or height.
    bool checkForCorruptFileAtPath(const std::string& path) const;
    // Rebuilds the preview from the source for the current view size.
    void resizeImageToApsectFit(Object* sender = nullptr);
    void setupBottomSummary();
    void showAlertWithTitle(const std::string& title, const std::string& message);
    // The alert's end: its OK button ends the application's modal run.
    void alertDidEnd(int returnCode);
    void btnOkOnAlertWindowTapped(Object* sender);
    void btnDontSaveChangesTapped(Object* sender);
    void btnSaveChangesTapped(Object* sender);
    void btnCancelChangesTapped(Object* sender);
    void btnHelpTapped(Object* sender);
    void btnSaveFileFromMenuTapped();

    // ---- The tool host's reports (MainScreenToolReports.cpp)

    void touchesBeganWithEvent(const platform::ui::Event& event) override;
    void touchesMovedWithEvent(const platform::ui::Event& event) override;
    void touchesEndedWithEvent(const platform::ui::Event& event) override;
    // The shapes are kept in fractions of the preview view.
    void ovalPositionUpdated() override;
    void lineRectPositionUpdated() override;
    void autoRectUpdated() override;
    void cropRectUpdated() override;
    void blendRectPositionUpdated() override;

    // ---- Pointer geometry (MainScreenPointer.cpp)

    // The rectangle two points span, x scaled by the width scale and y by the height scale.
    static platform::Rect getTouchedRect(platform::Point start, platform::Point endPoint, double widthScale,
                                         double heightScale);
    static platform::Rect getTouchedRect(platform::Point start, platform::Point endPoint);
    // startPoint to endPoint, scaled from the before-image view to the size.
    platform::Rect getTouchedRectWithImageSize(platform::Size size) const;

    // ---- Image operations kept for callers (MainScreenImageOperations.cpp)

    // A black-and-white picture as white whose alpha is its brightness
    // ("CIMaskToAlpha"), a new image of the result's size; none for none.
    static platform::ImageRef getBWMaskToAlphaImage(const platform::ImageRef& image);
    // A new image of the first image's size: its pixels, opaque, where the
    // mask (laid over it at its size) has no alpha; transparent black
    // elsewhere. None without both images.
    static platform::ImageRef changeTransparentWithImage(const platform::ImageRef& image,
                                                         const platform::ImageRef& maskImg);
    // The image's pixels for the 2-D drawing, as Utils::getCgiImageRef gives them.
    static platform::BitmapImageRef getCgiImageRef(const platform::ImageRef& image);
    // The mask brush view over the preview, holding it, with the soft
    // include brush; the settings stored as the mode's.
    void showOverlayMaskedImage();
    // bluredResizedInputImage becomes the preview boxed by the blur slider's
    // whole value, blurred in the background; the newest request wins.
    void updateBluredResizedInputImage();

    // ---- Window chrome (MainScreenWindow.cpp)

    void setupTitleBarViewForWindow(const platform::ui::Notification& notification);
    // The frame the window takes while the title bar is installed: a
    // fifteenth of the visible width and a twentieth of its height in from
    // its lower left (single precision), at least 1300 points wide.
    static platform::Rect titleBarWindowFrame(const platform::Rect& visibleFrame);
    void showHideRightMenu();
    void btnCloseWindowTapped(Object* sender);
    // The window manager's close of the main window: the close button's road.
    void closeAskedByWindowManager();
    void btnMinimizeWindowTapped(Object* sender);
    void btnZoomWindowTapped(Object* sender);
    // The program's page where users rate it.
    void btnRateMeTapped(Object* sender);
    void zoomWinAfterDelay();
    // The image area slides to the frame and the column to the right edge
    // (hidden at the end) or in from it at the width; when hiding, the
    // column jumps to the right edge first.
    void hideShowRightMenuWithAnimation(bool hide, const platform::Rect& frame, double width);
    // The column slides to 162 points wide (narrow) or 388, against the right edge.
    void resizeRightMenuWithAnimation(bool narrow);
    static constexpr double kRightMenuAnimationSeconds = 0.33;
    // The dark backdrops behind the body (below imageVwBG, the window's size
    // and 20 points taller) and behind the header (below headerBG); set up
    // again, not added again, at each installation.
    void installBackgroundEffects(platform::Size windowSize);
    platform::ui::View* bodyBackgroundEffect() const { return bodyEffect_; }
    platform::ui::View* headerBackgroundEffect() const { return headerEffect_; }
    void windowDidResize(platform::ui::Window& window) override;
    void windowDidEndLiveResize(platform::ui::Window& window) override;
    // The window's live resize steps and their end.
    void windowisResizing();
    void windowEndResizing();
    // The processing cover and the loading overlay.
    void disbaleView();
    void enableView();
    void showLoading(bool show, const std::string& text);

    // ---- Sliders and resets (MainScreenSliders.cpp)

    void resetMaskingSliders();
    void resetBlurSliders();
    void resetMotionBlurSliders();
    void resetInFocusSliders();
    void resetAllSlidersAndTextfields();
    void setAllTextsForSliders();
    void btnResetTapped(Object* sender);
    void clearControlForBrushDrawing();

    // The slider actions; each ends in a stored snapshot or a render request.
    void handleSliderBlurRegion(Object* sender);
    void handleSliderInFocusRegion(Object* sender);
    void hadleSliderBrushDiameter(Object* sender);
    void hadleSliderBrushHardness(Object* sender);
    void handleSliderBrushSizeAutoMode(Object* sender);
    void sliderBlurAmountValueChange(Object* sender);
    void vignetteColorChanged(Object* sender);
    void btnResetSliderSettingsTapped(Object* sender);
    void btnResetCurrentEffectTapped(Object* sender);
    void enableResetAfterDelay();
    // Typed values are applied once, half a second after the last keystroke.
    void controlTextDidChange(const platform::ui::Notification& notification) override;
    void controlTextDidEndEditing(const platform::ui::Notification& notification) override;
    void changeSliderValuesAfterTextEdit(const platform::ui::Notification& notification);

    // ---- Settings snapshot (MainScreenSnapshot.cpp)

    engine::CoreFilterObject createPresetObjectFromSettingWithTitle(const std::string& title) const;
    // A snapshot's date: "MMM-dd-yyyy hh:mm:s a", hours on the twelve-hour
    // clock, seconds without a leading zero.
    static std::string presetDateString(const QDateTime& when);
    void updateCurrentCoreFilterObject(const engine::CoreFilterObject& settings);
    void updateCoreSettingObject();
    void updateSliderWithCurrentSavedSettingObject();

    // ---- The mode menu and the mode switch (MainScreenModes.cpp)

    // A menu row or a popup row was chosen.
    void tableViewSelectionDidChange(platform::ui::TableView& tableView) override;
    // Menu choices are refused for half a second after each accepted one.
    void disbaleTblvwClick();
    void enableTblvwClick();
    // Leaves the old mode, enters the mode of the index with its tool over
    // the preview and its panels, and restores its sliders.
    void setupRightSettingOptionWithSelectionIndex(int index);
    void btnBackOnSettingTapped(Object* sender);
    void clearAllOverlayViews();
    void clearAllRightSettingViews();
    void resetPreviewImage();
    // The settings column's title and panels for the mode.
    void setSettingUIwithTool(int tool);
    void segmentPaintEraseTapped(Object* sender);
    // The text tool's font list, built once.
    void loadFonts();
    // The families the font list puts first when they are installed ("System Default" always).
    static std::vector<std::string> shippedFontFamilies();
    void removeAttachedPopupWindow();
    void btnCloseOnTipsTapped(Object* sender);

    // ---- Tool shapes on mode entry and after a resize (MainScreenFraming.cpp)

    // The reset after a new image has been opened: the column, the full
    // reset, the summary, the tools' first shapes, no rotation, and the
    // mode that was active entered again.
    void selectedImageChanged();
    // The tools' first shapes and empty masks for the preview's size.
    void loadInitialSettingForTools();
    // The default shapes, in fractions of the preview view. Where the
    // preview is too small for a shape's margins (it would have no size)
    // they shrink with it; a preview of no size keeps the shapes it has.
    // The oval is only worked out; each band stores both its rects and
    // returns the outer one.
    platform::Rect initialBoundedRectForOval() const;
    platform::Rect initialBoundedRectForHline();
    platform::Rect initialBoundedRectForVline();
    platform::Rect initialBoundedRectForOverlay() const;
    void keepLaidShapes();
    bool showsShapeAsLaid(const platform::Rect& outer, const platform::Rect& inner) const;
    void restoreAfterPanel(const engine::CoreFilterObject& kept);
    void restoreSlidersFrom(const engine::CoreFilterObject& kept);
    void restoreMotionSliders(const engine::CoreFilterObject& kept);
    void restoreModeMotion();
    const engine::CoreFilterObject* currentModeRecord() const;
    // Each lays its mode's tool over the preview; the canvas replays its
    // strokes a second later, the shapes render 0.02 s later.
    void adjustOvalRectViews();
    void updateOvalFrameAfterDelay(const platform::Rect& oval);
    void adjustLineRectViews();
    void updateLineRectAfterDelay(const platform::Rect& outer, const platform::Rect& inner);
    void adjustPaintEraseview();
    void drawPaintCustomAlfterDelay();
    void adjustEdgeOptionview();
    void drawEgdeAlfterDelay();
    void adjustOverlayview();
    void adjustRotateview();
    void adjustTextWatermarksView();
    void frameTextWatermarks(const platform::Rect& frame);

    // ---- The crop and rotate panels (MainScreenCropRotate.cpp)

    // The crop frame of the settings' ratio and orientation, in the fields and on the canvas.
    void setupViewForCropFilter(bool isFirstTime);
    void btnPortraitTapped(Object* sender);
    void btnLandscapeTapped(Object* sender);
    void stepperCropTapped(Object* sender);
    // A crop field was edited: held to the preview and the ratio, applied on the next turn.
    void cropRectValueChangeWithTextFiled(TextField* field);
    bool isCropField(const TextField* field) const;
    void resetTimerToPerformActionLater();
    void changeExtendRectOnTextChange();
    void btnApplyCropImageTapped(Object* sender);
    // Undoes an applied crop, or makes the default crop settings.
    void resetCropRectSettings();
    void handleSliderRotateAngle(Object* sender);
    void btnRotateLeftTapped(Object* sender);
    void btnRotateRightTapped(Object* sender);
    void btnFlipHorizontallyTapped(Object* sender);
    void btnFlipVerticallyTapped(Object* sender);
    void resetRotateSettings();
    // The crop and rotate panels open from the top bar, once a photo is open.
    void btnCropToolTapped(Object* sender);
    void btnRotateToolTapped(Object* sender);
    // The angle a quarter turn gives from the current one.
    static float quarterTurnLeft(float angle);
    static float quarterTurnRight(float angle);

    // ---- The blend, overlay-shape and text tools (MainScreenToolGlue.cpp)

    // The overlay and text tools open from the title bar, as crop and rotate do.
    void btnOverlayToolTapped(Object* sender);
    void btnTextToolTapped(Object* sender);
    // Mode 9: the blend band on the canvas and the blend panel in the column.
    void btnBlendToolTapped(Object* sender);
    void blendSettingChanged(const std::optional<engine::BlendObject>& settings) override;
    // The top and bottom pictures blended through the band's mask, in the background.
    void applyTopBottomFilter() override;
    // The blend panel's values; all 0 without the panel.
    engine::BlendObject currentBlendSettings() const;
    const PreviewRequestQueue& blendRequests() const { return blendRequests_; }
    // The overlay design by name, at its first size, turn and tint.
    void overlayImageSelectionChange(const std::string& imageName);
    // The shape picker's action.
    void overlayShapeSelected(Object* sender);
    void overlayViewUpdated(const engine::AddOverlayObject& record, const platform::ImageRef& mask,
                            const platform::ImageRef& overlay) override;
    void startDragging() override;
    void endDragging() override;
    // The text tool's records after every commit, delete and reset: the
    // export burns in these very records, in this order.
    void transformUpdatedOnTextWatermarkViewWithRotationSettingObj(
        const tools::WatermarkRef& open, const std::vector<tools::WatermarkRef>& records) override;
    // The font label of the record being opened ("Helvetica" reads "System Default").
    void updateFontFamily(const std::string& family) override;
    // Empties the text tool without counting as an edit.
    void resetTextWatermarks();

    // ---- Auto Focus (MainScreenAutoFocus.cpp)

    // With edge strokes painted, the matte of the subject becomes the mask.
    void btnAutoFindTapped(Object* sender);
    void applyAutoFindEffect();
    void btnResetAutoFindTapped(Object* sender);
    // Foreground paints, background erases.
    void segmentForgroundBackgroundTapped(Object* sender);
    void grabCutDone();
    void setImageLater();
    const PreviewRequestQueue& autoFocusRequests() const { return autoFocusRequests_; }

    // ---- Tips, help callouts, popup lists and the loading frames (MainScreenTips.cpp)

    // Shows the popup list (tag 0 fonts, 5 crop ratios) in a callout below
    // its field, in place of any callout shown; the caller has sized and
    // reloaded it. A click outside any callout then closes it.
    void addAttachedPopupWindowWithTag(long tag);
    void addMouseEventMonitoring();
    void dismissPanel();
    // The tip of the chosen mode row, with its animation; the screen is
    // covered until it is closed. A row outside the menu shows nothing.
    void showTipsScreen();
    void startAnimates();
    void stopAnimates();
    void btnDontshowOnTipsTapped(Object* sender);
    void btnReplayTipsTapped(Object* sender);
    // The note pointing at Auto Focus, once ever.
    void showHelpTipForAutoFindOption();
    void btnOkGotItOnTapped(Object* sender);
    // One frame of the loading overlay; past the last it starts again.
    void performLaoderAnimationWithCounter();
    void selectCropRatioTapped(Object* sender);
    void selectFontTapped(Object* sender);
    // The tip of a mode entered for the first time shows on its own unless
    // "dontShowTips" is set; one shows 0.05 s after the mode switch.
    bool tipPending() const { return tipSteps_.show.isPending(); }

private:
    void showTipOfNewMode();
    void startLoaderTimer();
    void stopLoaderTimer();
    void armLoaderTick(uint64_t generation);
    struct TipSteps {
        platform::dispatch::DelayedPerform show, startAnimation, stopAnimation;
        int32_t rowOfLastTip = -1;     // the mode row whose first-time tip was last decided
        uint64_t loaderGeneration = 0;  // the running loading timer's number
        platform::ui::Observation tipsMenu;
        bool observesTipsMenu = false;
    };
    TipSteps tipSteps_;

public:

    // ---- Mask production and preview render (MainScreenRender.cpp)

    // The mask road: the current mode's mask, made in the background, then a render request.
    void btnProcessTapped(Object* sender);
    // The mask of the mode from captured inputs alone; any thread.
    static MaskProducts processPreviewImageSelectedOption(const MaskInputs& inputs);
    // What the mask road of the current mode works from, now.
    MaskInputs maskInputsNow() const;
    // A shape mode's mask drawn now from its tool's shape, which a save may
    // start before the tool's first report has laid; none in other modes.
    std::optional<platform::ImageRef> shapeMaskDrawnNow() const;
    void applyCustomEnhanceFilterOnPreviewImage();
    static platform::ImageRef addBackgroundToImage(const platform::ImageRef& image, const platform::Color& color);
    void setupAndShowProgressBarViewForCurrentImage();
    void updateProgress();
    void showProgressBarCompleted();
    // Pixels per second of the preview road (the export road while an export
    // is being set up), timed on the "testImage" picture; 0 when it cannot tell.
    int64_t calculatePixelPerSecondProcessed();
    // The same timing with the given settings, on no more pixels than
    // maxPixels (when above 0); any thread.
    static int64_t timePixelRate(const engine::CoreFilterObject& settings, bool exportRoad, double maxPixels);
    // The bar's estimate in whole seconds: at least 1, an export 2 more and at least 3; 0 without a rate.
    static double progressEstimate(double pixels, int64_t rate, bool exporting);
    // The render of a request; composePreviewImage unless a test holds it back.
    using PreviewRenderer = std::function<platform::ImageRef(const PreviewRenderInputs&)>;
    void setPreviewRenderer(PreviewRenderer renderer);
    // Told on the main thread of each render result put on screen.
    void setPreviewShownHandler(std::function<void(uint64_t number, const platform::ImageRef&)> handler);
    const PreviewRequestQueue& renderRequests() const { return renderRequests_; }
    const PreviewRequestQueue& maskRequests() const { return maskRequests_; }
    // A mode's shape was just laid and its first render is still to be asked for.
    bool shapeSettlePending() const { return modeSteps_.shapeSettle.isPending(); }
    // The preview road's rate is being timed on the pool; its answer replaces the rate.
    bool rateTimingPending() const { return rateTiming_; }
    // A step the current mode armed (a shape's render, a stroke replay) is still to run.
    bool modeStepsPending() const;

    // ---- Tables: the mode menu and the popup list

    long numberOfRowsInTableView(platform::ui::TableView& tableView) override;
    double heightOfRow(platform::ui::TableView& tableView, long row) override;
    View* viewForTableColumn(platform::ui::TableView& tableView, const std::string& columnIdentifier,
                             long row) override;
    // The crop-ratio list's names, by the ratio index of the crop settings.
    static const char* cropRatioName(int index);
    // The popup list's row of the value its field shows; -1 for none.
    long rowTheFieldShows() const;
    void selectRowTheFieldShows(platform::ui::TableView& table);

    void setOutlet(std::string_view name, Object* value) override;
    bool tryToPerform(std::string_view action, Object* sender) override;

protected:
    void loadView() override;

private:
    struct Opened;
    void openDecoded(const std::string& path, std::shared_ptr<Opened> opened);
    void beginOpeningCover();
    void endOpeningCover();
    bool isValidImage(const std::string& path, const Opened& opened);
    void askToSaveChangesBeforeOpening(const std::string& path);
    // A mask, a render, an Auto Focus or an export has not answered yet.
    bool workUnderWay() const;
    // Some work has answered: a save panel that waited for all of it shows.
    void workAnswered();
    bool asksBeforeOpeningAnother() const;

    // ---- What counts as a change (MainScreenChanges.cpp)

    ModeParts currentModeParts() const;
    // The state a close compares with: the last save's, else the one laid
    // when the photo opened; with the current mode's own parts as it laid
    // them, unless the save was made in this very mode.
    EditState referenceState() const;
    // The parts the current mode laid by itself are no edit.
    void layModeParts();
    // The overlay's design laid afresh: its shape, not the sliders the user moved.
    void layOverlayAfresh();
    // The mode whose picture a save from here shows: the crop, rotate and
    // text panels are looked at over the mode they were opened from.
    int32_t shownMode() const;
    // A crop, rotate or text panel is on screen.
    bool lookingPanelShown() const;
    // The mode's parts a save from a panel writes, kept as the panel opens over it.
    void keepModeForPanel();
    // The crop a save writes, applied or kept by the crop tool.
    std::optional<platform::Rect> appliedCrop() const;
    // Leaving the crop tool without a new Apply brings the applied crop back.
    void restoreKeptCrop();
    // The photo as it opened, in the mode's own look, is no edit.
    void layOpenedState();
    // Values typed into the fields and still waiting for their apply are applied now.
    void applyTypedValues();
    // The save-changes question, as a sheet on the screen's window.
    void beginSaveChangesSheet();
    void frameOverlaidViews(platform::Size fit, platform::Size container);
    // The zoom blur's centre at the middle of the preview image.
    void centreMotionBlurOnPreview();

    // The steps a mode arms for later belong to that mode and that image:
    // a mode switch, a new image or a full reset cancels them.
    void cancelModeSteps();
    void hideMaskBrush();
    void clearToolMasks();
    platform::Size previewViewSize() const;
    void layPaintCanvas(platform::ImageRef& highlight, platform::ImageRef& mask);
    void layBrushFromSliders();
    void replayStrokes(const PaintSteps& steps);
    void keepCanvasStrokes(PaintSteps& kept);
    void rescaleCropToPreview();
    static void keepCropFrameOnPhoto(engine::CropObject& crop, platform::Size preview);
    // The current effect's reset without its one-second lock.
    void resetCurrentEffect();
    void scrollSettingsToTop();

    void showCropOrientation(bool portrait);
    void showCropFields(const platform::Rect& frame);
    // The Apply button is hidden while a crop is applied.
    bool cropIsApplied() const;
    void applyQuarterTurn(float angle);
    // After a resize: the blend band laid again at its fractions of the
    // canvas, the panel placed again in the column.
    void adjustBlendRectView();
    void placeBlendPanel();
    // Leaves the current mode's tool for the blend's.
    void leaveModeForBlend();
    // The mode menu's column for a mode row (negative: none chosen yet).
    void layMenuColumn(int index);
    // The record's flip that mirrors the picture on screen left to right
    // (or top to bottom) at the current quarter turn.
    bool& flipOnScreen(bool leftRight);
    // Each flip button on when the picture on screen is mirrored its way.
    void showFlipButtons();
    // Opens the tool's panel from the title bar: false when refused (no
    // photo, a render running, the tool already open).
    bool enterToolPanel(int mode);
    std::string pickedOverlayDesign() const;
    std::string chosenOverlayDesign() const;
    void autoFocusAnswered(const platform::ImageRef& preview, const platform::ImageRef& focusMask, int failure);

    void startProgressTimer(double interval);
    void stopProgressTimer();
    void previewRenderAnswered();
    void pixelRateMeasured(uint64_t display, int64_t rate, bool forExport);
    void startProgressEstimate(int64_t rate);
    void closeWindowAsking(bool evenWhenNotKey);

    MainScreenState state_;
    MainScreenOutlets outlets_;
    PreviewRequestQueue maskRequests_, renderRequests_, autoFocusRequests_, blendRequests_;
    PreviewRequestQueue blurRequests_;  // bluredResizedInputImage, the newest blur slider value winning
    std::shared_ptr<PreviewRenderer> previewRenderer_;
    std::function<void(uint64_t, const platform::ImageRef&)> previewShown_;
    std::map<const platform::ui::TextField*, std::unique_ptr<platform::dispatch::DelayedPerform>> typedValueApplies_;
    platform::dispatch::DelayedPerform progressShow_, progressHide_;
    struct ModeSteps {
        platform::dispatch::DelayedPerform shapeSettle, canvasReplay, brushReapply, cropReport;
    };
    ModeSteps modeSteps_;
    std::shared_ptr<std::function<void()>> progressTick_;
    // The progress display running (each start and completion counts one),
    // what it estimates, and the one an export's timing is for.
    uint64_t progressDisplay_ = 0, exportProgressDisplay_ = 0;
    double progressPixels_ = 0;
    bool progressForExport_ = false;
    bool rateTiming_ = false;  // the preview road's rate is being timed
    // The shape mask on screen and what it was drawn from, so a settings
    // change that leaves the shape alone renders without drawing it again.
    struct ShapeMaskKey {
        int32_t toolType = -1;
        platform::ImageRef preview, mask;
        platform::Size size;
        int currentState = -1;
        platform::Rect ovalRect, lineOuter, lineInner;
        bool operator==(const ShapeMaskKey&) const = default;
    };
    ShapeMaskKey shapeMaskKey_;  // the progress timer's repeating step
    QPointer<platform::ui::TitleBarWindow> windowMain_;
    QPointer<platform::ui::View> bodyEffect_, headerEffect_;
    std::shared_ptr<platform::ui::Formatter> decimalFormatter_, integerFormatter_;
    platform::dispatch::DelayedPerform cropFieldsApply_;
    std::vector<platform::ui::Observation> observations_;
    uint64_t openGeneration_ = 0;  // the open whose decoded file may still come in
    bool isOpeningCoverShown_ = false;
    // A panel opened from the top bar widens the column as a mode choice does.
    bool toolColumnOpen_ = false;  // the loading overlay is up for a file being read
    std::shared_ptr<int> alive_ = std::make_shared<int>();  // for work queued on the main queue

    // ---- Saving, export and share (MainScreenSaving.cpp)
public:
    // The save panel, with the format popup as its accessory. Also sent by
    // File > Save and by the save-changes sheet's Save.
    void btnExportDenoisedImageTapped(Object* sender);
    // The popup's action: the quality shows for JPEG only; the name's type follows.
    void selectFormat(Object* sender);
    // Starts the full-size render from the source; a path saves it, none shares it.
    void saveOutPutImage(const std::optional<std::string>& path);
    void btnSocialShareImageTapped(Object* sender);
    void showSharingServicePickerWithImage(const platform::ImageRef& image);
    // The picker's delegate: the screen is every service's delegate too.
    platform::ui::SharingServiceDelegate* sharingServicePicker_delegateForSharingService(
        platform::ui::SharingServicePicker& picker, platform::ui::SharingServicePicker::Service service) override;
    void sharingServicePicker_didChooseSharingService(platform::ui::SharingServicePicker& picker,
                                                      const platform::ui::SharingServicePicker::Offer* service) override;
    void sharingService(platform::ui::SharingServicePicker::Service service, const QImage& didFailToShareItems,
                        const std::string& error) override;
    void showDestinationError(const std::string& path);
    // Opens the saved file in its default application.
    void openOutputFolder(const std::string& path);
    static bool checkForFileAvailabilityAtFilePath(const std::string& path);
    // The file's immutable attribute.
    static bool checkForLockedFile(const std::string& path);
    static bool checkForReadOnlyFilePath(const std::string& path);
    static bool isWritableFolder(const std::string& path);
    // True when the folder under "FolderPath" (or the path) is not writable.
    static bool checkForReadOnlyParentFolder(const std::map<std::string, std::string>& folder);
    static bool checkForReadOnlyParentFolderPath(const std::string& path);
    // The preview area shows once the photo chosen for processing loads.
    void seletedPhotoToBeFilteredIsChanged();
    // The format name a file's extension is written as: the listed name it
    // stands for ("jpg" is JPEG), JPEG for one the list lacks.
    static std::string formatForExtension(const std::string& ext, const std::vector<std::string>& names);
    static bool isSameFile(const std::string& a, const std::string& b);
    // A copy of the file in the program's private folder; empty when it cannot be made.
    static std::string keepCopyOfSource(const std::string& path);

    // The format names and their popup titles, the source's format first.
    struct ExportFormats {
        std::vector<std::string> names, titles;
    };
    static ExportFormats formatsForSourceExtension(const std::string& ext);

    // Everything an export works from, captured on the main thread when it is queued.
    struct ExportInputs {
        std::string sourcePath, destinationPath;  // no destination for a share
        std::string openedPath;                   // the opened file; sourcePath may be a kept copy of it
        platform::Size sourceSize;                // the opened file's upright size
        std::string format;                       // a name of arrformatsSupportedByIM
        double quality = 0.7;                     // JPEG, 0..1
        std::shared_ptr<const platform::imageio::PropertyDictionary> metadata;
        bool isCroppApplied = false;
        platform::Rect croppedRect;
        engine::RotateObject rotate;
        platform::ImageRef mask, overlay;
        engine::CoreFilterObject snapshot;
        std::vector<engine::AddWatermarkObject> watermarks;
        // The top/bottom blend in place of the focus chains, in its mode.
        std::optional<engine::BlendObject> blend;
        bool isShare = false;
        // What the file will hold; none while a mask or an Auto Focus for
        // newer edits is still being made, since the file has the older one.
        std::optional<EditState> editState;
        // The edits on screen the render shows: the file's, but for a
        // panel's own parts in place of the mode's it writes.
        std::optional<EditState> shownState;
    };
    enum class ExportStatus {
        Rendered,  // a share's render, not written
        Written,
        WrittenWithoutMetadata,
        SourceUnavailable,       // missing, unreadable or no longer the opened picture
        RenderFailed,
        DestinationUnavailable,  // no file could be made at the destination
        NotWritten,              // the file could not be finished; the old one is untouched
    };
    struct ExportResult {
        ExportStatus status = ExportStatus::RenderFailed;
        platform::ImageRef image;
        std::string keptSource;  // the original's copy, made before the file was saved over it
    };
    // The export of the inputs alone; any thread.
    static ExportResult runExport(const ExportInputs& inputs);
    static ExportStatus saveFilteredImageInDirectoryPath(const ExportInputs& inputs,
                                                         const platform::ImageRef& filteredImage);
    // The screen's writer: the format's option together with the metadata.
    static ExportStatus saveImageInSelectedFormat(const std::string& format, const std::string& filePath,
                                                  platform::BitmapImageRef imageRef,
                                                  const platform::imageio::PropertyDictionary* metadata,
                                                  double quality);
    bool isExporting() const { return exportRunning_; }
    // Quitting: true when the program may end now; otherwise it waits for the
    // running export or asks the save-changes question, and calls proceed
    // once the user's answer lets it end.
    bool applicationShouldQuit(std::function<void()> proceed);
    // For tests: what opens the saved file (the desktop by default), and a
    // step the export task runs before it starts.
    void setOutputOpener(std::function<void(const std::string&)> opener);
    void setExportHook(std::function<void()> hook);

private:
    ExportInputs captureExportInputs(const std::string& path) const;
    std::vector<engine::AddWatermarkObject> watermarkValues() const;
    // The current edits are in a file: the last save was of them.
    bool editsSaved() const;
    // Where the export reads the photo: the opened file, or its original's
    // kept copy once it was saved over.
    std::string exportSourcePath() const;
    void exportFinished(const ExportInputs& inputs, const ExportResult& result);
    void setSaveControlsEnabled(bool enabled);
    void closeAfterExportIfAsked();
    // What waited on a save that did not happen is let go.
    void dropPendingAfterSave();

    bool exportRunning_ = false;
    bool exportUsesLoading_ = false;
    bool closeAfterExport_ = false;  // the window closes once the export has saved
    bool quitConfirmed_ = false;     // the user let the edits go
    std::optional<EditState> savedState_;     // the edits of the last save
    // A file was written whose edits are not known (a save over a panel
    // whose mode was still being laid): every way out asks until a save is.
    bool savedEditsUnknown_ = false;
    std::optional<EditState> exportedState_;  // the edits lastExportedImage shows
    EditState laidState_;                     // the photo as it opened
    ModeParts laidModeParts_;                 // the current mode's own parts as it laid them
    // The oval or band last laid on the tool from the kept fractions, in
    // points of the preview it was laid on (an oval has no inner).
    struct LaidShape {
        platform::Size size;
        platform::Rect outer, inner;
    };
    std::optional<LaidShape> laidShape_;
    int32_t panelFromMode_ = ToolTypeNone;    // the mode a crop, rotate or text panel was opened from
    std::optional<platform::Rect> keptCrop_;  // the applied crop while the crop tool shows the whole photo
    // A panel lays its own look over the mode it was opened from, dropping
    // the mode's mask and sliders: a save from it writes these instead.
    struct PanelKeep {
        ModeParts parts, laid;  // the mode's own parts, and as it laid them
        engine::CoreFilterObject snapshot;
        platform::ImageRef mask, overlay;
        std::optional<engine::BlendObject> blend;
        bool complete = false;  // the mask is the one of these parts, none still being made
        // The turn and crop the mode's picture was laid under.
        engine::RotateObject rotate;
        std::optional<platform::Rect> crop;
    };
    std::optional<PanelKeep> panelKeep_;
    // The question's Save waits for a render or an Auto Focus under way.
    bool savePanelAfterWork_ = false;
    std::string openAfterExport_;            // a photo chosen while an export ran
    std::string keptSource_;                 // the original of a photo saved over
    std::function<void()> quitAfterSave_;
    std::function<void(const std::string&)> outputOpener_;
    std::shared_ptr<std::function<void()>> exportHook_;
    std::shared_ptr<platform::ui::SharingServicePicker> sharingPicker_;
};

}  // namespace screen
