#pragma once
// Views moved to new frames over a time, on the main run loop: each frame
// goes from where it is to its target along the timing curve, and when all
// have arrived they are set to their targets once more and the completion
// runs. A view that goes away meanwhile is left out.

#include <functional>
#include <vector>

#include <QPointer>

#include "platform/Geometry.h"

namespace platform::ui {

class View;

enum class AnimationTiming { Linear, EaseInEaseOut };

struct FrameChange {
    QPointer<View> view;
    Rect target;
};

// The share of the way covered at a share of the time, both 0..1: the
// ease-in-ease-out curve starts and ends slowly (a cubic Bézier through
// (0.42, 0) and (0.58, 1), as desktops time their animations).
double animationProgress(AnimationTiming timing, double t);

void animateFrames(std::vector<FrameChange> changes, double durationSeconds, AnimationTiming timing,
                   std::function<void()> completion = {});

}  // namespace platform::ui
