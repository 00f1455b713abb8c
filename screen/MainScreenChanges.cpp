// What counts as a change the close button and Quit ask about: an edit the
// user made that a save would write and that is not in a file yet. The look
// a mode lays by itself (its shape where it was, its stored settings, a new
// photo in the mode that was active) is none; nor is what a reset undid.

#include <cmath>
#include <tuple>

#include "engine/Utils.h"
#include "platform/ui/NotificationCenter.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;

namespace {

// Shapes come back from their views through points of another size: a
// fraction this close is the same place.
constexpr double kSamePlace = 0.002;

bool samePlace(const Rect& a, const Rect& b) {
    return std::abs(a.x() - b.x()) < kSamePlace && std::abs(a.y() - b.y()) < kSamePlace &&
           std::abs(a.width() - b.width()) < kSamePlace && std::abs(a.height() - b.height()) < kSamePlace;
}

// The settings the two chains and the blend read; the zoom blur's centre
// follows the shape or the preview and is left out with it.
auto drawnSettings(const engine::CoreFilterObject& c) {
    return std::tie(c.blurAmount, c.edgeblurAmount, c.vignetteAmount, c.contrastAmount, c.highlightsAmount,
                    c.saturationAmount, c.warmthAmount, c.motionBlurAmount, c.motionRadialTwist, c.inFocusBrightness,
                    c.inFocusSharpness, c.inFocusClarity, c.inFocusVividness, c.inFocusWarmth);
}

bool sameStrokes(const PaintSteps& a, const PaintSteps& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && (!a[i] || !b[i] || !(*a[i] == *b[i]))) return false;
    return true;
}

bool sameOverlay(const std::optional<engine::AddOverlayObject>& a, const std::optional<engine::AddOverlayObject>& b) {
    if (!a || !b) return !a && !b;
    return a->imgName == b->imgName && a->alpha == b->alpha && a->angle == b->angle &&
           a->percentSize == b->percentSize && a->bgcolor == b->bgcolor && samePlace(a->boundedRect, b->boundedRect);
}

}  // namespace

MainScreenViewController::ModeLook MainScreenViewController::currentModeLook() const {
    const MainScreenState& s = state_;
    ModeLook look;
    look.mode = s.toolType == ToolTypeCustomErase ? ToolTypeCustom : s.toolType;
    switch (look.mode) {
        case ToolTypeEdge:
            look.autoFocus = s.isAutofindFilterApplied;
            if (look.autoFocus) look.strokes = s.arrDrawedPointsForAutoEdgeOption;
            break;
        case ToolTypeCustom: look.strokes = s.arrDrawedPointsForCustomBrushOption; break;
        case ToolTypeCircular: look.shapes = {s.ovalRect}; break;
        case ToolTypeHorizontal: look.shapes = {s.hLineRectOuter, s.hLineRectInner}; break;
        case ToolTypeVertical: look.shapes = {s.vLineRectOuter, s.vLineRectInner}; break;
        case ToolTypeAutoRect: look.shapes = {s.autoFindRect}; break;
        case ToolTypeOverlay: {
            // The tool fits the shape to its size as it lays it, so its own
            // record, not the one it was handed, is what its reports bring.
            const tools::ImageWatermarkView* tool = outlets_.imageWatermarkView;
            look.overlay = tool && tool->overlayObj() ? tool->overlayObj() : s.overlayObj;
            break;
        }
        case ToolTypeFace: break;
        case ToolTypeBlend: {
            // The blend alone is drawn: no slider of the two chains counts.
            look.blend = currentBlendSettings();
            const tools::TouchDrawView* host = outlets_.touchDrawView;
            if (const tools::BlendRectView* band = host ? host->blendRectvw() : nullptr)
                if (!band->countainerFrame().size.isEmpty())
                    look.shapes = {engine::Utils::sharedUtils().convertedRectToPercentBase(
                        band->outerRectFrame(), band->countainerFrame().size)};
            return look;
        }
        default: look.mode = ToolTypeNone; return look;
    }
    look.settings = createPresetObjectFromSettingWithTitle("");
    return look;
}

bool MainScreenViewController::ModeLook::operator==(const ModeLook& b) const {
    if (mode != b.mode) return false;
    if (shapes.size() != b.shapes.size()) return false;
    for (size_t i = 0; i < shapes.size(); ++i)
        if (!samePlace(shapes[i], b.shapes[i])) return false;
    return drawnSettings(settings) == drawnSettings(b.settings) && sameStrokes(strokes, b.strokes) &&
           autoFocus == b.autoFocus && blend == b.blend && sameOverlay(overlay, b.overlay);
}

void MainScreenViewController::keepModeLookAsLaid() { laidLook_ = currentModeLook(); }

void MainScreenViewController::noteRenderedLook() {
    if (currentModeLook() != laidLook_) state_.isChangesMade = true;
}

// The screen hears of a changed shape at once, but marks the edit only as
// the render is asked for, after its mask (or the overlay tool's picture) is
// drawn in the background: a close meanwhile must still see it. A mode with
// no mask yet renders nothing, so what it shows is no edit.
bool MainScreenViewController::lookChangedBeforeItsRender() const {
    const MainScreenState& s = state_;
    const bool drawn = s.resizedInputImage && (s.maskImage || s.overlayImage || s.toolType == ToolTypeOverlay);
    return drawn && currentModeLook() != laidLook_;
}

bool MainScreenViewController::editsBeyondTheMode() const {
    const MainScreenState& s = state_;
    const engine::RotateObject& r = s.rotateObject;
    const bool turned = std::fmod(r.angle, 360.0f) != 0 || r.variationAngle != 0 || r.isFlipH || r.isFlipV;
    return s.isCroppApplied || turned || !s.arrWatermarkObjects.empty();
}

// Only the text editor has a box being typed: leaving it applies the box.
void MainScreenViewController::applyTextBeingTyped() {
    if (state_.toolType == ToolTypeTextEditor)
        platform::ui::NotificationCenter::defaultCenter().postNotificationName(kNotificationSaveChnagesUnsaved);
}

}  // namespace screen
