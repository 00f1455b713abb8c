#pragma once
// The BitmapRep additions to platform images: a four-channel bitmap of an
// image and colour replacement.

#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/graphics/BitmapImage.h"

namespace engine::NSImageBitmapRep {

// A bitmap of point width × point height (truncated) pixels, RGBA with
// alpha, the image drawn in with the copy operation; none when a truncated
// side is below 1.
platform::BitmapImageRef bitmapImageRepresentation(const platform::ImageRef& image);

// A new image with every colour within the threshold of `color` (per
// channel, strictly) swapped for `withColor`, through a 64³ colour cube;
// colours between grid points are interpolated. Threshold 0.1 by default.
platform::ImageRef replaceColor(const platform::ImageRef& image, const platform::Color& color,
                                const platform::Color& withColor, float withThreshold = 0.1f);

// True when each of r, g, b is strictly within the threshold of the colour's
// components; alpha is not compared.
bool testColor(float red, float green, float blue, const platform::Color& withColor, float threshold);

}  // namespace engine::NSImageBitmapRep
