#pragma once
// One consistent copy of the tool host's geometry. The main thread takes it
// when a mask task is queued, and the masks draw from it alone, so a drag
// that moves an overlay meanwhile cannot tear a mask. Host points, y up.

#include <algorithm>

#include "platform/Geometry.h"
#include "platform/graphics/BezierPath.h"

namespace tools {

struct ToolGeometry {
    platform::Size size;        // the host's width and height
    int currentState = 14;      // the host's ToolType state
    platform::Rect ovalRect;    // the oval overlay's rectFrame; zero without one
    platform::Rect lineOuter;   // the band's outerRectFrame (feather band)
    platform::Rect lineInner;   // the band's innerRectFrame (sharp band)
    platform::Rect blendOuter;  // the blend band's outerRectFrame
    platform::Rect autoRect;    // the auto rectangle's rectFrame; zero without one
    platform::BezierPath plusPath, minusPath;  // edge strokes, line width 10
};

// The focus oval inside an oval of rect r: two thirds of its size per axis,
// at least 5 points, centred. Worked out from r whenever it is needed, so it
// is right before the oval has ever drawn.
inline platform::Rect smallOvalFrameFor(const platform::Rect& r) {
    double sw = std::max(5.0, 2 * r.width() / 3), sh = std::max(5.0, 2 * r.height() / 3);
    return {r.x() + (r.width() - sw) / 2, r.y() + (r.height() - sh) / 2, sw, sh};
}

}  // namespace tools
