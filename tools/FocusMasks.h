#pragma once
// The pictures the tool host draws from its overlays' geometry: the focus
// masks of the oval and band modes (black stays sharp, white gets the full
// background effect), the blend mask, the green highlights and the
// edge-stroke pictures. Each draws a new W × H image (the geometry's size,
// y up like the host) from a geometry copy alone, so it may run on any
// thread. A geometry without a usable size gives none.

#include "platform/Image.h"
#include "tools/ToolGeometry.h"

namespace tools::FocusMasks {

// White, the focus oval black, with a soft dark halo around it.
platform::ImageRef maskImageWithOval(const ToolGeometry& g);
// Clear, the oval filled green.
platform::ImageRef greenMaskImageWithOval(const ToolGeometry& g);
// White, the oval filled black.
platform::ImageRef invertedMaskImage(const ToolGeometry& g);
// White, the sharp band black, fading to white across the feather band.
platform::ImageRef maskImageWithLineRect(const ToolGeometry& g);
// The band modes' highlight: the same picture as greenMaskImageWithOval,
// drawn from the oval overlay. The band modes have no oval, so it is clear.
platform::ImageRef greenMaskImageWithLineRect(const ToolGeometry& g);
// Black below the blend band (and over its lowest 5 points), a ramp from
// black to white over its lower two thirds, white above; none unless the
// host is in the blend state (9).
platform::ImageRef maskImageWithBlendRect(const ToolGeometry& g);
// Black, the foreground strokes green.
platform::ImageRef maskImageWithPainting(const ToolGeometry& g);
// Clear, foreground strokes white, background strokes black.
platform::ImageRef maskImageWithPaintingForAutoMatting(const ToolGeometry& g);
// Black, foreground strokes white, background strokes grey, then the host's
// on-screen picture (may be null) drawn over it.
platform::ImageRef fMaskImageWithPainting(const ToolGeometry& g, const platform::Image* hostPicture);

}  // namespace tools::FocusMasks
