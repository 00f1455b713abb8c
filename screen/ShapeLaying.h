#pragma once
// Where the screen lays the tools' shapes on a preview of a given size, in
// the preview's points (y up): the default oval, bands and overlay box, and
// the shapes laid again after the window's size changed. Pure geometry, so
// the screen and the tests that drag the tools use one rule.

#include "platform/Geometry.h"

namespace screen {

struct BandRects {
    platform::Rect outer, inner;
};

// The oval 15 points in from every edge.
platform::Rect defaultOvalFrame(platform::Size preview);
// The bands reach 10 points past the edges they span and keep 50 points from
// the edges across them, the feather band no narrower than 130 points or the
// whole canvas where that is narrower; the sharp band is half the feather
// band, centred, with gaps that keep the outer bars clear of the inner ones.
BandRects defaultHorizontalBand(platform::Size preview);
BandRects defaultVerticalBand(platform::Size preview);
// A centred square 80 points in from the nearer edges.
platform::Rect defaultOverlayFrame(platform::Size preview);

// A band kept in fractions of the preview, laid on a preview of this size:
// it spans the preview along its length again, its four bars kept apart
// (a sharp band of at least two inner bars' width, feather gaps that keep
// the outer bars clear of the inner ones), and one outer bar stays where a
// move of the band brings it onto the preview.
BandRects relaidBand(const platform::Rect& outerFraction, const platform::Rect& innerFraction, bool horizontal,
                     platform::Size preview);
// The blend band laid on the new canvas: its height in fractions of the old
// one, but no lower than the band's least height, spanning the new one 10
// points past both sides.
platform::Rect relaidBlendBand(const platform::Rect& band, platform::Size was, platform::Size now);
// A shape's frame taken on a preview of one size, on a preview of another,
// as the screen keeps it in fractions of the preview.
platform::Rect frameOnPreview(const platform::Rect& frame, platform::Size was, platform::Size now);

}  // namespace screen
