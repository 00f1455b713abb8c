// The tools' geometry glue: every shape is kept in fractions of the preview
// view, so a mode entry or a resized window lays the same shape, and the
// same painted strokes, over the same part of the photograph.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/Utils.h"
#include "screen/MainScreenViewController.h"
#include "screen/ShapeLaying.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kShapeSettle = 0.02, kStrokeReplay = 1.0, kBrushReapply = 0.5;

engine::Utils& utils() { return engine::Utils::sharedUtils(); }

}  // namespace

Size MainScreenViewController::previewViewSize() const {
    return outlets_.imgvwAfterBokesh ? outlets_.imgvwAfterBokesh->frame().size : SizeZero;
}

// ---- Default shapes

Rect MainScreenViewController::initialBoundedRectForOval() const {
    const Size size = previewViewSize();
    if (size.isEmpty()) return state_.ovalRect;
    return utils().convertedRectToPercentBase(defaultOvalFrame(size), size);
}

Rect MainScreenViewController::initialBoundedRectForHline() {
    const Size size = previewViewSize();
    if (size.isEmpty()) return state_.hLineRectOuter;
    const BandRects band = defaultHorizontalBand(size);
    state_.hLineRectOuter = utils().convertedRectToPercentBase(band.outer, size);
    state_.hLineRectInner = utils().convertedRectToPercentBase(band.inner, size);
    return state_.hLineRectOuter;
}

Rect MainScreenViewController::initialBoundedRectForVline() {
    const Size size = previewViewSize();
    if (size.isEmpty()) return state_.vLineRectOuter;
    const BandRects band = defaultVerticalBand(size);
    state_.vLineRectOuter = utils().convertedRectToPercentBase(band.outer, size);
    state_.vLineRectInner = utils().convertedRectToPercentBase(band.inner, size);
    return state_.vLineRectOuter;
}

Rect MainScreenViewController::initialBoundedRectForOverlay() const {
    const Size size = previewViewSize();
    if (size.isEmpty()) return Rect();
    return utils().convertedRectToPercentBase(defaultOverlayFrame(size), size);
}

void MainScreenViewController::loadInitialSettingForTools() {
    MainScreenState& s = state_;
    if (previewViewSize().isEmpty()) return;
    // The shapes are laid when their mode first shows, on the preview as it
    // is then: the settings column a chosen mode widens makes it narrower.
    s.ovalRect = Rect();
    s.hLineRectOuter = s.hLineRectInner = s.vLineRectOuter = s.vLineRectInner = Rect();
    clearToolMasks();
    engine::AddOverlayObject overlay;
    overlay.alpha = 100;
    overlay.bgcolor = Color::white();
    overlay.angle = 0;
    overlay.boundedRect = initialBoundedRectForOverlay();
    overlay.imgName = std::string();
    overlay.percentSize = 100;
    s.overlayObj = overlay;
}

// ---- Laying a mode's tool over the preview

void MainScreenViewController::cancelModeSteps() {
    ModeSteps& m = modeSteps_;
    for (dispatch::DelayedPerform* step :
         {&m.shapeSettle, &m.canvasReplay, &m.brushReapply, &m.cropReport})
        step->cancel();
}

bool MainScreenViewController::modeStepsPending() const {
    const ModeSteps& m = modeSteps_;
    for (const dispatch::DelayedPerform* step :
         {&m.shapeSettle, &m.canvasReplay, &m.brushReapply, &m.cropReport})
        if (step->isPending()) return true;
    return false;
}

void MainScreenViewController::adjustOvalRectViews() {
    resizeImageToApsectFit();
    tools::TouchDrawView* host = outlets_.touchDrawView;
    const Size size = previewViewSize();
    if (!host || size.isEmpty()) return;
    if (state_.ovalRect.isEmpty()) {
        state_.ovalRect = initialBoundedRectForOval();
        keepLaidShapes();
    }
    const Rect oval = utils().convertedRectToFrameBase(state_.ovalRect, size);
    laidShape_ = LaidShape{size, oval, Rect()};
    host->drawOval(oval);
    modeSteps_.shapeSettle.schedule(kShapeSettle, [this, oval] { updateOvalFrameAfterDelay(oval); });
}

void MainScreenViewController::updateOvalFrameAfterDelay(const Rect& oval) {
    if (tools::TouchDrawView* host = outlets_.touchDrawView) host->setOvalRectFrameAfterDelay(oval);
    applyCustomEnhanceFilterOnPreviewImage();
}

void MainScreenViewController::adjustLineRectViews() {
    resizeImageToApsectFit();
    tools::TouchDrawView* host = outlets_.touchDrawView;
    const Size size = previewViewSize();
    if (!host || size.isEmpty()) return;
    const bool horizontal = state_.toolType == ToolTypeHorizontal;
    if ((horizontal ? state_.hLineRectOuter : state_.vLineRectOuter).isEmpty()) {
        horizontal ? initialBoundedRectForHline() : initialBoundedRectForVline();
        keepLaidShapes();
    }
    const BandRects band = relaidBand(horizontal ? state_.hLineRectOuter : state_.vLineRectOuter,
                                      horizontal ? state_.hLineRectInner : state_.vLineRectInner, horizontal, size);
    const Rect outer = band.outer, inner = band.inner;
    laidShape_ = LaidShape{size, outer, inner};
    host->updateLineRectOuterFrame(outer, inner, state_.toolType);
    modeSteps_.shapeSettle.schedule(kShapeSettle, [this, outer, inner] { updateLineRectAfterDelay(outer, inner); });
}

void MainScreenViewController::updateLineRectAfterDelay(const Rect& outer, const Rect& inner) {
    if (tools::TouchDrawView* host = outlets_.touchDrawView) host->setLineRectFrameAfterDelay(outer, inner);
    applyCustomEnhanceFilterOnPreviewImage();
}

// Both painting modes lay the canvas alike: the preview rebuilt, the mode's
// masks at its size, the mask brush view hidden, the canvas shown with the
// brush of the sliders.
void MainScreenViewController::layPaintCanvas(ImageRef& highlight, ImageRef& mask) {
    MainScreenOutlets& o = outlets_;
    resizeImageToApsectFit();
    const Size size = previewViewSize();
    MainScreenState& s = state_;
    for (ImageRef* m : {&highlight, &mask}) {
        if (!*m || size.isEmpty()) continue;
        // Scaling changes the size of the image it is given, and a render may
        // still be reading this one (often the current mask): it is scaled
        // from a second reference to its pixels, and the screen's own
        // references follow the new picture.
        const ImageRef old = *m;
        *m = utils().scaleImage(std::make_shared<Image>(*old), size);
        if (s.maskImage == old) s.maskImage = *m;
        if (s.maskImageGreen == old) s.maskImageGreen = *m;
    }
    if (o.brushImageView) o.brushImageView->setHidden(true);
    if (tools::AKPaintView* canvas = o.paintView) {
        canvas->setHidden(false);
        canvas->setToolType(state_.toolType);
    }
    layBrushFromSliders();
}

// The painting brush of the mode from its sliders as they stand: the border
// mode's size at full hardness, or the custom modes' diameter and hardness,
// erasing in mode 11 (the hardness set on brush and canvas around the rest).
void MainScreenViewController::layBrushFromSliders() {
    MainScreenOutlets& o = outlets_;
    const bool border = state_.toolType == ToolTypeEdge;
    const float hardness = border ? 1.0f
                           : o.sliderBrushHardness
                               ? float(std::round(o.sliderBrushHardness->doubleValue()) / 100.0)
                               : 0.0f;
    const Slider* width = border ? o.sliderBrushSizeAuto : o.sliderBrushDiameter;
    auto setHardness = [&] {
        if (o.paintControl) o.paintControl->setHardness(hardness);
        if (o.paintView) o.paintView->setHardness(hardness);
    };
    setHardness();
    if (o.paintControl) {
        if (width) o.paintControl->setLineWidth(width->floatValue());
        o.paintControl->setEraser(!border && state_.toolType != ToolTypeCustom);
    }
    setHardness();
}

// The kept strokes drawn again on a cleared canvas.
void MainScreenViewController::replayStrokes(const PaintSteps& steps) {
    if (tools::AKPaintView* canvas = outlets_.paintView) {
        canvas->clearDrawing();
        canvas->restoreDrawedPoints(steps);
    }
}

void MainScreenViewController::adjustPaintEraseview() {
    MainScreenState& s = state_;
    layPaintCanvas(s.maskGreenImageWithCustomPaint, s.maskImageWithCustomPaint);
    modeSteps_.canvasReplay.schedule(kStrokeReplay, [this] { drawPaintCustomAlfterDelay(); });
}

void MainScreenViewController::drawPaintCustomAlfterDelay() {
    replayStrokes(state_.arrDrawedPointsForCustomBrushOption);
    btnProcessTapped(nullptr);
    modeSteps_.brushReapply.schedule(kBrushReapply, [this] { hadleSliderBrushDiameter(nullptr); });
}

void MainScreenViewController::adjustEdgeOptionview() {
    MainScreenState& s = state_;
    s.isAutoFindEgesDrawed = false;
    layPaintCanvas(s.maskGreenImageWithEdgeOption, s.maskImageWithEdgeOption);
    if (!s.arrDrawedPointsForAutoEdgeOption.empty()) s.isAutoFindEgesDrawed = true;
    modeSteps_.canvasReplay.schedule(kStrokeReplay, [this] { drawEgdeAlfterDelay(); });
}

void MainScreenViewController::drawEgdeAlfterDelay() {
    replayStrokes(state_.arrDrawedPointsForAutoEdgeOption);
    modeSteps_.brushReapply.schedule(kBrushReapply, [this] { handleSliderBrushSizeAutoMode(nullptr); });
    // An applied Auto Focus is made again for the strokes at their new size.
    if (state_.isAutofindFilterApplied) {
        state_.isAutoFindEgesDrawed = true;
        btnAutoFindTapped(nullptr);
    }
}

void MainScreenViewController::adjustOverlayview() {
    tools::ImageWatermarkView* overlay = outlets_.imageWatermarkView;
    if (!overlay || !outlets_.imgvwAfterBokesh) return;
    overlay->setFrame(outlets_.imgvwAfterBokesh->frame());
    overlay->setHidden(false);
    overlay->setDelegate(this);
    if (state_.overlayObj) overlay->initSetupWithObject(*state_.overlayObj);
}

void MainScreenViewController::adjustTextWatermarksView() {
    if (outlets_.imgvwAfterBokesh) frameTextWatermarks(outlets_.imgvwAfterBokesh->frame());
}

// The text tool and its rendered boxes lie on the preview in every mode;
// boxes placed for another size of it are placed again for this one (the
// box being edited waits for the tool's own re-layout).
void MainScreenViewController::frameTextWatermarks(const Rect& frame) {
    tools::TextWatermarkView* text = outlets_.textWatermarkView;
    if (!text) return;
    const bool resized = text->frame().size != frame.size;
    text->setFrame(frame);
    if (View* boxes = text->vwWaterMarksContaner()) boxes->setFrame(frame);
    if (resized && !text->isEditorBoxShown()) text->updateValuesOnResizing();
}

// ---- The window's size changes

// The crop frame keeps its place on the photo whatever the preview's size:
// its points follow the preview from the size they were taken at.
void MainScreenViewController::keepCropFrameOnPhoto(engine::CropObject& crop, Size preview) {
    if (preview.isEmpty()) return;
    const Size was = crop.cropContanerSize;
    if (!was.isEmpty() && was != preview)
        crop.cropRect = frameOnPreview(crop.cropRect, was, preview);
    crop.cropContanerSize = preview;
}

// The crop settings follow the new preview: an applied crop's fractions, or
// the frame the user is shaping, become points of the new size.
void MainScreenViewController::rescaleCropToPreview() {
    MainScreenOutlets& o = outlets_;
    const Size size = previewViewSize();
    if (auto crop = engine::ApplicationState::shared().cropObject()) {
        if (state_.isCroppApplied) {
            crop->cropRect = utils().convertedRectToFrameBase(state_.croppedRect, size);
            crop->cropContanerSize = size;
        } else {
            keepCropFrameOnPhoto(*crop, size);
        }
    }
    if (o.touchDrawView && o.imgvwAfterBokesh) o.touchDrawView->setFrame(o.imgvwAfterBokesh->frame());
    if (auto crop = engine::ApplicationState::shared().cropObject(); crop && !state_.isCroppApplied && o.touchDrawView)
        o.touchDrawView->drawCropRect(crop->cropRect);
}

// Only the preview follows every step; the tools wait for the end.
void MainScreenViewController::windowisResizing() {
    resizeImageToApsectFit();
    switch (state_.toolType) {
        case ToolTypeAutoRect:
            if (outlets_.touchDrawView) outlets_.touchDrawView->setHidden(true);
            break;
        case ToolTypeCrop:
            if (outlets_.touchDrawView) outlets_.touchDrawView->setHidden(true);
            rescaleCropToPreview();
            break;
        default: break;
    }
}

void MainScreenViewController::windowEndResizing() {
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    s.isStartResizing = false;
    if (s.toolType == ToolTypeOverlay) adjustOverlayview();
    switch (s.toolType) {
        // Until the replay a mode entry armed has run, the canvas holds none
        // of the kept strokes: they stay as they are.
        case ToolTypeEdge:
            if (o.paintView && !modeSteps_.canvasReplay.isPending())
                s.arrDrawedPointsForAutoEdgeOption = o.paintView->arrDrawedPoints();
            adjustEdgeOptionview();
            break;
        case ToolTypeCustom:
        case ToolTypeCustomErase:
            if (o.paintView && !modeSteps_.canvasReplay.isPending())
                s.arrDrawedPointsForCustomBrushOption = o.paintView->arrDrawedPoints();
            adjustPaintEraseview();
            break;
        case ToolTypeCircular: adjustOvalRectViews(); break;
        case ToolTypeHorizontal:
        case ToolTypeVertical: adjustLineRectViews(); break;
        case ToolTypeCrop:
            rescaleCropToPreview();
            if (o.touchDrawView) o.touchDrawView->setHidden(false);
            break;
        case ToolTypeAutoRect:
            resizeImageToApsectFit();
            if (o.touchDrawView) {
                // The rectangle on the canvas is the newest: the report of its
                // last drag may still be on its way.
                if (const tools::AutoRectView* box = o.touchDrawView->autoRectvw()) {
                    const Size laidIn = box->containerFrame().size;
                    if (!laidIn.isEmpty()) s.autoFindRect = utils().convertedRectToPercentBase(box->rectFrame(), laidIn);
                }
                o.touchDrawView->drawAutoRect(utils().convertedRectToFrameBase(s.autoFindRect, previewViewSize()));
                o.touchDrawView->setHidden(false);
            }
            break;
        case ToolTypeTextEditor: adjustTextWatermarksView(); break;
        case ToolTypeBlend:
            placeBlendPanel();
            adjustBlendRectView();
            applyTopBottomFilter();
            break;
        default: break;
    }
}

// The blend band keeps its place on the photo: its height in fractions of
// the canvas it was laid on, spanning the new canvas as a fresh band does.
void MainScreenViewController::adjustBlendRectView() {
    tools::TouchDrawView* host = outlets_.touchDrawView;
    const tools::BlendRectView* band = host ? host->blendRectvw() : nullptr;
    if (!band) return;
    const Size was = band->countainerFrame().size, now = host->frame().size;
    if (was.isEmpty() || now.isEmpty() || was == now) return;
    const Rect r = relaidBlendBand(band->outerRectFrame(), was, now);
    // The band covers the canvas it was made on, so one is laid afresh.
    host->clear();
    host->drawBlendRect(r, ToolTypeBlend);
}

// ---- A new image

void MainScreenViewController::selectedImageChanged() {
    MainScreenState& s = state_;
    const int32_t previous = s.toolType;
    showHideRightMenu();
    btnResetTapped(nullptr);
    setupBottomSummary();
    loadInitialSettingForTools();
    // A new photo starts from no blend, as from no other tool's settings.
    if (tools::TopBottomBlendView* blend = outlets_.vwTopBottomBlend) {
        blend->resetTopSliders();
        blend->resetBottomSliders();
    }
    // Nor from another mode's sliders: a mode shown later would bring back
    // the last photo's values as if the program had laid them.
    for (size_t mode = 0; mode < s.arrSavedSlidersSettingsObjects.size(); ++mode)
        s.arrSavedSlidersSettingsObjects[mode] = initialSettingsForMode(int(mode));
    // Nor from the overlay design picked for it.
    if (PopUpButton* designs = outlets_.popupOverlayShapes; designs && !designs->itemTitles().empty())
        designs->selectItemAtIndex(0);
    resetRotateSettings();
    resetTextWatermarks();
    // The mode goes on with the new image and its tool is set up again,
    // whatever the reset lock says: a hidden canvas would leave nothing to paint on.
    if (previous == ToolTypeEdge) {
        s.toolType = ToolTypeEdge;
        s.isAutofindFilterApplied = false;
        resetCurrentEffect();
    } else if (previous == ToolTypeBlend) {
        s.toolType = ToolTypeNone;
        btnBlendToolTapped(nullptr);
    } else if (previous != ToolTypeNone) {
        setupRightSettingOptionWithSelectionIndex(previous);
        if (previous == ToolTypeOverlay) overlayImageSelectionChange(chosenOverlayDesign());
    }
    if (outlets_.btnExport) outlets_.btnExport->setEnabled(true);
    if (outlets_.btnShareService) outlets_.btnShareService->setEnabled(true);
    // The photo is as it was opened, in the mode's own look.
    layOpenedState();
}

}  // namespace screen
