#pragma once
// A filter image: a recipe for pixels over an extent in filter space (y up,
// one unit per source pixel), evaluated only when a context renders it.
// Immutable and shared through FilterImageRef; null means none. The extent
// may be infinite (after a clamp); outside a finite extent the image is
// transparent black.

#include <memory>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/filters/FilterNode.h"
#include "platform/graphics/BitmapImage.h"

namespace platform::filters {

class FilterImage;
using FilterImageRef = std::shared_ptr<const FilterImage>;

class FilterImage {
public:
    explicit FilterImage(NodeRef node) : node_(std::move(node)) {}

    // The image's pixels, decoded from sRGB, over (0, 0, pixels wide, pixels
    // high), whatever its size in points. None when it has no pixels.
    static FilterImageRef imageWithImage(const Image& image);
    // Grey bitmaps stay grey bytes (masks read them as they are).
    static FilterImageRef imageWithBitmap(const BitmapImage& bitmap);

    Rect extent() const { return node_->extent(); }
    bool isInfinite() const { return filters::isInfinite(extent()); }

    // Resampled (bilinear) through the transform; the extent is the
    // transformed extent's bounds. The identity changes nothing.
    FilterImageRef imageByApplyingTransform(const AffineTransform& transform) const;
    // Edge pixels extended without end: an infinite extent.
    FilterImageRef imageByClampingToExtent() const;

    const NodeRef& node() const { return node_; }

private:
    NodeRef node_;
};

}  // namespace platform::filters
