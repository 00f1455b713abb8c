#pragma once
// An image accumulator: pixels of a fixed extent that filter images are
// rendered into, in whole or within a dirty rectangle, so the next filter
// graph can build on them. Pixels are kept in the working space as 32-bit
// floats (finer than 16-bit channels). image() is a snapshot: later writes
// do not change an image already handed out (the pixels are copied before a
// write only while such an image lives). Not for use from two threads at once.

#include <memory>

#include <opencv2/core.hpp>

#include "platform/Geometry.h"
#include "platform/filters/FilterImage.h"

namespace platform::filters {

class ImageAccumulator;
using ImageAccumulatorRef = std::shared_ptr<ImageAccumulator>;

class ImageAccumulator {
public:
    // Clear pixels over the extent made whole pixels; none for an empty or
    // unusable extent, or one too large to allocate.
    static ImageAccumulatorRef make(const Rect& extent);

    Rect extent() const { return rect_.rect(); }
    FilterImageRef image() const;
    // The image's pixels over the whole extent; none leaves it clear.
    void setImage(const FilterImageRef& image);
    // Only the part of the extent inside the dirty rectangle changes.
    void setImage(const FilterImageRef& image, const Rect& dirtyRect);
    // Makes the extent clear.
    void clear();

private:
    ImageAccumulator(const PixelRect& rect, cv::Mat pixels);
    void writable();

    PixelRect rect_;
    std::shared_ptr<cv::Mat> pixels_;  // CV_32FC4, rows top first
};

}  // namespace platform::filters
