// The slider groups and their resets, the full reset, and the reset that a
// newly opened image gets.

#include <algorithm>
#include <any>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <string>

#include "Algorithms/GrabCut/GrabCutManager.h"
#include "engine/ApplicationState.h"
#include "engine/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Cursor.h"
#include "resources/ImageResources.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

enum SliderGroup : unsigned { Masking = 1, Blur = 2, Motion = 4, InFocus = 8 };

struct SliderPair {
    Slider* MainScreenOutlets::*slider;
    TextField* MainScreenOutlets::*text;
    unsigned groups;
    double resetValue;
};

// Every slider with its text field, its reset groups and the value a reset gives it.
constexpr SliderPair kSliderPairs[] = {
    {&MainScreenOutlets::sliderBrushDiameter, &MainScreenOutlets::txtBrushDiameter, Masking, 40},
    {&MainScreenOutlets::sliderBrushHardness, &MainScreenOutlets::txtBrushHardness, Masking, 0},
    {&MainScreenOutlets::sliderBrushSizeAuto, &MainScreenOutlets::txtBrushSizeAuto, Masking, 20},
    {&MainScreenOutlets::sliderBlurAmount, &MainScreenOutlets::txtBlurAmount, Blur, 15},
    {&MainScreenOutlets::sliderEdgeBlurAmount, &MainScreenOutlets::txtEdgeBlurAmount, Blur, 50},
    {&MainScreenOutlets::sliderVignette, &MainScreenOutlets::txtVignette, Blur, 0},
    {&MainScreenOutlets::sliderContrast, &MainScreenOutlets::txtContrast, Blur, 0},
    {&MainScreenOutlets::sliderHighlights, &MainScreenOutlets::txtHighlights, Blur, 100},
    {&MainScreenOutlets::sliderSaturation, &MainScreenOutlets::txtSaturation, Blur, 50},
    {&MainScreenOutlets::sliderWarmth, &MainScreenOutlets::txtWarmth, Blur, 0},
    {&MainScreenOutlets::sliderMotionBlurAmount, &MainScreenOutlets::txtMotionBlurAmount, Blur | Motion, 0},
    {&MainScreenOutlets::sliderMotionRadialTwist, &MainScreenOutlets::txtMotionRadialTwist, Motion, 0},
    {&MainScreenOutlets::sliderMotionLinearAngle, &MainScreenOutlets::txtMotionLinearAngle, Motion, 0},
    {&MainScreenOutlets::sliderInFocusBrightness, &MainScreenOutlets::txtInFocusBrightness, InFocus, 0},
    {&MainScreenOutlets::sliderInFocusSharpness, &MainScreenOutlets::txtInFocusSharpness, InFocus, 0},
    {&MainScreenOutlets::sliderInFocusClarity, &MainScreenOutlets::txtInFocusClarity, InFocus, 0},
    {&MainScreenOutlets::sliderInFocusVividness, &MainScreenOutlets::txtInFocusVividness, InFocus, 50},
    {&MainScreenOutlets::sliderInFocusWarmth, &MainScreenOutlets::txtInFocusWarmth, InFocus, 0},
};

// The fields show whole numbers.
void writeText(TextField* field, const Slider* slider) {
    if (!field || !slider) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", slider->doubleValue());
    field->setStringValue(text);
}

void resetGroup(MainScreenOutlets& o, SliderGroup group) {
    for (const SliderPair& p : kSliderPairs) {
        if (!(p.groups & group) || !(o.*p.slider)) continue;
        (o.*p.slider)->setDoubleValue(p.resetValue);
        writeText(o.*p.text, o.*p.slider);
    }
}

}  // namespace

// The painting brush keeps its width and hardness until the next slider
// action; the mask brush view takes the defaults at once.
// The edge-mode and custom-paint masks, empty at the preview's size; the
// edge mode's own mask starts black.
void MainScreenViewController::clearToolMasks() {
    MainScreenState& s = state_;
    const Size size = outlets_.imgvwAfterBokesh ? outlets_.imgvwAfterBokesh->frame().size : SizeZero;
    s.maskGreenImageWithEdgeOption = Image::make(size);
    s.maskImageWithEdgeOption = engine::Utils::sharedUtils().getTransparentImageWithSize(size, Color::black());
    s.maskGreenImageWithCustomPaint = Image::make(size);
    s.maskImageWithCustomPaint = Image::make(size);
}

void MainScreenViewController::resetMaskingSliders() {
    resetGroup(outlets_, Masking);
    if (tools::VMBrushImageView* brush = outlets_.brushImageView) {
        brush->setBrushRadius(40);
        brush->setBrushHardness(0);
    }
}
void MainScreenViewController::resetBlurSliders() { resetGroup(outlets_, Blur); }
void MainScreenViewController::resetInFocusSliders() { resetGroup(outlets_, InFocus); }

void MainScreenViewController::resetMotionBlurSliders() {
    resetGroup(outlets_, Motion);
    centreMotionBlurOnPreview();
}

void MainScreenViewController::centreMotionBlurOnPreview() {
    ImageView* preview = outlets_.imgvwAfterBokesh;
    const ImageRef& image = state_.resizedInputImage;
    if (!preview || !image || preview->frame().size.isEmpty()) return;
    Point centre(image->size().width / 2, image->size().height / 2);
    state_.motionBlurCenter = engine::Utils::sharedUtils().convertedPointToPercentBase(centre, preview->frame().size);
}

void MainScreenViewController::resetAllSlidersAndTextfields() {
    resetMaskingSliders();
    resetMotionBlurSliders();
    resetInFocusSliders();
    resetBlurSliders();
    setAllTextsForSliders();
}

void MainScreenViewController::setAllTextsForSliders() {
    for (const SliderPair& p : kSliderPairs) writeText(outlets_.*p.text, outlets_.*p.slider);
}

// No mode is active afterwards, so no step a mode left pending may run.
// The sliders, the panels and the per-mode records stay as they are.
void MainScreenViewController::btnResetTapped(Object*) {
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    restoreKeptCrop();
    cancelModeSteps();
    s.maskImage = nullptr;
    s.maskImageGreen = nullptr;
    s.toolType = ToolTypeNone;
    for (ImageView* v : {o.imgvwBeforeBokesh.data(), o.imgvwAfterBokesh.data()})
        if (v) v->setImage(s.resizedInputImage);
    if (o.touchDrawView) o.touchDrawView->clear();
    if (s.grabcut) s.grabcut->resetManager();
    clearControlForBrushDrawing();
    if (o.paintView) {
        o.paintView->setHidden(true);
        o.paintView->clearDrawing();
    }
    s.isAutofindFilterApplied = false;
    clearToolMasks();
    s.arrDrawedPointsForAutoEdgeOption.clear();
    s.arrDrawedPointsForCustomBrushOption.clear();
    Cursor::arrowCursor().set();
    layModeParts();
}

// The tool host and the mask brush view hidden, the brush view's cursor
// hidden and its strokes dropped.
void MainScreenViewController::clearControlForBrushDrawing() {
    show(outlets_.touchDrawView, false);
    hideMaskBrush();
}

}  // namespace screen

// ---- Slider actions, typed values and the group and current-effect resets

namespace screen {

namespace {

// The slider's value cut to a whole number.
void writeWhole(TextField* field, const Slider* slider) {
    if (field && slider) field->setStringValue(std::to_string(int(slider->doubleValue())));
}

bool paintsWithBrush(int32_t mode) { return mode == ToolTypeCustom || mode == ToolTypeCustomErase; }

}  // namespace

void MainScreenViewController::handleSliderBlurRegion(Object*) {
    setAllTextsForSliders();
    applyCustomEnhanceFilterOnPreviewImage();
}

void MainScreenViewController::handleSliderInFocusRegion(Object* sender) { handleSliderBlurRegion(sender); }

// The painting brush takes its line width and hardness with its own class.
void MainScreenViewController::hadleSliderBrushDiameter(Object*) {
    if (!paintsWithBrush(state_.toolType)) return;
    if (outlets_.paintControl && outlets_.sliderBrushDiameter)
        outlets_.paintControl->setLineWidth(float(outlets_.sliderBrushDiameter->doubleValue()));
    writeWhole(outlets_.txtBrushDiameter, outlets_.sliderBrushDiameter);
    Cursor::arrowCursor().set();
    updateCoreSettingObject();
}

void MainScreenViewController::hadleSliderBrushHardness(Object*) {
    if (!paintsWithBrush(state_.toolType)) return;
    if (outlets_.sliderBrushHardness) {
        const float h = float(std::round(outlets_.sliderBrushHardness->doubleValue()) / 100);
        if (outlets_.paintControl) outlets_.paintControl->setHardness(h);
        if (outlets_.paintView) outlets_.paintView->setHardness(h);
    }
    writeWhole(outlets_.txtBrushHardness, outlets_.sliderBrushHardness);
    updateCoreSettingObject();
}

void MainScreenViewController::handleSliderBrushSizeAutoMode(Object*) {
    setAllTextsForSliders();
    if (outlets_.paintControl && outlets_.sliderBrushSizeAuto)
        outlets_.paintControl->setLineWidth(float(std::round(outlets_.sliderBrushSizeAuto->doubleValue())));
    writeWhole(outlets_.txtBrushSizeAuto, outlets_.sliderBrushSizeAuto);
    Cursor::arrowCursor().set();
    updateCoreSettingObject();
}

// The render takes its blur from the snapshot; the blurred copy is kept for
// its other readers. The field follows the slider, as every slider's does.
void MainScreenViewController::sliderBlurAmountValueChange(Object*) {
    updateBluredResizedInputImage();
    setAllTextsForSliders();
    btnProcessTapped(nullptr);
    updateCoreSettingObject();
}

void MainScreenViewController::vignetteColorChanged(Object*) { btnProcessTapped(nullptr); }

void MainScreenViewController::btnResetSliderSettingsTapped(Object* sender) {
    const View* view = dynamic_cast<const View*>(sender);
    switch (view ? view->tag() : -1) {
        case 0: resetMaskingSliders(); break;
        case 1: resetBlurSliders(); break;
        case 2: resetMotionBlurSliders(); break;
        case 3: resetInFocusSliders(); break;
        default: break;
    }
    handleSliderBlurRegion(nullptr);
}

void MainScreenViewController::enableResetAfterDelay() { state_.disableResetCurrentFilter = false; }

void MainScreenViewController::btnResetCurrentEffectTapped(Object*) {
    MainScreenState& s = state_;
    if (s.isRunningAlgorithm || s.disableResetCurrentFilter) return;
    std::weak_ptr<int> alive = alive_;
    dispatch::performAfterDelay(1.0, [this, alive] {
        if (!alive.expired()) enableResetAfterDelay();
    });
    s.disableResetCurrentFilter = true;
    resetCurrentEffect();
}

void MainScreenViewController::resetCurrentEffect() {
    MainScreenState& s = state_;
    s.lastExportedImage = nullptr;
    if (s.toolType == ToolTypeCrop) {
        resetCropRectSettings();
        return;
    }
    resetAllSlidersAndTextfields();
    // The mode's record goes back to its defaults too: every render stores
    // the sliders, so setting the mode up again would otherwise bring back
    // the very values the reset is meant to undo.
    if (s.toolType >= 0 && s.toolType < 5) updateCurrentCoreFilterObject(initialSettingsForMode(s.toolType));
    const Size size = outlets_.imgvwAfterBokesh ? outlets_.imgvwAfterBokesh->frame().size : SizeZero;
    switch (s.toolType) {
        case ToolTypeEdge:
            s.isAutofindFilterApplied = false;
            if (outlets_.imgvwAfterBokesh) outlets_.imgvwAfterBokesh->setImage(s.resizedInputImage);
            s.maskImage = nullptr;
            s.maskGreenImageWithEdgeOption = Image::make(size);
            s.maskImageWithEdgeOption = engine::Utils::sharedUtils().getTransparentImageWithSize(size, Color::black());
            if (outlets_.paintView) outlets_.paintView->clearDrawing();
            s.arrDrawedPointsForAutoEdgeOption.clear();
            setupRightSettingOptionWithSelectionIndex(ToolTypeEdge);
            resetAllSlidersAndTextfields();
            handleSliderBrushSizeAutoMode(nullptr);
            break;
        case ToolTypeCustom:
        case ToolTypeCustomErase:
            s.maskGreenImageWithCustomPaint = Image::make(size);
            s.maskImageWithCustomPaint = Image::make(size);
            s.maskImage = nullptr;
            if (outlets_.paintView) outlets_.paintView->clearDrawing();
            s.arrDrawedPointsForCustomBrushOption.clear();
            // The brush follows the sliders the reset has just set.
            layBrushFromSliders();
            btnProcessTapped(nullptr);
            break;
        case ToolTypeCircular:
            s.ovalRect = initialBoundedRectForOval();
            setupRightSettingOptionWithSelectionIndex(ToolTypeCircular);
            break;
        case ToolTypeHorizontal:
        case ToolTypeVertical:
            if (s.toolType == ToolTypeHorizontal)
                initialBoundedRectForHline();
            else
                initialBoundedRectForVline();
            setupRightSettingOptionWithSelectionIndex(s.toolType);
            break;
        case ToolTypeOverlay:
            if (s.overlayObj) overlayImageSelectionChange(s.overlayObj->imgName.value_or(std::string()));
            break;
        case ToolTypeRotate: resetRotateSettings(); break;
        case ToolTypeTextEditor:
            resetTextWatermarks();
            break;
        default: break;
    }
    // The mode's own parts are laid afresh, which is no edit.
    layModeParts();
}

void MainScreenViewController::controlTextDidChange(const Notification& notification) {
    if (notification.name != kControlTextDidChangeNotification) return;
    TextField* const* object = std::any_cast<TextField*>(&notification.object);
    if (!object || !*object) return;
    TextField* edited = *object;
    const bool isCrop = isCropField(edited);
    if (isCrop && cropIsApplied()) btnResetCurrentEffectTapped(nullptr);
    // One edit, one apply: each keystroke moves the field's pending apply,
    // so a value is brought into bounds once it is typed, not digit by digit.
    auto& pending = typedValueApplies_[edited];
    if (!pending) pending = std::make_unique<dispatch::DelayedPerform>();
    QPointer<TextField> weak(edited);
    pending->schedule(0.5, [this, weak, notification, isCrop] {
        if (!weak) return;
        if (isCrop)
            cropRectValueChangeWithTextFiled(weak);
        else
            changeSliderValuesAfterTextEdit(notification);
    });
}

// Return, Tab or a click elsewhere applies a crop value at once.
void MainScreenViewController::controlTextDidEndEditing(const Notification& notification) {
    TextField* const* object = std::any_cast<TextField*>(&notification.object);
    if (!object || !*object || !isCropField(*object)) return;
    auto found = typedValueApplies_.find(*object);
    if (found != typedValueApplies_.end() && found->second) found->second->performNow();
}

bool MainScreenViewController::isCropField(const TextField* field) const {
    const MainScreenOutlets& o = outlets_;
    return field && (field == o.txtCrop_x || field == o.txtCrop_y || field == o.txtCrop_width || field == o.txtCrop_height);
}

void MainScreenViewController::changeSliderValuesAfterTextEdit(const Notification& notification) {
    TextField* const* object = std::any_cast<TextField*>(&notification.object);
    if (!object || !*object) return;
    TextField* field = *object;
    MainScreenOutlets& o = outlets_;
    Slider* slider = nullptr;
    if (field == o.txtRoateAngle) slider = o.sliderRoateAngle;
    for (const SliderPair& p : kSliderPairs)
        if (o.*p.text == field) slider = o.*p.slider;
    if (!slider) {
        applyCustomEnhanceFilterOnPreviewImage();
        return;
    }
    char text[32];
    const double v = field->doubleValue();
    if (v < slider->minValue()) {
        std::snprintf(text, sizeof text, "%.0f", slider->minValue());
        field->setStringValue(text);
    } else if (v > slider->maxValue()) {
        std::snprintf(text, sizeof text, "%.0f", slider->maxValue());
        field->setStringValue(text);
    }
    slider->setDoubleValue(field->doubleValue());
    writeText(field, slider);
    if (slider == o.sliderRoateAngle) {
        state_.rotateObject.variationAngle = slider->floatValue();
        resizeImageToApsectFit();
        return;
    }
    // A typed value acts exactly as the slider's own move would.
    if (!slider->sendAction()) applyCustomEnhanceFilterOnPreviewImage();
}

}  // namespace screen
