#pragma once
// Auto Focus: painted edge strokes to a FocusMask through a trimap and
// shared-sampling matting, run on a third of the preview. Runs on the
// caller's thread (the editing screen's background task).

#include <functional>
#include <string>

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
    OpenOutline,     // the strokes meet the picture's edge, leaving no side clearly the subject's
};

struct AutoFocusResult {
    // Of the preview's point size: black where the subject stays in focus,
    // white where the background effect applies. None on failure.
    platform::ImageRef focusMask;
    AutoFocusFailure failure = AutoFocusFailure::None;
};

inline constexpr int kAutoFocusMinimumSide = 3;

// The strokes are the painting as the trimap wants it: strokes grey 128 on
// black, of the preview's size. An outline that ends at the picture's edge
// is closed by the edge: of the parts the strokes cut the picture into, the
// one with the most of the edge is the background and the others are
// inside. Where another part has nearly as much of the edge, which side is
// the subject cannot be told, and the run fails with OpenOutline. The preview and its trimap go through
// "inputImg.png" and "maskImg.png" in a folder of their own inside the
// program's temporary folder, so overlapping runs never read each other's
// files; the folder is removed when the run ends.
// The trimap with the parts closed by the picture's edge made inside;
// none when it cannot tell which parts those are. Any thread.
platform::ImageRef closeOutlinesAtThePictureEdge(const CvGrabCutController& controller,
                                                 const platform::ImageRef& strokes, const platform::ImageRef& trimap);

AutoFocusResult runAutoFocus(const CvGrabCutController& controller, const platform::ImageRef& preview,
                             const platform::ImageRef& strokes);

// For tests: told of each working file as it is read back (its path and its
// size in pixels), before the run's folder goes. Any thread; none by default.
using AutoFocusFileObserver = std::function<void(const std::string& path, int width, int height)>;
void setAutoFocusFileObserver(AutoFocusFileObserver observer);

}  // namespace algorithms
