// The settings snapshot: a settings record read from the sliders, stored as
// the current mode's record and restored into the sliders on mode entry.

#include <QDateTime>
#include <QLocale>

#include "engine/Utils.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

engine::BoxedFloat valueOf(const Slider* slider, const engine::BoxedFloat& absent) {
    return slider ? engine::BoxedFloat(slider->floatValue()) : absent;
}

void restore(Slider* slider, const engine::BoxedFloat& value) {
    if (slider) slider->setDoubleValue(value.floatValue());
}

}  // namespace

// "hh" with "AP" in the pattern is the twelve-hour clock.
std::string MainScreenViewController::presetDateString(const QDateTime& when) {
    return QLocale::c().toString(when, QStringLiteral("MMM-dd-yyyy hh:mm:s AP")).toStdString();
}

engine::CoreFilterObject MainScreenViewController::createPresetObjectFromSettingWithTitle(
    const std::string& title) const {
    const MainScreenOutlets& o = outlets_;
    engine::CoreFilterObject r;
    r.strPresetTitle = title;
    r.dateString = presetDateString(QDateTime::currentDateTime());
    r.blurAmount = valueOf(o.sliderBlurAmount, r.blurAmount);
    r.edgeblurAmount = valueOf(o.sliderEdgeBlurAmount, r.edgeblurAmount);
    r.vignetteAmount = valueOf(o.sliderVignette, r.vignetteAmount);
    r.contrastAmount = valueOf(o.sliderContrast, r.contrastAmount);
    r.highlightsAmount = valueOf(o.sliderHighlights, r.highlightsAmount);
    r.saturationAmount = valueOf(o.sliderSaturation, r.saturationAmount);
    r.warmthAmount = valueOf(o.sliderWarmth, r.warmthAmount);
    r.motionBlurAmount = valueOf(o.sliderMotionBlurAmount, r.motionBlurAmount);
    r.motionRadialTwist = valueOf(o.sliderMotionRadialTwist, r.motionRadialTwist);
    r.motionLinearAngle = valueOf(o.sliderMotionLinearAngle, r.motionLinearAngle);
    r.motionBlurType = o.btnLinear && o.btnLinear->state() != 0 ? 0 : 1;
    r.motionblurCenter = state_.motionBlurCenter;
    r.inFocusBrightness = valueOf(o.sliderInFocusBrightness, r.inFocusBrightness);
    r.inFocusSharpness = valueOf(o.sliderInFocusSharpness, r.inFocusSharpness);
    r.inFocusClarity = valueOf(o.sliderInFocusClarity, r.inFocusClarity);
    r.inFocusVividness = valueOf(o.sliderInFocusVividness, r.inFocusVividness);
    r.inFocusWarmth = valueOf(o.sliderInFocusWarmth, r.inFocusWarmth);
    if (o.colorPickerVignette) r.colorVignette = o.colorPickerVignette->color();
    r.brushDiameter = valueOf(o.sliderBrushDiameter, r.brushDiameter);
    r.brushHardness = valueOf(o.sliderBrushHardness, r.brushHardness);
    r.brushDiameterAuto = valueOf(o.sliderBrushSizeAuto, r.brushDiameterAuto);
    return r;
}

// Modes from 5 up, and the eraser (11), keep no settings of their own.
void MainScreenViewController::updateCurrentCoreFilterObject(const engine::CoreFilterObject& settings) {
    auto& records = state_.arrSavedSlidersSettingsObjects;
    const int32_t mode = state_.toolType;
    if (mode >= 0 && mode < 5 && size_t(mode) < records.size()) records[size_t(mode)] = settings;
}

void MainScreenViewController::updateCoreSettingObject() {
    updateCurrentCoreFilterObject(createPresetObjectFromSettingWithTitle(""));
}

// The sliders and the zoom blur's centre, as a panel opened over the mode
// found them: every mode's set-up resets them, a mode that keeps no record
// (the overlay) has none to bring them back, and a panel opened to look
// must leave the mode as it was.
void MainScreenViewController::restoreAfterPanel(const engine::CoreFilterObject& r) {
    restoreSlidersFrom(r);
    restoreMotionSliders(r);
    state_.motionBlurCenter = r.motionblurCenter;
}

// The motion sliders, the vignette colour and the motion type are left as they are.
void MainScreenViewController::updateSliderWithCurrentSavedSettingObject() {
    if (const engine::CoreFilterObject* r = currentModeRecord()) restoreSlidersFrom(*r);
}

// The mode's set-up reset the motion sliders: a mode shown again has its
// own back, or leaving it and coming back would lose its motion blur.
void MainScreenViewController::restoreModeMotion() {
    if (const engine::CoreFilterObject* r = currentModeRecord()) restoreMotionSliders(*r);
}

const engine::CoreFilterObject* MainScreenViewController::currentModeRecord() const {
    const auto& records = state_.arrSavedSlidersSettingsObjects;
    const int32_t mode = state_.toolType;
    return mode >= 0 && mode < 5 && size_t(mode) < records.size() ? &records[size_t(mode)] : nullptr;
}

void MainScreenViewController::restoreMotionSliders(const engine::CoreFilterObject& r) {
    MainScreenOutlets& o = outlets_;
    restore(o.sliderMotionBlurAmount, r.motionBlurAmount);
    restore(o.sliderMotionRadialTwist, r.motionRadialTwist);
    restore(o.sliderMotionLinearAngle, r.motionLinearAngle);
    setAllTextsForSliders();
}

void MainScreenViewController::restoreSlidersFrom(const engine::CoreFilterObject& r) {
    MainScreenOutlets& o = outlets_;
    restore(o.sliderBlurAmount, r.blurAmount);
    restore(o.sliderEdgeBlurAmount, r.edgeblurAmount);
    restore(o.sliderVignette, r.vignetteAmount);
    restore(o.sliderContrast, r.contrastAmount);
    restore(o.sliderHighlights, r.highlightsAmount);
    restore(o.sliderSaturation, r.saturationAmount);
    restore(o.sliderWarmth, r.warmthAmount);
    restore(o.sliderInFocusBrightness, r.inFocusBrightness);
    restore(o.sliderInFocusSharpness, r.inFocusSharpness);
    restore(o.sliderInFocusClarity, r.inFocusClarity);
    restore(o.sliderInFocusVividness, r.inFocusVividness);
    restore(o.sliderInFocusWarmth, r.inFocusWarmth);
    restore(o.sliderBrushDiameter, r.brushDiameter);
    restore(o.sliderBrushHardness, r.brushHardness);
    restore(o.sliderBrushSizeAuto, r.brushDiameterAuto);
    setAllTextsForSliders();
}

}  // namespace screen
