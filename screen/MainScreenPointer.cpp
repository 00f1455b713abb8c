// The pointer over the image and the end of a painted stroke: the tool
// views of the mode show while the pointer is over the image.

#include <algorithm>

#include "screen/MainScreenViewController.h"

namespace screen {

using namespace platform;
using namespace platform::ui;

namespace {

// The layer colour that tells Auto Focus may run.
const Color kAutoFocusReady(250 / 255.0, 186 / 255.0, 26 / 255.0);

}  // namespace

void MainScreenViewController::mousemoveInsideImageRegion() {
    MainScreenOutlets& o = outlets_;
    switch (state_.toolType) {
        case ToolTypeEdge: show(o.paintView, true); break;
        case ToolTypeCustom:
        case ToolTypeCustomErase:
            show(o.touchDrawView, false);
            show(o.paintView, true);
            break;
        case ToolTypeCircular:
        case ToolTypeHorizontal:
        case ToolTypeVertical:
        case ToolTypeBlend:
        case ToolTypeAutoRect: show(o.touchDrawView, true); break;
        case ToolTypeOverlay:
            show(o.touchDrawView, false);
            if (state_.overlayImage) show(o.imageWatermarkView, true);
            break;
        case ToolTypeTextEditor:
            show(o.touchDrawView, false);
            show(o.textWatermarkView, true);
            break;
        case ToolTypeRotate:
        case ToolTypeFace:
        case ToolTypeNone: show(o.touchDrawView, false); break;
        default: break;
    }
}

void MainScreenViewController::mousemoveOutFromImageRegion() {
    switch (state_.toolType) {
        case ToolTypeEdge:
        case ToolTypeCustom:
        case ToolTypeCustomErase: show(outlets_.paintView, false); break;
        case ToolTypeCircular:
        case ToolTypeHorizontal:
        case ToolTypeVertical:
        case ToolTypeBlend: show(outlets_.touchDrawView, false); break;
        default: break;
    }
}

// The strokes themselves are kept once the painting canvas reports them.
void MainScreenViewController::brushDrawedRegionUpdate() {
    switch (state_.toolType) {
        case ToolTypeEdge:
            keepCanvasStrokes(state_.arrDrawedPointsForAutoEdgeOption);
            state_.isAutoFindEgesDrawed = true;
            if (outlets_.btnAutoFocus) outlets_.btnAutoFocus->setBackgroundColor(kAutoFocusReady);
            break;
        case ToolTypeCustom:
        case ToolTypeCustomErase:
            keepCanvasStrokes(state_.arrDrawedPointsForCustomBrushOption);
            btnProcessTapped(nullptr);
            break;
        default: break;
    }
}

// A mode entry clears the canvas and replays the kept strokes a second
// later: a stroke painted before that replay comes after them, and the
// replay runs at once with it among them.
void MainScreenViewController::keepCanvasStrokes(PaintSteps& kept) {
    tools::AKPaintView* canvas = outlets_.paintView;
    if (!canvas) return;
    const PaintSteps painted = canvas->arrDrawedPoints();
    if (!modeSteps_.canvasReplay.isPending()) {
        kept = painted;
        return;
    }
    kept.insert(kept.end(), painted.begin(), painted.end());
    modeSteps_.canvasReplay.performNow();
}

}  // namespace screen

namespace screen {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::ui::ImageView;

// The same rule as the tool host's.
Rect MainScreenViewController::getTouchedRect(Point start, Point endPoint, double widthScale, double heightScale) {
    return tools::TouchDrawView::getTouchedRect(start, endPoint, widthScale, heightScale);
}

Rect MainScreenViewController::getTouchedRect(Point start, Point endPoint) {
    return getTouchedRect(start, endPoint, 1.0, 1.0);
}

// Without a before-image view of some size there is nothing to scale from.
Rect MainScreenViewController::getTouchedRectWithImageSize(Size size) const {
    const ImageView* before = outlets_.imgvwBeforeBokesh;
    if (!before || before->frame().size.isEmpty()) return Rect();
    const Size view = before->frame().size;
    return getTouchedRect(state_.startPoint, state_.endPoint, size.width / view.width, size.height / view.height);
}

}  // namespace screen
