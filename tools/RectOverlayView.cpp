#include "tools/RectOverlayView.h"

#include "tools/ToolLook.h"

namespace tools {

using platform::Rect;

void RectOverlayView::setFrame(const Rect& rect, const Rect& containerFrame) {
    if (!isUsableRect(rect) || !isUsableRect(containerFrame)) return;
    containerFrame_ = containerFrame;
    setFrame(rect);
}

void RectOverlayView::setFrame(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    rectFrame_ = rect;
    setNeedsDisplay();
    layOutHandles();
}

void RectOverlayView::setRectFrame(const Rect& rect) {
    if (isUsableRect(rect)) rectFrame_ = rect;
}

void RectOverlayView::setContainerFrame(const Rect& rect) {
    if (isUsableRect(rect)) containerFrame_ = rect;
}

}  // namespace tools
