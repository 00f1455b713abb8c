// The band tool's turning of its bars, and the transform that turns about a
// point; kept for callers that turn a band.

#include "tools/LineRectView.h"

namespace tools {

using namespace platform;

AffineTransform rotationTransformAboutPoint(double radians, Point point) {
    return AffineTransform::makeTranslation(-point.x, -point.y)
        .concat(AffineTransform::makeRotation(radians))
        .concat(AffineTransform::makeTranslation(point.x, point.y));
}

void LineRectView::rotateViewWithAngle(double degrees) {
    for (ui::View* handle : handles_) {
        const int tag = handle->tag();
        if (tag < 1000 || tag > 1003) continue;
        handle->setFrameCenterRotation(degrees);
        if (tag == 1000) handle->setBoundsOrigin(Point(500, handle->bounds().y()));
    }
}

void LineRectView::updateButtonsFrame(const ui::View*, const Rect&) {}

}  // namespace tools
