#pragma once
// A software rendering context: turns a filter image into pixels over a
// rectangle of filter space, encoding the linear working space back to
// sRGB. Renders may run on any thread and side by side.

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/filters/FilterImage.h"
#include "platform/graphics/BitmapImage.h"

namespace platform::filters {

class FilterContext {
public:
    FilterContext() = default;
    // Graphs with neighbourhood kernels render whole unless given a band of
    // at most this many rows (0: whole): each band then renders its inputs
    // over its own rows and the kernels' margins only, so the working
    // buffers stay a fraction of the picture's, for margins rendered twice.
    explicit FilterContext(int bandRows) : bandRows_(bandRows) {}

    // The rectangle (made whole pixels) as a new image of one pixel per
    // unit, row 0 at the rectangle's top; none for a none image, an empty
    // rectangle or one whose pixels (or working buffers) cannot be allocated.
    ImageRef render(const FilterImageRef& image, const Rect& rect) const;
    // The same pixels as a bitmap image (premultiplied RGBA).
    BitmapImageRef createCGImage(const FilterImageRef& image, const Rect& rect) const;
    // The same pixels as premultiplied sRGB bytes of a QImage.
    QImage renderToQImage(const FilterImageRef& image, const Rect& rect) const;

private:
    int bandRows_ = 0;
};

}  // namespace platform::filters
