#include "tools/BlendRectView.h"

#include <array>
#include <cmath>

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
    if (d == 0) {
        lastBarPoint_ = pointer;
        return;
    }
    const Rect& o = outerRectFrame_;
    // A step past a limit goes as far as the limit, so each bar has a way
    // to go wherever the band lies: narrowing stops at the least height (a
    // band laid lower still widens), widening with both bars on the canvas,
    // so either can be taken again and the body still moves. The bottom
    // edge stops a hair above the canvas's, strictly inside it as a move of
    // the band keeps it, so a move can bring the band back there. A top bar
    // that a move left partly off the canvas goes no further off than a
    // move back down can bring onto it, a bar's width to spare.
    constexpr double kHair = 1e-3;
    const double H = countainerFrame_.height(), topRoom = H - kBarThickness - o.maxY();
    const double widenTop = topRoom >= 0 ? topRoom : (H - 2 * kBarThickness - o.height()) / 2;
    const double most = d > 0 ? (o.height() - kMinimumHeight) / 2 : std::min(o.y() - kHair, widenTop);
    if (!(most > 0)) return;
    const bool whole = std::fabs(double(d)) <= most;
    const double step = whole ? double(d) : d > 0 ? most : -most;
    const Rect band(o.x(), o.y() + step, o.width(), o.height() - 2 * step);
    if (!isUsableRect(band)) return;
    take(band);
    // Past the limit the pointer is ahead of the bar: it is measured from
    // where the bar stopped, so a way back takes effect once it is there.
    const double last = lastBarPoint_.y;
    lastBarPoint_ = pointer;
    if (!whole) lastBarPoint_.y = last + (tag == kBottomBarTag ? step : -step);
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
