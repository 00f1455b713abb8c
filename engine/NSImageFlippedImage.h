#pragma once
// The FlippedImage additions to platform images: mirrors of the whole
// picture at the same size.

#include "platform/Image.h"

namespace engine::NSImageFlippedImage {

// The receiver mirrored top to bottom / left to right, a new image of its
// size; the receiver itself when it cannot be drawn.
platform::ImageRef flipImageVertically(const platform::ImageRef& image);
platform::ImageRef flipImageHorizontally(const platform::ImageRef& image);

}  // namespace engine::NSImageFlippedImage
