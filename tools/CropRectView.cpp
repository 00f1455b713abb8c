#include "tools/CropRectView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ApplicationState.h"
#include "engine/CropObject.h"
#include "engine/FilterCustomization.h"
#include "platform/graphics/GraphicsContext.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kDimAlpha = 0.6;
constexpr double kGridAlpha = 0.8;

// The corner a handle sits on.
Point cornerOf(const Rect& r, int tag) {
    return {isLeftCornerTag(tag) ? r.x() : r.x() + r.width(), isBottomCornerTag(tag) ? r.y() : r.y() + r.height()};
}

Rect spanning(double x0, double y0, double x1, double y1) {
    return Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

// The white L at a corner: a 17-point bar along the horizontal edge from 1
// point outside the corner, a 15-point bar along the vertical edge from 1
// point inside it, both covering the edge from 1 point outside to 3 inside.
std::array<Rect, 2> cornerMark(const Rect& r, int tag) {
    const Point c = cornerOf(r, tag);
    const double sx = isLeftCornerTag(tag) ? 1 : -1, sy = isBottomCornerTag(tag) ? 1 : -1;  // towards the rect's inside
    return {spanning(c.x - sx, c.y - sy, c.x + 16 * sx, c.y + 3 * sy),
            spanning(c.x - sx, c.y + sy, c.x + 3 * sx, c.y + 16 * sy)};
}

}  // namespace

CropRectView::CropRectView(const Rect& frame) : RectOverlayView(frame) {}

void CropRectView::addbuttonsOnOval(const Rect&) {
    if (handles_.empty()) {
        for (int tag = kFirstHandleTag; tag < kFirstHandleTag + 4; ++tag) {
            auto* handle = new PointButton();
            handle->setTitle("");
            handle->setDelegate(this);
            handle->setTag(tag);
            handle->setCursorType(Cursor::crosshairCursor());
            handle->setIsTransparent(true);
            handle->setBordered(false);
            addSubview(handle);
            handles_.push_back(handle);
        }
        // A new frame reports itself once, as a release would.
        firstReport_.schedule(kFirstReportDelay, [this] { report(); });
    }
    for (PointButton* handle : handles_) handle->setFrame(cornerHandleFrame(rectFrame_, handle->tag(), kHandleSide));
}

void CropRectView::removebuttonsOnOval() {
    for (PointButton* handle : handles_) delete handle;
    handles_.clear();
}

engine::CropObject CropRectView::dragSettings() const {
    std::shared_ptr<engine::CropObject> record = engine::ApplicationState::shared().cropObject();
    engine::CropObject s = record ? *record : engine::CropObject();
    // No settings, or settings that name no container, would leave nothing
    // the frame may move in: drag freely inside the view instead.
    const Size c = s.cropContanerSize;
    if (!record || !(isUsableNumber(c.width) && isUsableNumber(c.height) && c.width > 0 && c.height > 0)) {
        s = engine::CropObject();
        s.cropContanerSize = bounds().size;
    }
    return s;
}

bool CropRectView::takesEffect(const Rect& r, Size container, double heightPerWidth) const {
    // The view is the preview: settings for a larger one must not carry the
    // frame off it.
    const double w = std::min(container.width, bounds().width()), h = std::min(container.height, bounds().height());
    // The least size never asks more than half the largest frame the preview
    // holds (at the ratio, when one is kept): on a panorama's short preview
    // a tall ratio's frame is laid under 50 points wide and must still shrink.
    double fw = w, fh = h;
    if (heightPerWidth > 0) {
        fw = std::min(w, h / heightPerWidth);
        fh = fw * heightPerWidth;
    }
    return stepTakesEffect(r, w, h, std::min(kMinimumWidth, fw / 2), std::min(kMinimumHeight, fh / 2));
}

void CropRectView::report() {
    if (delegate_) delegate_->cropRectPositionChanged();
}

void CropRectView::mouseDownOnPointWithEvent(const Event& event, PointButton*) {
    lastHandlePoint_ = locationIn(*this, event);
}

void CropRectView::mouseDragOnPointWithEvent(const Event& event, PointButton* button) {
    if (!button) return;
    const int tag = button->tag();
    if (tag < kFirstHandleTag || tag > kFirstHandleTag + 3) return;
    const engine::CropObject s = dragSettings();
    const float m = engine::FilterCustomization::sharedInstance().getHeightMultiplierRatioForCropRatio(
        s.cropRatioIndex, s.cropOrinetationIndex, s.cropRect.size);
    const Point p = locationIn(*this, event), l = lastHandlePoint_;
    const float dw = float(isLeftCornerTag(tag) ? l.x - p.x : p.x - l.x);
    const float dh = s.cropRatioIndex > 0 ? m * dw : float(isBottomCornerTag(tag) ? l.y - p.y : p.y - l.y);
    const Rect& r = rectFrame_;
    const Rect candidate(isLeftCornerTag(tag) ? r.x() - dw : r.x(), isBottomCornerTag(tag) ? r.y() - dh : r.y(), r.width() + dw,
                         r.height() + dh);
    if (!takesEffect(candidate, s.cropContanerSize, s.cropRatioIndex > 0 ? m : 0)) return;  // the next step counts from the last point taken
    setFrame(candidate);
    lastHandlePoint_ = p;
    report();
}

void CropRectView::mouseUpOnPointWithEvent(const Event&, PointButton*) { report(); }

void CropRectView::mouseDown(const Event& event) {
    if (event.clickCount == 1) lastBodyPoint_ = locationIn(*this, event);
}

void CropRectView::mouseDragged(const Event& event) {
    const Point p = locationIn(*this, event), l = lastBodyPoint_;
    if (!rectFrame_.contains(p)) return;
    const Rect moved = rectFrame_.offsetBy(p.x - l.x, p.y - l.y);
    if (takesEffect(moved, dragSettings().cropContanerSize, 0)) {
        setFrame(moved);
        lastBodyPoint_ = p;
    }
    report();
}

void CropRectView::mouseUp(const Event&) { report(); }

void CropRectView::resetCursorRects() { addCursorRect(rectFrame_, Cursor::openHandCursor()); }

void CropRectView::drawRect(GraphicsContext& c, const Rect&) {
    const Rect r = rectFrame_;
    if (r.isEmpty()) return;
    const Size container = containerFrame_.size;
    const double x0 = std::trunc(r.x()), y0 = std::trunc(r.y()), w0 = std::trunc(r.width()),
                 h0 = std::trunc(r.height());
    c.setFillColor(Color(0, 0, 0, kDimAlpha));
    for (const Rect& dim : {Rect(0, 0, x0, container.height),
                            Rect(x0 + w0, 0, container.width - (x0 + w0), container.height), Rect(x0, 0, w0, y0),
                            Rect(x0, y0 + h0, w0, container.height - (y0 + h0))})
        if (dim.width() > 0 && dim.height() > 0) c.fillRect(dim);

    c.setLineWidth(2);
    c.setStrokeColor(Color::white());
    c.strokeRect(r);
    c.setStrokeColor(Color(0, 0, 0, kDimAlpha));
    c.strokeRect(Rect(r.x() + 1, r.y() + 1, std::max(5.0, r.width() - 2), std::max(5.0, r.height() - 2)));

    c.setFillColor(Color::white());
    for (int tag = kFirstHandleTag; tag < kFirstHandleTag + 4; ++tag)
        for (const Rect& bar : cornerMark(r, tag)) c.fillRect(bar);

    c.setFillColor(Color(1, 1, 1, kGridAlpha));
    c.fillRect(Rect(r.x(), r.y() + r.height() / 3 + 4, r.width(), 1));
    c.fillRect(Rect(r.x(), r.y() + 2 * r.height() / 3 + 4, r.width(), 1));
    c.fillRect(Rect(r.x() + r.width() / 3 - 4, r.y(), 1, r.height()));
    c.fillRect(Rect(r.x() + 2 * r.width() / 3 - 4, r.y(), 1, r.height()));
}

}  // namespace tools
