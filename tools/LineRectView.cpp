#include "tools/LineRectView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "resources/ImageResources.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;
using namespace platform::ui;

LineRectView::LineRectView(const Rect& frame) : View(frame) {
    TrackingArea area;
    area.options = TrackingMouseEnteredAndExited | TrackingInVisibleRect;
    addTrackingArea(area);
}

LineRectView::LeastSizes LineRectView::leastSizesAcross(double containerExtent) {
    const double k = containerExtent > 0 ? std::min(1.0, containerExtent / kLeastSizesRoom) : 1.0;
    return {kMinimumInnerExtent * k, std::max(kMinimumFeatherGap * k, kBarsApartGap)};
}

void LineRectView::setFrame(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    outerRectFrame_ = rect;
    setNeedsDisplay();
    if (handles_.empty()) addbuttonsOnRect(rect, innerRectFrame());
}

void LineRectView::setOuterRectFrame(const Rect& rect) {
    if (isUsableRect(rect)) outerRectFrame_ = rect;
}

void LineRectView::setInnerRectFrame(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    innerRectFrame_ = laidInnerRect_ = rect;
    innerSet_ = true;
}

void LineRectView::takeInner(const Rect& rect) {
    if (!innerSet_) laidInnerRect_ = innerRectFrame();
    innerRectFrame_ = rect;
    innerSet_ = true;
}

double LineRectView::laidInnerExtent() const { return extent(innerSet_ ? laidInnerRect_ : innerRectFrame()); }

void LineRectView::setCountainerFrame(const Rect& rect) {
    if (isUsableRect(rect)) countainerFrame_ = rect;
}

// Worked out on reading, never stored, so a redraw cannot take back the
// sharp band the user or the screen has set.
Rect LineRectView::innerRectFrame() const {
    if (innerSet_) return innerRectFrame_;
    const Rect& o = outerRectFrame_;
    if (isHorizontal()) {
        double h = std::max(5.0, o.height() / 2);
        return Rect(o.x(), o.y() + (o.height() - h) / 2, std::max(5.0, o.width()), h);
    }
    double w = std::max(5.0, o.width() / 2);
    return Rect(o.x() + (o.width() - w) / 2, o.y(), w, std::max(5.0, o.height()));
}

Rect LineRectView::withAxis(const Rect& r, double lowEdge, double ext) const {
    return isHorizontal() ? Rect(r.x(), lowEdge, r.width(), ext) : Rect(lowEdge, r.y(), ext, r.height());
}

bool LineRectView::aBodyMoveCanShow(const Rect& inner, double from, double to) const {
    const double canvas = containerExtent();
    if (from >= 0 && to <= canvas) return true;
    // A move by s is taken while the sharp band stays strictly inside.
    const double fewest = std::max(-low(inner), -from);
    const double most = std::min(canvas - (low(inner) + extent(inner)), canvas - to);
    return fewest < most;
}

void LineRectView::addbuttonsOnRect(const Rect& o, const Rect& i) {
    const bool h = isHorizontal();
    const double in = kOuterBarInset, t = kOuterBarThickness;
    const std::array<Rect, 4> bars =
        h ? std::array<Rect, 4>{Rect(o.x(), o.y() + in, o.width(), t), Rect(o.x(), o.y() + o.height() - in, o.width(), t),
                                Rect(o.x(), i.y(), o.width(), kInnerBarThickness),
                                Rect(o.x(), i.y() + i.height(), o.width(), kInnerBarThickness)}
          : std::array<Rect, 4>{Rect(o.x() + in, o.y(), t, o.height()), Rect(o.x() + o.width() - in, o.y(), t, o.height()),
                                Rect(i.x(), o.y(), kInnerBarThickness, o.height()),
                                Rect(i.x() + i.width(), o.y(), kInnerBarThickness, o.height())};
    const Rect marker = h ? Rect(o.x() + o.width() / 2 - 20, o.y() + o.height() / 2 - 30, 40, 60)
                          : Rect(o.x() + o.width() / 2 + 32, o.y() + o.height() / 2 - 30, 40, 60);
    if (handles_.empty()) {
        const Cursor cursor = h ? Cursor::resizeUpDownCursor() : Cursor::resizeLeftRightCursor();
        for (int k = 0; k < 4; ++k) {
            auto* bar = new LineButton(bars[size_t(k)]);
            bar->setTitle("");
            bar->setDelegate(this);
            bar->setTag(1000 + k);
            bar->setCursorType(cursor);
            addSubview(bar);
            handles_.push_back(bar);
        }
        // A new band reports itself once, as a release would.
        firstReport_.schedule(kFirstReportDelay, [this] { settled(); });
        auto* arrow = new ImageView(marker);
        arrow->setTag(kArrowTag);
        arrow->setImageScaling(ImageScaling::AxesIndependently);
        arrow->setImage(resources::imageNamed(kArrowImageName));
        // A picture only: beneath the bars, so a press on a bar it lies over
        // still takes the bar, and elsewhere it reaches the body.
        addSubview(arrow, Ordering::Below, handles_.front());
        handles_.push_back(arrow);
        if (!h) arrow->setFrameCenterRotation(90);
        return;
    }
    for (View* handle : handles_) {
        int tag = handle->tag();
        if (tag >= 1000 && tag <= 1003) handle->setFrame(bars[size_t(tag - 1000)]);
        if (tag == kArrowTag) {
            handle->setFrame(marker);
            if (!h) handle->setFrameCenterRotation(90);
        }
    }
}

void LineRectView::removebuttonsOnOval() {
    for (View* handle : handles_) delete handle;
    handles_.clear();
}

void LineRectView::mouseDownOnLineWithEvent(const Event& event, LineButton* button) {
    lastBarPoint_ = locationIn(*this, event);
    pressedTag_ = button ? button->tag() : 0;
    const double p = along(lastBarPoint_);
    // Low to high across the band, as the bars lie on a band laid wide enough.
    static constexpr int kOrder[] = {1000, 1002, 1003, 1001};
    double best = INFINITY;
    int bestRank = -1;
    for (int rank = 0; rank < 4; ++rank) {
        View* bar = viewWithTag(kOrder[rank]);
        if (!bar) continue;
        const Rect f = bar->frame();
        if (!f.contains(lastBarPoint_) && !(button && bar == button)) continue;
        const double line = isHorizontal() ? f.midY() : f.midX(), d = std::fabs(p - line);
        // On a shared line the press above it goes on to the higher bar.
        if (d < best || (d == best && p > line && rank > bestRank)) {
            best = d;
            bestRank = rank;
            pressedTag_ = kOrder[rank];
        }
    }
}

void LineRectView::mouseDragOnLineWithEvent(const Event& event, LineButton* button) {
    if (!button) return;
    const int tag = pressedTag_ ? pressedTag_ : button->tag();
    const Point pointer = locationIn(*this, event);
    const double p = along(pointer), q = along(lastBarPoint_);
    Rect o = outerRectFrame_, i = innerRectFrame();
    const LeastSizes least = leastSizesAcross(containerExtent());
    // The narrower of the two gaps: a band laid again may have one edge
    // pulled in, and neither outer bar may come onto an inner one.
    const double gap = std::min(low(i) - low(o), low(o) + extent(o) - (low(i) + extent(i)));
    if (tag == 1002 || tag == 1003) {
        // Both edges move together, so the band narrows or widens about its centre.
        const double d = tag == 1002 ? p - q : q - p;
        // Narrowing takes the feather band in twice as fast only until the
        // gap is the least: a long step would otherwise carry it past the
        // sharp band's edge.
        const double e = d < 0 ? 2 * d : d + std::clamp(gap - least.gap, 0.0, d);
        i = withAxis(i, low(i) + d, extent(i) - 2 * d);
        o = withAxis(o, low(o) + e, extent(o) - 2 * e);
        // A wider sharp band keeps both its bars on the canvas, so either
        // can be taken again, and stays strictly inside it, as a move of the
        // band keeps it, so the body can bring it back; narrowing is always taken.
        if (d < 0 && !(low(i) > 0 && low(i) + extent(i) + kInnerBarThickness <= containerExtent())) return;
    } else if (tag == 1000 || tag == 1001) {
        const double d = tag == 1000 ? p - q : q - p;
        // Inward the feather edge stops the least gap from the sharp band;
        // outward it goes, so a gap left narrower (by a smaller window) widens.
        if (gap - d > least.gap || d < 0) {
            const Rect wider = withAxis(o, low(o) + d, extent(o) - 2 * d);
            // Past the canvas's edges an outer bar is taken again only after a
            // move of the band, and the sharp band stays on the canvas: a
            // wider feather band keeps one outer bar that such a move shows.
            const double lowBar = low(wider) + kOuterBarInset, highBar = low(wider) + extent(wider) - kOuterBarInset;
            if (d < 0 && !aBodyMoveCanShow(i, lowBar, lowBar + kOuterBarThickness) &&
                !aBodyMoveCanShow(i, highBar, highBar + kOuterBarThickness))
                return;
            o = wider;
        }
    } else {
        return;
    }
    // The sharp band narrows to its least extent, or to the width it was
    // laid at when that is less (a short canvas or a smaller window lays it so):
    // narrowed back that far it takes the feather band back to where it was
    // before it was widened, so an outer bar that a move of the band showed
    // then shows again (a millionth of a point keeps the rounding of a laid
    // width in points from refusing the last step back).
    const bool wideEnough = extent(i) > least.inner || extent(i) + 1e-6 >= laidInnerExtent();
    if (!wideEnough || !isUsableRect(o) || !isUsableRect(i)) return;
    takeInner(i);  // first: a derived sharp band is read from the feather band
    outerRectFrame_ = o;
    addbuttonsOnRect(o, i);
    lastBarPoint_ = pointer;
}

void LineRectView::mouseUpOnLineWithEvent(const Event&, LineButton*) {
    pressedTag_ = 0;
    report();
}

void LineRectView::mouseDown(const Event& event) {
    if (event.clickCount == 1) lastBodyPoint_ = locationIn(*this, event);
}

void LineRectView::mouseDragged(const Event& event) {
    const Point pointer = locationIn(*this, event);
    const double s = along(pointer) - along(lastBodyPoint_);
    if (s != 0) {
        const Rect i0 = innerRectFrame();
        const Rect i = withAxis(i0, low(i0) + s, extent(i0));
        const Rect o = withAxis(outerRectFrame_, low(outerRectFrame_) + s, extent(outerRectFrame_));
        if (low(i) > 0 && low(i) + extent(i) < containerExtent() && isUsableRect(o)) {
            takeInner(i);  // first, as for a bar
            outerRectFrame_ = o;
            addbuttonsOnRect(o, i);
            lastBodyPoint_ = pointer;
        }
    }
    settleReport_.schedule(kSettleDelay, [this] { report(); });
}

void LineRectView::mouseUp(const Event&) { settled(); }

void LineRectView::settled() {
    report();
    settleReport_.cancel();
}

void LineRectView::report() {
    if (delegate_) delegate_->lineRectPositionChanged();
}

void LineRectView::mouseEntered(const Event&) { Cursor::openHandCursor().set(); }
void LineRectView::mouseExited(const Event&) { Cursor::arrowCursor().set(); }

void LineRectView::resetCursorRects() {
    addCursorRect(outerRectFrame_, Cursor::openHandCursor());
    addCursorRect(innerRectFrame(), Cursor::openHandCursor());
}

}  // namespace tools
