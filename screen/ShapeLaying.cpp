#include "screen/ShapeLaying.h"

#include <algorithm>

#include "tools/LineRectView.h"

namespace screen {

using namespace platform;

namespace {

// A span of the length with the margin kept at both ends. Where that
// leaves nothing, the margin shrinks to a quarter of the length, so the
// shape keeps half of it rather than turning negative.
struct Span {
    double start, length;
};
Span inset(double length, double margin) {
    if (length - 2 * margin > 0) return {margin, length - 2 * margin};
    const double m = std::max(0.0, length) / 4;
    return {m, std::max(0.0, length) - 2 * m};
}

Rect frameBase(const Rect& r, Size c) { return {r.x() * c.width, r.y() * c.height, r.width() * c.width, r.height() * c.height}; }

// The band's outer bars lie a fixed 10 points inside the feather band's
// edges, and that inset does not scale with the preview: a bar that a move
// of the band only just brought onto a smaller preview lies past that move's
// reach on a larger one. When neither bar can be shown so, the edge that
// needs the shorter pull comes in until its bar can, with points to spare
// for a pointer that moves by whole points.
void keepAnOuterBarInReach(Rect& outer, const Rect& inner, bool horizontal, Size preview) {
    constexpr double kSpare = 2;
    const double in = tools::LineRectView::kOuterBarInset, t = tools::LineRectView::kOuterBarThickness;
    const double extent = horizontal ? preview.height : preview.width;
    auto low = [&](const Rect& r) { return horizontal ? r.y() : r.x(); };
    auto size = [&](const Rect& r) { return horizontal ? r.height() : r.width(); };
    const double lo = low(inner), hi = lo + size(inner);
    const double outerLow = low(outer), outerHigh = outerLow + size(outer);
    // A move s of the band is taken while the sharp band stays inside:
    // -lo < s < extent - hi. The low bar is shown from this low edge up,
    // the high bar from this high edge down.
    const double lowestLow = std::min(0.0, hi - extent + kSpare + 1) - in;
    const double highestHigh = std::max(extent, extent + lo - kSpare - 1) - t + in;
    const double pullLow = lowestLow - outerLow, pullHigh = outerHigh - highestHigh;
    if (pullLow <= 0 || pullHigh <= 0) return;
    double newLow = outerLow, newHigh = outerHigh;
    if (pullLow <= pullHigh)
        newLow = std::min(lowestLow, lo);
    else
        newHigh = std::max(highestHigh, hi);
    if (horizontal)
        outer = Rect(outer.x(), newLow, outer.width(), newHigh - newLow);
    else
        outer = Rect(newLow, outer.y(), newHigh - newLow, outer.height());
}

}  // namespace

Rect defaultOvalFrame(Size size) {
    const Span x = inset(size.width, 15), y = inset(size.height, 15);
    return Rect(x.start, y.start, x.length, y.length);
}

BandRects defaultHorizontalBand(Size size) {
    const double W = size.width;
    const Span across = inset(size.height, 50);
    const double h = std::max(5.0, across.length / 2);
    return {Rect(-10, across.start, W + 20, across.length),
            Rect(-10, across.start + (across.length - h) / 2, std::max(5.0, W + 20), h)};
}

BandRects defaultVerticalBand(Size size) {
    const double H = size.height;
    const Span across = inset(size.width, 50);
    const double w = std::max(5.0, across.length / 2);
    return {Rect(across.start, -10, across.length, H + 20),
            Rect(across.start + (across.length - w) / 2, -10, w, std::max(5.0, H + 20))};
}

Rect defaultOverlayFrame(Size size) {
    const double shorter = std::min(size.width, size.height);
    const double side = inset(shorter, 80).length;
    return Rect((size.width - side) / 2, (size.height - side) / 2, side, side);
}

BandRects relaidBand(const Rect& outerFraction, const Rect& innerFraction, bool horizontal, Size size) {
    BandRects b{frameBase(outerFraction, size), frameBase(innerFraction, size)};
    // The band spans the view across its length.
    for (Rect* r : {&b.outer, &b.inner}) {
        if (horizontal)
            r->size.width = size.width - r->x() + 10;
        else
            r->size.height = size.height - r->y() + 10;
    }
    keepAnOuterBarInReach(b.outer, b.inner, horizontal, size);
    return b;
}

Rect relaidBlendBand(const Rect& r, Size was, Size now) {
    const double sy = now.height / was.height;
    return Rect(-10, r.y() * sy, now.width + 20, r.height() * sy);
}

Rect frameOnPreview(const Rect& frame, Size was, Size now) {
    const Rect fraction{frame.x() / was.width, frame.y() / was.height, frame.width() / was.width, frame.height() / was.height};
    return frameBase(fraction, now);
}

}  // namespace screen
