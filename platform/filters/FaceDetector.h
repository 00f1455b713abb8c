#pragma once
// The filter framework's face detector: finds frontal faces in a filter
// image and reports their bounds in the image's own space (y up), so they
// can be drawn straight into an image of the extent's size.
//
// Backed by OpenCV's frontal-face cascade from Debian's opencv-data, loaded
// once per process. Detection runs one call at a time across the process;
// a detector may be made and used on any thread.

#include <vector>

#include "platform/Geometry.h"
#include "platform/filters/FilterImage.h"

namespace platform::filters {

struct FaceFeature {
    Rect bounds;
};

class FaceDetector {
public:
    // High accuracy searches finer scales and asks more agreement of the
    // cascade, trading time for fewer false faces.
    enum class Accuracy { Low, High };
    struct Options {
        Accuracy accuracy = Accuracy::Low;
    };

    FaceDetector() = default;
    explicit FaceDetector(Options options) : options_(options) {}

    // Faces in the image's finite extent, in the cascade's order; none for a
    // none image, an infinite or empty extent, or when the cascade is missing.
    std::vector<FaceFeature> featuresInImage(const FilterImageRef& image) const;

private:
    Options options_;
};

}  // namespace platform::filters
