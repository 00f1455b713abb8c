#pragma once
// The Enhance additions to platform images: an automatic enhancement and a
// red-eye correction of our own.
//
// The enhancement stretches the levels (the darkest and lightest 0.5 % of
// the luma clipped), then lays a gentle S-shaped tone curve over them and
// raises vibrance, the saturation of muted colours more than that of
// strong ones; greys stay grey. The red-eye correction finds faces and the
// eyes in their upper half with OpenCV's cascades from opencv-data and
// desaturates the red pixels inside each eye.

#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/graphics/BitmapImage.h"

namespace engine::NSImageEnhance {

// The source's bitmap; none for no image or one without pixels. The
// receiver plays no part.
platform::BitmapImageRef getCgiImageRef(const platform::ImageRef& image, const platform::ImageRef& source);

// A corrected copy of the receiver's size; none for an image without pixels.
platform::ImageRef autoEnhance(const platform::ImageRef& image);
platform::ImageRef redEyeCorrection(const platform::ImageRef& image);

// The eyes found, in the image's points (y up); empty when there are none
// or the cascades are missing.
std::vector<platform::Rect> eyeRectsInImage(const platform::ImageRef& image);
// A copy with the red pixels inside the rectangles (points, y up) made
// grey: a pixel whose red stands well above its green and blue takes
// their mean as its red.
platform::ImageRef correctRedEyes(const platform::ImageRef& image, const std::vector<platform::Rect>& eyes);

}  // namespace engine::NSImageEnhance
