#include "engine/NSImageFlippedImage.h"

#include "engine/ImageProcessing.h"

namespace engine::NSImageFlippedImage {

// The same mirrors as the engine's own: on a clear canvas drawing over and
// copying give the same pixels.
platform::ImageRef flipImageVertically(const platform::ImageRef& image) {
    return ImageProcessing::flipImageVertically(image);
}

platform::ImageRef flipImageHorizontally(const platform::ImageRef& image) {
    return ImageProcessing::flipImageHorizontally(image);
}

}  // namespace engine::NSImageFlippedImage
