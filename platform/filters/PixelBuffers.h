#pragma once
// The float RGBA buffers of renders. A render allocates and frees buffers
// of a few sizes many times over, and memory fresh from the system costs a
// page fault (and a page of zeroes) per 4 KiB, so freed buffers are kept
// for the next allocation: without limit while a render runs, and up to
// kKeptBytes once none does.

#include <QImage>

#include <opencv2/core.hpp>

#include <cstddef>

namespace platform::filters {

inline constexpr size_t kKeptBytes = size_t(256) << 20;

// Uninitialised CV_32FC4 pixels, rows × cols.
cv::Mat newPixels(int rows, int cols);

// A new, uninitialised bitmap; a large one lies in pages of its own, huge
// where the system gives them, as the large float buffers do. Null when it
// cannot be made.
QImage newBitmap(int width, int height, QImage::Format format);

// Marks a render in progress for as long as it lives.
class RenderScope {
public:
    RenderScope();
    ~RenderScope();
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;
};

// Bytes of freed buffers kept for reuse (for tests).
size_t keptPixelBytes();

}  // namespace platform::filters
