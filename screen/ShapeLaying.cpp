#include "screen/ShapeLaying.h"

#include <algorithm>

#include "tools/BlendRectView.h"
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

using Band = tools::LineRectView;

// Across a band, low edge and extent.
double lowOf(const Rect& r, bool horizontal) { return horizontal ? r.y() : r.x(); }
double extentOf(const Rect& r, bool horizontal) { return horizontal ? r.height() : r.width(); }
Rect withAxis(const Rect& r, bool horizontal, double low, double extent) {
    return horizontal ? Rect(r.x(), low, r.width(), extent) : Rect(low, r.y(), extent, r.height());
}

// A new band across a canvas of this extent: the feather band keeps 50
// points from the edges, but is no narrower than the least band or, where
// the canvas is narrower than that, the canvas; the sharp band is half of
// it, centred, as far as the feather gaps keep the outer bars clear of the
// inner ones.
struct Across {
    double featherStart, feather, sharpStart, sharp;
};
Across bandAcross(double extent) {
    const double e = std::max(0.0, extent);
    const double least = Band::kMinimumInnerExtent + 2 * Band::kMinimumFeatherGap;
    const double feather = std::max(e - 100, std::min(e, least)), start = (e - feather) / 2;
    const double gap = std::max(feather / 4, Band::kBarsApartGap);
    const double sharp = std::max(feather - 2 * gap, 2 * Band::kInnerBarThickness);
    return {start, feather, start + (feather - sharp) / 2, sharp};
}

// A band scaled from a larger canvas may have its bars piled up: the sharp
// band keeps room for both its bars, inside the canvas where it fits, and
// each feather gap keeps the outer bar clear of the inner one.
void keepTheBarsApart(BandRects& b, bool horizontal, Size preview) {
    const double extent = horizontal ? preview.height : preview.width;
    double lo = lowOf(b.inner, horizontal), size = extentOf(b.inner, horizontal);
    const double least = 2 * Band::kInnerBarThickness;
    if (size < least) {
        lo -= (least - size) / 2;
        size = least;
        // Strictly inside, a point from the edges where it fits, as a move
        // of the band keeps it: one laid on an edge could not be moved back there.
        const double spare = extent >= size + 2 ? 1 : 0;
        if (extent >= size) lo = std::clamp(lo, spare, extent - size - spare);
        b.inner = withAxis(b.inner, horizontal, lo, size);
    }
    const double outerLow = std::min(lowOf(b.outer, horizontal), lo - Band::kBarsApartGap);
    const double outerHigh =
        std::max(lowOf(b.outer, horizontal) + extentOf(b.outer, horizontal), lo + size + Band::kBarsApartGap);
    b.outer = withAxis(b.outer, horizontal, outerLow, outerHigh - outerLow);
}

// The band's outer bars lie a fixed 10 points inside the feather band's
// edges, and that inset does not scale with the preview: a bar that a move
// of the band only just brought onto a smaller preview lies past that move's
// reach on a larger one. When neither bar can be shown so, the edge that
// needs the shorter pull comes in until its bar can, with points to spare
// for a pointer that moves by whole points, but no nearer the sharp band
// than keeps its bar clear of the inner one.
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
        newLow = std::min(lowestLow, lo - Band::kBarsApartGap);
    else
        newHigh = std::max(highestHigh, hi + Band::kBarsApartGap);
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
    const Across a = bandAcross(size.height);
    return {Rect(-10, a.featherStart, W + 20, a.feather), Rect(-10, a.sharpStart, std::max(5.0, W + 20), a.sharp)};
}

BandRects defaultVerticalBand(Size size) {
    const double H = size.height;
    const Across a = bandAcross(size.width);
    return {Rect(a.featherStart, -10, a.feather, H + 20), Rect(a.sharpStart, -10, a.sharp, std::max(5.0, H + 20))};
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
    keepTheBarsApart(b, horizontal, size);
    keepAnOuterBarInReach(b.outer, b.inner, horizontal, size);
    return b;
}

Rect relaidBlendBand(const Rect& r, Size was, Size now) {
    const double sy = now.height / was.height;
    const double height = r.height() * sy;
    if (height >= tools::BlendRectView::kMinimumHeight) return Rect(-10, r.y() * sy, now.width + 20, height);
    // Scaled under its least height, it keeps that about its centre line,
    // where the canvas has room, a bar's thickness off its edges, so either
    // bar can still widen it.
    const double least = tools::BlendRectView::kMinimumHeight, t = tools::BlendRectView::kBarThickness;
    double y = r.midY() * sy - least / 2;
    if (now.height - least - 2 * t >= t) y = std::clamp(y, t, now.height - least - 2 * t);
    return Rect(-10, y, now.width + 20, least);
}

Rect frameOnPreview(const Rect& frame, Size was, Size now) {
    const Rect fraction{frame.x() / was.width, frame.y() / was.height, frame.width() / was.width, frame.height() / was.height};
    return frameBase(fraction, now);
}

}  // namespace screen
