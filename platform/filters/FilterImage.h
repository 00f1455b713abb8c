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
    // Edge pixels extended without end: an infinite extent. With an inset
    // (pixels, across the left and right edges and across the top and
    // bottom ones) what is extended is the picture as read that far inside
    // its edges, between pixels bilinearly: the outermost pixels of a copy
    // scaled down by s lie (s − 1) / 2 inside.
    FilterImageRef imageByClampingToExtent(Size inset = {}) const;
    // Each pixel the mean of a k × k block of this image's pixels: the image
    // scaled by 1 / k, as k / 2 halvings by imageByApplyingTransform give it
    // for k a power of two.
    FilterImageRef imageByAveragingBlocks(int k) const;

    const NodeRef& node() const { return node_; }

private:
    NodeRef node_;
};

}  // namespace platform::filters
