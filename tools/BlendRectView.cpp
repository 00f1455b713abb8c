#include "tools/BlendRectView.h"

#include <array>

#include "platform/ui/Cursor.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

BlendRectView::BlendRectView(const Rect& frame) : View(frame) {
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    addTrackingArea(area);
}

void BlendRectView::setFrame(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    outerRectFrame_ = rect;
    setNeedsDisplay();
    if (handles_.empty()) addbuttonsOnRect(rect);
}

void BlendRectView::setOuterRectFrame(const Rect& rect) {
    if (isUsableRect(rect)) outerRectFrame_ = rect;
}

void BlendRectView::setCountainerFrame(const Rect& rect) {
    if (isUsableRect(rect)) countainerFrame_ = rect;
}

void BlendRectView::addbuttonsOnRect(const Rect& o) {
    // The edge bars sit on the band's edges, each from the edge upward.
    const std::array<std::pair<int, Rect>, 3> bars = {{
        {kBottomBarTag, Rect(o.x(), o.y(), o.width(), kBarThickness)},
        {kTopBarTag, Rect(o.x(), o.y() + o.height(), o.width(), kBarThickness)},
        {kMiddleBarTag, Rect(o.x(), o.y() + o.height() / 2, o.width(), kBarThickness)},
    }};
    if (handles_.empty()) {
        for (const auto& [tag, frame] : bars) {
            auto* bar = new LineButton(frame);
            bar->setTitle("");
            bar->setDelegate(this);
            bar->setTag(tag);
            bar->setCursorType(tag == kMiddleBarTag ? Cursor::arrowCursor() : Cursor::resizeUpDownCursor());
            addSubview(bar);
            handles_.push_back(bar);
        }
        // A new band reports itself once, as a release would.
        firstReport_.schedule(kFirstReportDelay, [this] { report(); });
        return;
    }
    for (View* handle : handles_)
        for (const auto& [tag, frame] : bars)
            if (handle->tag() == tag) handle->setFrame(frame);
}

void BlendRectView::removebuttonsOnOval() {
    for (View* handle : handles_) delete handle;
    handles_.clear();
}

void BlendRectView::rotateViewWithAnglea(double) {
    if (!rotatingView_) return;
    rotatingView_->setFrameCenterRotation(90);
    setOuterRectFrame(rotatingView_->frame());
}

void BlendRectView::updateButtonsFrame(const View*, const Rect&) {}

void BlendRectView::take(const Rect& band) {
    outerRectFrame_ = band;
    addbuttonsOnRect(band);
}

void BlendRectView::mouseDownOnLineWithEvent(const Event& event, LineButton*) {
    lastBarPoint_ = locationIn(*this, event);
}

void BlendRectView::mouseDragOnLineWithEvent(const Event& event, LineButton* button) {
    if (!button || !isHorizontal()) return;
    const int tag = button->tag();
    if (tag != kBottomBarTag && tag != kTopBarTag) return;
    const Point pointer = locationIn(*this, event);
    // A positive step narrows the band: both edges move towards the centre line.
    const float d = float(tag == kBottomBarTag ? pointer.y - lastBarPoint_.y : lastBarPoint_.y - pointer.y);
    const Rect& o = outerRectFrame_;
    const Rect band(o.x(), o.y() + d, o.width(), o.height() - 2 * double(d));
    // Narrowing stops at the least height, where the three bars still lie
    // apart; a band laid lower still widens.
    if ((d > 0 && band.height() < kMinimumHeight) || !isUsableRect(band)) return;
    // A wider band keeps both bars on the canvas, so either can be taken
    // again and the body still moves; narrowing is always taken.
    if (d < 0 && !(band.y() >= 0 && band.y() + band.height() + kBarThickness <= countainerFrame_.height())) return;
    take(band);
    lastBarPoint_ = pointer;
}

void BlendRectView::mouseUpOnLineWithEvent(const Event&, LineButton*) { report(); }

void BlendRectView::mouseDown(const Event& event) {
    if (event.clickCount == 1) lastBodyPoint_ = locationIn(*this, event);
}

void BlendRectView::mouseDragged(const Event& event) {
    if (!isHorizontal()) return;
    const Point pointer = locationIn(*this, event);
    // Both steps are measured from the point the event started from; each
    // is taken or refused on its own.
    const double s = pointer.y - lastBodyPoint_.y, t = pointer.x - lastBodyPoint_.x;
    if (s != 0) {
        const Rect band = outerRectFrame_.offsetBy(0, s);
        if (band.y() > 0 && band.y() + band.height() < countainerFrame_.height() && isUsableRect(band)) {
            take(band);
            lastBodyPoint_ = pointer;
        }
    }
    if (t != 0) {
        const Rect band = outerRectFrame_.offsetBy(t, 0);
        if (band.x() > 0 && band.x() + band.width() < countainerFrame_.width() && isUsableRect(band)) {
            take(band);
            lastBodyPoint_ = pointer;
        }
    }
}

void BlendRectView::mouseUp(const Event&) { report(); }

void BlendRectView::report() {
    if (delegate_) delegate_->blendRectPositionChanged();
}

void BlendRectView::mouseEntered(const Event&) { Cursor::openHandCursor().set(); }
void BlendRectView::mouseExited(const Event&) { Cursor::arrowCursor().set(); }

// The whole view takes body drags, so the open hand shows over all of it.
void BlendRectView::resetCursorRects() { addCursorRect(bounds(), Cursor::openHandCursor()); }

}  // namespace tools
