#pragma once
// The two roads that join the chains into the focused picture: the preview
// road, run for every change on the preview, and the save road, run on the
// full-size picture. Both run on the caller's thread (a background queue)
// and leave their arguments as they were.

#include "engine/CoreFilterObject.h"
#include "platform/Image.h"

namespace engine {

// Softens the FocusMask with a box of the edge-softness size, renders the
// in-focus and background pictures of the preview, darkens the background
// by the vignette amount, blends them through the softened mask and lays
// the overlay (when given) over the result. Without a mask the preview
// passes unfiltered. None when a render fails.
platform::ImageRef composePreviewImage(const platform::ImageRef& preview, const platform::ImageRef& focusMask,
                                       const CoreFilterObject& snapshot, const platform::ImageRef& overlay = nullptr);

// The same road for the full-size picture (already loaded, cropped and
// turned): the mask is softened at the preview size it was made at, then
// scaled to the picture, so the blur and the soft edge grow with the
// picture. Without a
// mask the picture passes unfiltered. None when a render fails.
platform::ImageRef composeFullSizeImage(const platform::ImageRef& picture, const platform::ImageRef& previewMask,
                                        const CoreFilterObject& snapshot, const platform::ImageRef& overlay = nullptr);

}  // namespace engine
