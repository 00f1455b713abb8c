// Auto Focus in Border mode: the painted edge strokes become a trimap, the
// trimap a matte by shared-sampling matting on a third of the preview, and
// the inverted matte the FocusMask the preview renders with. The work runs
// in the background from inputs captured when it is asked for; its result
// comes back to the main thread without the worker waiting for it.

#include "Algorithms/AutoFocus.h"
#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "engine/ImageProcessing.h"
#include "engine/NSImageBitmapRep.h"
#include "engine/Utils.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

// The painting as the trimap wants it: strokes grey 128 on black.
ImageRef strokesForTrimap(const ImageRef& painting) {
    if (!painting || painting->size().isEmpty()) return nullptr;
    ImageRef onBlack = MainScreenViewController::addBackgroundToImage(painting, Color::black());
    const double grey = 128 / 255.0;
    return engine::NSImageBitmapRep::replaceColor(onBlack, Color(1, 1, 0, 1), Color(grey, grey, grey, 1));
}

const char* failureText(algorithms::AutoFocusFailure failure) {
    using F = algorithms::AutoFocusFailure;
    switch (failure) {
        case F::NoImage: return "The photo has no pixels to work on.";
        case F::TooSmall: return "The photo is too small for Auto Focus.";
        case F::NoStrokes: return "Paint over the edges of the subject first.";
        case F::TemporaryFiles: return "Its working files could not be written.";
        case F::Matting: return "The subject could not be separated from the background.";
        case F::OpenOutline:
            return "Paint the outline all the way around the subject: where it ends at the photo's edge, "
                   "it is not clear which side the subject is on.";
        case F::None: break;
    }
    return "";
}

}  // namespace

void MainScreenViewController::btnAutoFindTapped(Object*) {
    if (!state_.isAutoFindEgesDrawed) return;
    applyAutoFindEffect();
    state_.isAutofindFilterApplied = true;
}

void MainScreenViewController::applyAutoFindEffect() {
    MainScreenState& s = state_;
    if (!s.grabCutController || !s.resizedInputImage || !outlets_.paintView) return;
    setupAndShowProgressBarViewForCurrentImage();
    const ImageRef preview = s.resizedInputImage;
    const ImageRef painting = outlets_.paintView->snapshot();
    const std::shared_ptr<algorithms::CvGrabCutController> controller = s.grabCutController;
    autoFocusRequests_.setIdleHandler([this] { workAnswered(); });
    autoFocusRequests_.submit([this, preview, painting, controller]() -> std::function<void()> {
        const algorithms::AutoFocusResult result =
            algorithms::runAutoFocus(*controller, preview, strokesForTrimap(painting));
        return [this, preview, result] { autoFocusAnswered(preview, result.focusMask, int(result.failure)); };
    });
}

void MainScreenViewController::autoFocusAnswered(const ImageRef& preview, const ImageRef& focusMask, int failure) {
    MainScreenState& s = state_;
    // A result for another mode or another preview belongs to nothing on screen.
    if (s.toolType != ToolTypeEdge || s.resizedInputImage != preview || !s.isAutofindFilterApplied) {
        if (!renderRequests_.isBusy()) previewRenderAnswered();
        return;
    }
    if (!focusMask) {
        // Nothing is applied: a resize or a return to the mode does not run
        // it again, and the matte of an earlier run goes with the failure,
        // so the screen and the file both show the plain photo.
        s.isAutofindFilterApplied = false;
        const Size size = previewViewSize();
        s.maskImage = nullptr;
        s.maskGreenImageWithEdgeOption = Image::make(size);
        s.maskImageWithEdgeOption = engine::Utils::sharedUtils().getTransparentImageWithSize(size, Color::black());
        if (outlets_.imgvwAfterBokesh) outlets_.imgvwAfterBokesh->setImage(s.resizedInputImage);
        if (!renderRequests_.isBusy()) previewRenderAnswered();
        showAlertWithTitle("Can't apply Auto Focus",
                           std::string("\n ") + failureText(algorithms::AutoFocusFailure(failure)));
        return;
    }
    s.maskImage = focusMask;
    s.maskImageWithEdgeOption = focusMask;
    if (tools::VMBrushImageView* brush = outlets_.brushImageView) s.maskGreenImageWithEdgeOption = brush->outMask();
    applyCustomEnhanceFilterOnPreviewImage();
}

void MainScreenViewController::btnResetAutoFindTapped(Object*) {
    MainScreenState& s = state_;
    MainScreenOutlets& o = outlets_;
    s.isAutofindFilterApplied = false;
    const Size size = previewViewSize();
    s.maskGreenImageWithEdgeOption = Image::make(size);
    s.maskImageWithEdgeOption = engine::Utils::sharedUtils().getTransparentImageWithSize(size, Color::black());
    s.maskImage = nullptr;
    if (o.imgvwAfterBokesh) o.imgvwAfterBokesh->setImage(s.resizedInputImage);
    if (o.paintView) o.paintView->clearDrawing();
    s.arrDrawedPointsForAutoEdgeOption.clear();
    setupRightSettingOptionWithSelectionIndex(s.toolType);
}

void MainScreenViewController::segmentForgroundBackgroundTapped(Object* sender) {
    MainScreenOutlets& o = outlets_;
    const bool foreground = sender && sender == o.btnForground;
    changeSegmentUiForButton(o.btnForground, foreground, true);
    changeSegmentUiForButton(o.btnBackground, !foreground, true);
    if (o.paintControl) o.paintControl->setEraser(!foreground);
}

// Kept for GrabCut selection from the tool host's painting; nothing sends it.
void MainScreenViewController::grabCutDone() {
    MainScreenState& s = state_;
    tools::TouchDrawView* host = outlets_.touchDrawView;
    if (!s.grabCutController || !s.resizedInputImage || !host) return;
    s.maskImage = s.grabCutController->autoFindObjectsInImage(s.resizedInputImage->copy(), host->maskImageWithPainting());
    applyCustomEnhanceFilterOnPreviewImage();
    host->setHidden(true);
}

void MainScreenViewController::setImageLater() {
    if (outlets_.imgvwAfterBokesh) outlets_.imgvwAfterBokesh->setImage(state_.maskImage);
}

}  // namespace screen
