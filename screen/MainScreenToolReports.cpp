// The tool host's reports: the shapes the user settles are kept in
// fractions of the preview view, and a settled shape runs the mask road.

#include <cmath>

#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/Utils.h"
#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

// Presses on the host itself need no handling of the screen's own.
void MainScreenViewController::touchesBeganWithEvent(const Event&) {}
void MainScreenViewController::touchesMovedWithEvent(const Event&) {}
void MainScreenViewController::touchesEndedWithEvent(const Event&) {}

void MainScreenViewController::ovalPositionUpdated() {
    tools::TouchDrawView* host = outlets_.touchDrawView;
    if (state_.toolType != ToolTypeCircular || !host || !outlets_.imgvwAfterBokesh) return;
    const Size size = outlets_.imgvwAfterBokesh->frame().size;
    if (size.isEmpty()) return;
    engine::Utils& utils = engine::Utils::sharedUtils();
    state_.motionBlurCenter = utils.convertedPointToPercentBase(host->getOvalCenterPoint(), size);
    if (!showsShapeAsLaid(host->getOvalRect(), Rect()))
        state_.ovalRect = utils.convertedRectToPercentBase(host->getOvalRect(), size);
    btnProcessTapped(nullptr);
}

// A shape's first report, of the shape as the screen laid it: the kept
// fractions stay. A shape fitted to a small preview would otherwise keep
// that fit, and a resize and back would move it.
bool MainScreenViewController::showsShapeAsLaid(const Rect& outer, const Rect& inner) const {
    if (!laidShape_ || laidShape_->size != previewViewSize()) return false;
    auto same = [](const Rect& a, const Rect& b) {
        return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
               std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
    };
    return same(outer, laidShape_->outer) && same(inner, laidShape_->inner);
}

void MainScreenViewController::lineRectPositionUpdated() {
    tools::TouchDrawView* host = outlets_.touchDrawView;
    const bool horizontal = state_.toolType == ToolTypeHorizontal;
    if ((!horizontal && state_.toolType != ToolTypeVertical) || !host || !outlets_.imgvwAfterBokesh) return;
    const Size size = outlets_.imgvwAfterBokesh->frame().size;
    if (size.isEmpty()) return;
    engine::Utils& utils = engine::Utils::sharedUtils();
    state_.motionBlurCenter = utils.convertedPointToPercentBase(host->getLineRectCenterPoint(), size);
    if (!showsShapeAsLaid(host->getLineRectOuterRect(), host->getLineRectInnerRect())) {
        (horizontal ? state_.hLineRectOuter : state_.vLineRectOuter) =
            utils.convertedRectToPercentBase(host->getLineRectOuterRect(), size);
        (horizontal ? state_.hLineRectInner : state_.vLineRectInner) =
            utils.convertedRectToPercentBase(host->getLineRectInnerRect(), size);
    }
    btnProcessTapped(nullptr);
}

// The rectangle settled 0.2 s ago: kept in fractions as the host gives it,
// then segmented in the background.
void MainScreenViewController::autoRectUpdated() {
    tools::TouchDrawView* host = outlets_.touchDrawView;
    const Size size = previewViewSize();
    if (state_.toolType != ToolTypeAutoRect || !host || size.isEmpty()) return;
    state_.autoFindRect = engine::Utils::sharedUtils().convertedRectToPercentBase(host->getAutoRect(), size);
    btnProcessTapped(nullptr);
}

// The frame on the canvas fills the fields, the steppers and the crop
// settings. Values typed into the fields and not yet applied are kept: the
// report of a frame drawn before them would take them back.
void MainScreenViewController::cropRectUpdated() {
    tools::TouchDrawView* host = outlets_.touchDrawView;
    if (state_.toolType != ToolTypeCrop || !host || cropFieldsApply_.isPending()) return;
    const Rect r = host->getCropRect();
    showCropFields(r);
    if (auto crop = engine::ApplicationState::shared().cropObject()) crop->cropRect = r;
}


}  // namespace screen
