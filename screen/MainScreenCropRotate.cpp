// The crop and rotate panels: the crop frame's ratio, orientation and four
// fields, applying the crop to the working picture, quarter turns, the fine
// angle and the flips. What they change reaches the preview and the export
// through the crop settings, croppedRect and the rotation record.

#include <cmath>
#include <cstdio>

#include "controls/OnlyDecimalNumberFormatter.h"
#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/FilterCustomization.h"
#include "engine/Utils.h"
#include "resources/ImageResources.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

const Color kInactiveTitle(232 / 255.0, 227 / 255.0, 227 / 255.0, 1);

engine::Utils& utils() { return engine::Utils::sharedUtils(); }

std::shared_ptr<engine::CropObject> cropSettings() { return engine::ApplicationState::shared().cropObject(); }

// A whole number of the field, 0 for none.
long fieldValue(const TextField* field) {
    if (!field) return 0;
    const double v = field->doubleValue();
    return std::isfinite(v) ? long(v) : 0;
}

void setField(TextField* field, long value) {
    if (field) field->setStringValue(std::to_string(value));
}

// Angles are kept within one turn, so a full turn is no change.
float withinTurn(float angle) {
    const float a = std::fmod(angle, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

}  // namespace

// ---- Entering the panels

bool MainScreenViewController::enterToolPanel(int mode) {
    MainScreenState& s = state_;
    if (!s.inputImage || s.isRunningAlgorithm || s.toolType == mode) return false;
    // Kept as it stands when one panel opens over another; a value still
    // being typed is the mode's too.
    if (!lookingPanelShown()) {
        applyTypedValues();
        keepModeForPanel();
    }
    panelFromMode_ = shownMode();
    toolColumnOpen_ = true;
    if (outlets_.tblMenuItems) outlets_.tblMenuItems->reloadData();
    setupRightSettingOptionWithSelectionIndex(mode);
    showHideRightMenu();
    return true;
}

void MainScreenViewController::btnCropToolTapped(Object*) { enterToolPanel(ToolTypeCrop); }
void MainScreenViewController::btnRotateToolTapped(Object*) { enterToolPanel(ToolTypeRotate); }

// ---- Crop

void MainScreenViewController::showCropOrientation(bool portrait) {
    MainScreenOutlets& o = outlets_;
    auto look = [](Button* b, bool on, const char* title) {
        if (!b) return;
        b->setState(on ? ControlStateValueOn : ControlStateValueOff);
        b->setImage(resources::imageNamed(on ? "landscape_active.png" : "landscape_inactive.png"));
        engine::Utils::sharedUtils().setButtonTitleFor(b, title, on ? Color::white() : kInactiveTitle);
    };
    look(o.btnPortraitOrientation, portrait, "Portrait");
    look(o.btnLandScapeOrientation, !portrait, "Landscape");
}

void MainScreenViewController::setupViewForCropFilter(bool) {
    MainScreenOutlets& o = outlets_;
    auto crop = cropSettings();
    if (!crop) return;
    const int32_t ratio = crop->cropRatioIndex, orientation = crop->cropOrinetationIndex;
    const Rect box = engine::FilterCustomization::sharedInstance().getExtendRectForSelectedCropRatio(
        ratio, orientation, crop->cropContanerSize);
    if (o.txtCropRatio) o.txtCropRatio->setStringValue(cropRatioName(ratio));
    showCropOrientation(orientation != 0);
    integerFormatter_ = std::make_shared<controls::OnlyIntegerValueFormatter>();
    for (TextField* f : {o.txtCrop_x, o.txtCrop_y, o.txtCrop_width, o.txtCrop_height})
        if (f) f->setFormatter(integerFormatter_);
    showCropFields(box);
    crop->cropRect = box;
    if (o.touchDrawView) o.touchDrawView->drawCropRect(box);
}

// The frame's x, y, width and height, truncated, in the fields and steppers.
void MainScreenViewController::showCropFields(const Rect& r) {
    MainScreenOutlets& o = outlets_;
    const long values[] = {long(r.x()), long(r.y()), long(r.width()), long(r.height())};
    TextField* fields[] = {o.txtCrop_x, o.txtCrop_y, o.txtCrop_width, o.txtCrop_height};
    Stepper* steppers[] = {o.stepperCrop_x, o.stepperCrop_y, o.stepperCrop_w, o.stepperCrop_h};
    for (int i = 0; i < 4; ++i) {
        setField(fields[i], values[i]);
        if (steppers[i]) steppers[i]->setDoubleValue(double(values[i]));
    }
}

bool MainScreenViewController::cropIsApplied() const {
    return outlets_.btnApplyCropEffect && outlets_.btnApplyCropEffect->isHidden();
}

void MainScreenViewController::btnPortraitTapped(Object*) {
    if (cropIsApplied()) btnResetCurrentEffectTapped(nullptr);
    auto crop = cropSettings();
    if (!crop || crop->cropOrinetationIndex != 0) return;
    crop->cropOrinetationIndex = 1;
    showCropOrientation(true);
    setupViewForCropFilter(true);
}

void MainScreenViewController::btnLandscapeTapped(Object*) {
    if (cropIsApplied()) btnResetCurrentEffectTapped(nullptr);
    auto crop = cropSettings();
    if (!crop || crop->cropOrinetationIndex != 1) return;
    crop->cropOrinetationIndex = 0;
    showCropOrientation(false);
    setupViewForCropFilter(true);
}

void MainScreenViewController::stepperCropTapped(Object* sender) {
    if (cropIsApplied()) btnResetCurrentEffectTapped(nullptr);
    auto* stepper = dynamic_cast<Stepper*>(sender);
    if (!stepper) return;
    MainScreenOutlets& o = outlets_;
    TextField* field = nullptr;
    switch (stepper->tag()) {
        case 1: field = o.txtCrop_x; break;
        case 2: field = o.txtCrop_y; break;
        case 3: field = o.txtCrop_width; break;
        case 4: field = o.txtCrop_height; break;
        default: return;
    }
    setField(field, long(stepper->intValue()));
    cropRectValueChangeWithTextFiled(field);
}

// A value that does not fit is brought to the nearest that does, the other
// fields kept: a position inside the preview with the frame's size still
// on it, a size of at least one point reaching no further than the edge;
// under a ratio the partner size follows and is held inside too.
void MainScreenViewController::cropRectValueChangeWithTextFiled(TextField* field) {
    MainScreenOutlets& o = outlets_;
    const bool isX = field == o.txtCrop_x, isY = field == o.txtCrop_y;
    const bool isW = field == o.txtCrop_width, isH = field == o.txtCrop_height;
    if (!field || !(isX || isY || isW || isH)) return;
    const Size view = previewViewSize();
    const long W = std::max(1L, long(view.width)), H = std::max(1L, long(view.height));
    long x = fieldValue(o.txtCrop_x), y = fieldValue(o.txtCrop_y);
    long w = fieldValue(o.txtCrop_width), h = fieldValue(o.txtCrop_height);
    if (isX) x = std::clamp(x, 0L, std::max(0L, W - std::clamp(w, 1L, W)));
    if (isY) y = std::clamp(y, 0L, std::max(0L, H - std::clamp(h, 1L, H)));
    auto crop = cropSettings();
    const bool locked = crop && crop->cropRatioIndex > 0 && (isW || isH);
    const float m = locked ? engine::FilterCustomization::sharedInstance().getHeightMultiplierRatioForCropRatio(
                                 crop->cropRatioIndex, crop->cropOrinetationIndex, crop->cropRect.size)
                           : 1.0f;
    if (isW) {
        long most = W - x;
        if (locked && m > 0) most = std::min(most, long(float(H - y) / m));
        w = std::clamp(w, 1L, std::max(1L, most));
        if (locked) h = std::max(1L, long(float(w) * m));
    }
    if (isH) {
        long most = H - y;
        if (locked && m > 0) most = std::min(most, long(float(W - x) * m));
        h = std::clamp(h, 1L, std::max(1L, most));
        if (locked && m > 0) w = std::max(1L, long(float(h) / m));
    }
    const long shown[] = {x, y, w, h};
    TextField* fields[] = {o.txtCrop_x, o.txtCrop_y, o.txtCrop_width, o.txtCrop_height};
    for (int i = 0; i < 4; ++i) {
        if (!fields[i] || !(fields[i] == field || locked)) continue;
        if (fields[i]->stringValue() != std::to_string(shown[i])) setField(fields[i], shown[i]);
    }
    resetTimerToPerformActionLater();
}

// Once per burst of edits, on the next turn of the event loop; the crop's
// own timer, so a progress display is left alone.
void MainScreenViewController::resetTimerToPerformActionLater() {
    cropFieldsApply_.schedule(0, [this] { changeExtendRectOnTextChange(); });
}

// Every field is held inside the preview, sizes at least one point, so a
// frame of no size never reaches the crop.
void MainScreenViewController::changeExtendRectOnTextChange() {
    MainScreenOutlets& o = outlets_;
    const Size view = previewViewSize();
    const double W = std::max(1.0, view.width), H = std::max(1.0, view.height);
    const double x = std::clamp(double(fieldValue(o.txtCrop_x)), 0.0, W - 1);
    const double y = std::clamp(double(fieldValue(o.txtCrop_y)), 0.0, H - 1);
    const double w = std::clamp(double(fieldValue(o.txtCrop_width)), 1.0, W - x);
    const double h = std::clamp(double(fieldValue(o.txtCrop_height)), 1.0, H - y);
    const Rect r(x, y, w, h);
    showCropFields(r);
    if (auto crop = cropSettings()) crop->cropRect = r;
    if (o.touchDrawView) o.touchDrawView->drawCropRect(r);
}

void MainScreenViewController::btnApplyCropImageTapped(Object*) {
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    s.lastExportedImage = nullptr;
    cropRectUpdated();
    const Size view = previewViewSize();
    auto crop = cropSettings();
    if (!crop || view.isEmpty()) return;
    Rect r = crop->cropRect.intersection(Rect(PointZero, view));
    if (r.width() < 1 || r.height() < 1) return;
    s.croppedRect = utils().convertedRectToPercentBase(r, view);
    s.isCroppApplied = true;
    keptCrop_.reset();
    resizeImageToApsectFit();
    if (o.touchDrawView) o.touchDrawView->clear();
    if (o.imgvwAfterBokesh) o.imgvwAfterBokesh->setImage(s.resizedInputImage);
    if (o.btnApplyCropEffect) {
        o.btnApplyCropEffect->setEnabled(false);
        o.btnApplyCropEffect->setHidden(true);
    }
    if (o.btnResetCropEffect) o.btnResetCropEffect->setHidden(false);
}

void MainScreenViewController::resetCropRectSettings() {
    MainScreenState& s = state_;
    const Size view = previewViewSize();
    auto fractions = [&](const Rect& r) { return view.isEmpty() ? Rect() : utils().convertedRectToPercentBase(r, view); };
    if (s.isCroppApplied) {
        setupRightSettingOptionWithSelectionIndex(s.toolType);
        if (auto crop = cropSettings()) s.croppedRect = fractions(crop->cropRect);
        s.isCroppApplied = false;
        keptCrop_.reset();
        return;
    }
    keptCrop_.reset();
    auto crop = std::make_shared<engine::CropObject>();
    crop->cropRect = Rect(20, 20, view.width - 40, view.height - 40);
    crop->cropContanerSize = view;
    engine::ApplicationState::shared().setCropObject(crop);
    setupViewForCropFilter(true);
    s.croppedRect = fractions(crop->cropRect);
}

// ---- Rotate and flip

void MainScreenViewController::handleSliderRotateAngle(Object*) {
    MainScreenOutlets& o = outlets_;
    if (o.sliderRoateAngle) state_.rotateObject.variationAngle = float(o.sliderRoateAngle->intValue());
    if (o.txtRoateAngle) {
        char text[32];
        std::snprintf(text, sizeof text, "%.00f", double(state_.rotateObject.variationAngle));
        o.txtRoateAngle->setStringValue(text);
    }
    resizeImageToApsectFit();
}

// The left button steps 0, 90, 180, 270, a full turn; the right one back.
float MainScreenViewController::quarterTurnLeft(float a) {
    if (a < 0 || a == 360) return 90;
    if (a == 0) return 90;
    if (a <= 90) return a == 90 ? 180 : 90;
    if (a <= 180) return a == 180 ? 270 : 180;
    if (a <= 270) return a == 270 ? 360 : 270;
    if (a < 360) return 360;
    return a;
}

float MainScreenViewController::quarterTurnRight(float a) {
    if (a < 0) return a;
    if (a == 0 || a >= 360) return 270;
    if (a <= 90) return 0;
    if (a <= 180) return 90;
    if (a <= 270) return 180;
    return 270;
}

void MainScreenViewController::applyQuarterTurn(float angle) {
    MainScreenOutlets& o = outlets_;
    // A full turn is kept as none, so it marks no change.
    state_.rotateObject.angle = withinTurn(angle);
    state_.rotateObject.variationAngle = 0;
    // The flips turn with the picture: each button shows what is on screen now.
    showFlipButtons();
    if (o.sliderRoateAngle) o.sliderRoateAngle->setDoubleValue(0);
    if (o.txtRoateAngle && o.sliderRoateAngle) {
        char text[32];
        std::snprintf(text, sizeof text, "%.00f", o.sliderRoateAngle->doubleValue());
        o.txtRoateAngle->setStringValue(text);
    }
    resizeImageToApsectFit();
}

void MainScreenViewController::btnRotateLeftTapped(Object*) {
    applyQuarterTurn(quarterTurnLeft(state_.rotateObject.angle));
}

void MainScreenViewController::btnRotateRightTapped(Object*) {
    applyQuarterTurn(quarterTurnRight(state_.rotateObject.angle));
}

// The record flips the photo and then turns it, which stored records and
// the export rely on. After a quarter or three-quarter turn the photo lies
// across the screen, so a mirror of what the user sees left to right is the
// photo's own top-to-bottom flip, and the other way round.
bool& MainScreenViewController::flipOnScreen(bool leftRight) {
    engine::RotateObject& r = state_.rotateObject;
    const bool across = std::lround(r.angle / 90) % 2 != 0;
    return leftRight != across ? r.isFlipH : r.isFlipV;
}

void MainScreenViewController::showFlipButtons() {
    MainScreenOutlets& o = outlets_;
    if (Button* b = o.btnFlipH) {
        const bool on = flipOnScreen(true);
        b->setState(on ? ControlStateValueOn : ControlStateValueOff);
        b->setImage(resources::imageNamed(on ? "flip_left_sel.png" : "flip_left.png"));
    }
    if (Button* b = o.btnFlipV) {
        const bool on = flipOnScreen(false);
        b->setState(on ? ControlStateValueOn : ControlStateValueOff);
        b->setImage(resources::imageNamed(on ? "flip_right_sel.png" : "flip_right.png"));
    }
}

void MainScreenViewController::btnFlipHorizontallyTapped(Object* sender) {
    auto* b = dynamic_cast<Button*>(sender);
    flipOnScreen(true) = b && b->state() == ControlStateValueOn;
    showFlipButtons();
    resizeImageToApsectFit();
}

void MainScreenViewController::btnFlipVerticallyTapped(Object* sender) {
    auto* b = dynamic_cast<Button*>(sender);
    flipOnScreen(false) = b && b->state() == ControlStateValueOn;
    showFlipButtons();
    resizeImageToApsectFit();
}

// The flip buttons show the flags they set, so they are turned off with them.
void MainScreenViewController::resetRotateSettings() {
    MainScreenOutlets& o = outlets_;
    engine::RotateObject& r = state_.rotateObject;
    r.isFlipH = r.isFlipV = false;
    showFlipButtons();
    if (o.sliderRoateAngle) o.sliderRoateAngle->setDoubleValue(0);
    r.angle = 0;
    r.variationAngle = 0;
    handleSliderRotateAngle(o.sliderRoateAngle);
}

void MainScreenViewController::adjustRotateview() { handleSliderRotateAngle(outlets_.sliderRoateAngle); }

}  // namespace screen
