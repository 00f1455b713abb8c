#pragma once
// Shapes laid on the canvas tool host as a drag would leave them, for the
// tests that follow them through a resize: an oval off the centre (mode 2)
// or a band in the lower part (mode 3), reported as a drag's end reports them.

#include "platform/Geometry.h"
#include "tools/TouchDrawView.h"

namespace testing_support {

inline void layMovedShape(tools::TouchDrawView& host, int mode) {
    const platform::Size size = host.frame().size;
    if (mode == 2) {
        host.drawOval(platform::Rect(size.width * 0.1, size.height * 0.2, size.width * 0.4, size.height * 0.5));
        host.ovalPositionChanged();
    } else {
        host.updateLineRectOuterFrame(platform::Rect(-10, size.height * 0.6, size.width + 20, size.height * 0.3),
                                      platform::Rect(-10, size.height * 0.65, size.width + 20, size.height * 0.2), mode);
        host.lineRectPositionChanged();
    }
}

}  // namespace testing_support
