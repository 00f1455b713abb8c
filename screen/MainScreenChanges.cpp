// What the close button and Quit ask about: the edit state now against the
// state of the last save, or, for a photo not saved yet, against the state
// the photo was laid in when it opened. Both are values of one kind,
// compared by one ==; roads keep no flags for it.

#include "engine/ApplicationState.h"
#include "engine/Utils.h"
#include "platform/ui/NotificationCenter.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;

namespace {

int32_t modeOf(int32_t toolType) { return toolType == ToolTypeCustomErase ? ToolTypeCustom : toolType; }

// A band spans the preview along its length whatever its size, so only its
// place across it is a shape.
Rect across(const Rect& band, bool horizontal) {
    return horizontal ? Rect(0, band.y(), 0, band.height()) : Rect(band.x(), 0, band.width(), 0);
}

}  // namespace

ModeParts MainScreenViewController::currentModeParts() const {
    const MainScreenState& s = state_;
    ModeParts p;
    p.mode = modeOf(s.toolType);
    switch (p.mode) {
        case ToolTypeOverlay: {
            // The tool fits the shape to its size as it lays it, so its own
            // record, not the one it was handed, is the shape on screen.
            const tools::ImageWatermarkView* tool = outlets_.imageWatermarkView;
            p.overlay = tool && tool->overlayObj() ? tool->overlayObj() : s.overlayObj;
            p.sliders = createPresetObjectFromSettingWithTitle("");
            break;
        }
        case ToolTypeAutoRect:
            p.autoRect = s.autoFindRect;
            // The rectangle's report reaches the screen 0.2 s after a drag.
            if (const tools::TouchDrawView* host = outlets_.touchDrawView; host && host->autoRectvw())
                if (const Size size = previewViewSize(); !size.isEmpty())
                    p.autoRect = engine::Utils::sharedUtils().convertedRectToPercentBase(host->getAutoRect(), size);
            p.sliders = createPresetObjectFromSettingWithTitle("");
            break;
        case ToolTypeFace: p.sliders = createPresetObjectFromSettingWithTitle(""); break;
        case ToolTypeBlend: {
            const tools::TouchDrawView* host = outlets_.touchDrawView;
            if (const tools::BlendRectView* band = host ? host->blendRectvw() : nullptr)
                if (!band->countainerFrame().size.isEmpty())
                    p.blendBand = engine::Utils::sharedUtils().convertedRectToPercentBase(
                        band->outerRectFrame(), band->countainerFrame().size);
            break;
        }
        case ToolTypeCustom: {
            // The centre the mask brush picks; the shapes and the preview give it elsewhere.
            const engine::CoreFilterObject live = createPresetObjectFromSettingWithTitle("");
            if (live.motionBlurAmount.floatValue() != 0 || live.motionRadialTwist.floatValue() != 0)
                p.zoomCentre = s.motionBlurCenter;
            break;
        }
        default: break;
    }
    return p;
}

EditState MainScreenViewController::currentEditState() const {
    const MainScreenState& s = state_;
    EditState e;
    const auto& records = s.arrSavedSlidersSettingsObjects;
    for (size_t m = 0; m < e.modeSettings.size() && m < records.size(); ++m) e.modeSettings[m] = records[m];
    // The mode's sliders are its record as the next render stores it.
    if (const int32_t mode = modeOf(s.toolType); mode >= 0 && mode < int32_t(e.modeSettings.size()))
        e.modeSettings[size_t(mode)] = createPresetObjectFromSettingWithTitle("");
    e.ovalRect = s.ovalRect;
    Rect hOuter = s.hLineRectOuter, hInner = s.hLineRectInner, vOuter = s.vLineRectOuter, vInner = s.vLineRectInner;
    // A shape the tool on screen has moved is kept as the tool reports it,
    // a second after the drag: until then the tool's own shape is the one.
    const tools::TouchDrawView* host = outlets_.touchDrawView;
    const Size size = previewViewSize();
    if (host && !size.isEmpty()) {
        engine::Utils& utils = engine::Utils::sharedUtils();
        if (s.toolType == ToolTypeCircular && host->oval()) e.ovalRect = utils.convertedRectToPercentBase(host->getOvalRect(), size);
        if ((s.toolType == ToolTypeHorizontal || s.toolType == ToolTypeVertical) && host->lineRectvw()) {
            Rect& outer = s.toolType == ToolTypeHorizontal ? hOuter : vOuter;
            Rect& inner = s.toolType == ToolTypeHorizontal ? hInner : vInner;
            outer = utils.convertedRectToPercentBase(host->getLineRectOuterRect(), size);
            inner = utils.convertedRectToPercentBase(host->getLineRectInnerRect(), size);
        }
    }
    e.hLineRectOuter = across(hOuter, true);
    e.hLineRectInner = across(hInner, true);
    e.vLineRectOuter = across(vOuter, false);
    e.vLineRectInner = across(vInner, false);
    e.edgeStrokes = s.arrDrawedPointsForAutoEdgeOption;
    e.customStrokes = s.arrDrawedPointsForCustomBrushOption;
    e.autoFocus = s.isAutofindFilterApplied || autoFocusRequests_.isBusy();
    e.crop = appliedCrop();
    e.rotate = s.rotateObject;
    e.watermarks = watermarkValues();
    e.blend = currentBlendSettings();
    // A panel shows the mode it was opened over as its save writes it.
    e.current = lookingPanelShown() && panelKeep_ ? panelKeep_->parts : currentModeParts();
    return e;
}

// The crop a save writes: the applied one, or the one the crop tool keeps
// while it shows the whole photo.
std::optional<Rect> MainScreenViewController::appliedCrop() const {
    if (state_.isCroppApplied) return state_.croppedRect;
    return keptCrop_;
}

int32_t MainScreenViewController::shownMode() const {
    return lookingPanelShown() ? panelFromMode_ : modeOf(state_.toolType);
}

bool MainScreenViewController::lookingPanelShown() const { return isLookingPanel(state_.toolType); }

// Taken before the panel's set-up empties the mask and resets the sliders.
// A shape's mask is drawn from the tool now, its first report may be still
// to come; a mask other work is still making is not these parts' one.
void MainScreenViewController::keepModeForPanel() {
    const MainScreenState& s = state_;
    PanelKeep keep;
    keep.rotate = s.rotateObject;
    keep.crop = appliedCrop();
    keep.parts = currentModeParts();
    keep.laid = laidModeParts_;
    keep.snapshot = createPresetObjectFromSettingWithTitle("");
    const std::optional<ImageRef> drawn = shapeMaskDrawnNow();
    keep.mask = drawn.value_or(s.maskImage);
    if (keep.parts.mode == ToolTypeOverlay) {
        // The overlay's picture is the shape of its last report, as a save in the mode writes it.
        keep.overlay = s.overlayImage;
        keep.parts.overlay = s.overlayObj;
    }
    if (keep.parts.mode == ToolTypeBlend) keep.blend = currentBlendSettings();
    const bool idle = !maskRequests_.isBusy() && !autoFocusRequests_.isBusy() && !modeStepsPending();
    keep.complete = drawn || (idle && (keep.parts.mode != ToolTypeOverlay || (keep.overlay && keep.mask)));
    panelKeep_ = std::move(keep);
}

// A mode entered since the save lays its own parts afresh: that is no edit.
// The file holds the picture of the mode it was saved in: another mode's
// kept edits are in no file, so once that mode shows them they are compared
// with what the program lays for it; until then only a change since the
// save counts.
EditState MainScreenViewController::referenceState() const {
    EditState reference = savedState_ ? *savedState_ : laidState_;
    const ModeParts& laid = lookingPanelShown() && panelKeep_ ? panelKeep_->laid : laidModeParts_;
    if (!savedState_ || reference.current.mode != laid.mode) reference.current = laid;
    if (savedState_ && shownMode() != savedState_->current.mode) reference.takeModeFrom(laidState_, shownMode());
    return reference;
}

bool MainScreenViewController::isChangesMade() const {
    return savedEditsUnknown_ || currentEditState() != referenceState();
}

bool MainScreenViewController::editsSaved() const {
    return savedState_ && !savedEditsUnknown_ && currentEditState() == referenceState();
}

bool MainScreenViewController::hasUnsavedChanges() const {
    return engine::ApplicationState::shared().selectedImageFile() && isChangesMade();
}

void MainScreenViewController::layModeParts() { laidModeParts_ = currentModeParts(); }

// A shape laid when its mode first shows is the program's, not an edit:
// the opened state takes it, and so does a save made before it was laid.
void MainScreenViewController::keepLaidShapes() {
    const MainScreenState& s = state_;
    for (EditState* kept : {&laidState_, savedState_ ? &*savedState_ : nullptr}) {
        if (!kept) continue;
        if (kept->ovalRect == Rect()) kept->ovalRect = s.ovalRect;
        if (kept->hLineRectOuter == Rect()) {
            kept->hLineRectOuter = across(s.hLineRectOuter, true);
            kept->hLineRectInner = across(s.hLineRectInner, true);
        }
        if (kept->vLineRectOuter == Rect()) {
            kept->vLineRectOuter = across(s.vLineRectOuter, false);
            kept->vLineRectInner = across(s.vLineRectInner, false);
        }
    }
}

void MainScreenViewController::layOverlayAfresh() {
    const ModeParts parts = currentModeParts();
    if (laidModeParts_.mode != parts.mode) return layModeParts();
    laidModeParts_.overlay = parts.overlay;
}

void MainScreenViewController::restoreKeptCrop() {
    if (!keptCrop_) return;
    state_.croppedRect = *keptCrop_;
    state_.isCroppApplied = true;
    keptCrop_.reset();
    resizeImageToApsectFit();
}

void MainScreenViewController::layOpenedState() {
    // A panel's kept mode belongs to the photo it was opened over.
    panelKeep_.reset();
    laidState_ = currentEditState();
    layModeParts();
}

// A value typed into a field waits half a second for its apply: one still
// waiting is applied now, so it lands in the mode it was typed for.
void MainScreenViewController::applyTypedValues() {
    for (auto& [field, apply] : typedValueApplies_)
        if (apply) apply->performNow();
    cropFieldsApply_.performNow();
    if (tools::TextWatermarkView* text = outlets_.textWatermarkView) text->applyTypedValues();
    if (tools::ImageWatermarkView* overlay = outlets_.imageWatermarkView) overlay->applyTypedValues();
}

bool MainScreenViewController::typedValuePending() const {
    for (const auto& [field, apply] : typedValueApplies_)
        if (apply && apply->isPending()) return true;
    return cropFieldsApply_.isPending();
}

// The typed values and the text box being typed, in whatever mode, become
// part of the state before anything compares or saves it.
void MainScreenViewController::bringPendingInputIn() {
    applyTypedValues();
    platform::ui::NotificationCenter::defaultCenter().postNotificationName(kNotificationSaveChnagesUnsaved);
}

}  // namespace screen
