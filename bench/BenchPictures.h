#pragma once
// Pictures and settings the benchmarks share.

#include "engine/CoreFilterObject.h"
#include "platform/Image.h"

namespace bench {

// A photo-like picture (smooth shapes, texture and noise) of the size, or
// the photo named by the VISTRANE_BENCH_PHOTO environment variable scaled
// to it.
platform::ImageRef photo(int width, int height);
// A FocusMask: black ellipse (in focus) on white.
platform::ImageRef ellipseMask(int width, int height);
// Every stage of both chains on.
engine::CoreFilterObject everyStageOn();

}  // namespace bench
