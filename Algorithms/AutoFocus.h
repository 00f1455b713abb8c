#pragma once
// Auto Focus: painted edge strokes to a FocusMask through a trimap and
// shared-sampling matting, run on a third of the preview. Runs on the
// caller's thread (the editing screen's background task).

#include "Algorithms/GrabCut/CvGrabCutController.h"
#include "platform/Image.h"

namespace algorithms {

enum class AutoFocusFailure {
    None,
    NoImage,         // no preview, or one without pixels
    TooSmall,        // a third of the preview is under kAutoFocusMinimumSide pixels a side
    NoStrokes,       // no stroke picture, or one without pixels
    TemporaryFiles,  // the two PNG files could not be written or read back
    Matting,         // the matting refused its input or failed
};

struct AutoFocusResult {
    // Of the preview's point size: black where the subject stays in focus,
    // white where the background effect applies. None on failure.
    platform::ImageRef focusMask;
    AutoFocusFailure failure = AutoFocusFailure::None;
};

inline constexpr int kAutoFocusMinimumSide = 3;

// The strokes are the painting as the trimap wants it: strokes grey 128 on
// black, of the preview's size. The preview and its trimap go through
// "inputImg.png" and "maskImg.png" in a folder of their own inside the
// program's temporary folder, so overlapping runs never read each other's
// files; the folder is removed when the run ends.
AutoFocusResult runAutoFocus(const CvGrabCutController& controller, const platform::ImageRef& preview,
                             const platform::ImageRef& strokes);

}  // namespace algorithms
