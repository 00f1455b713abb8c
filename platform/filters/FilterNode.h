#pragma once
// Inside the filter framework: a filter image is a graph of nodes, evaluated
// lazily over the pixel rectangle a render asks for. Each node asks its
// inputs for the region it needs and returns its own pixels: float RGBA,
// premultiplied, linear light, rows top first. Kernels run over whole rows
// split across the dispatch pool; nothing is virtual per pixel.

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/filters/Float4.h"

namespace platform::filters {

// Whole pixels in filter space (y up): columns x..x+width, rows y..y+height.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    PixelRect insetBy(int d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }
    PixelRect intersection(const PixelRect& r) const;
    PixelRect united(const PixelRect& r) const;
    Rect rect() const { return {double(x), double(y), double(width), double(height)}; }
    // The smallest pixel rectangle holding r, clipped to a sane range.
    static PixelRect enclosing(const Rect& r);
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The extent of images without bounds (after a clamp).
inline constexpr double kInfiniteOrigin = -1e15;
inline constexpr double kInfiniteSide = 2e15;
inline constexpr Rect kInfiniteRect{kInfiniteOrigin, kInfiniteOrigin, kInfiniteSide, kInfiniteSide};
inline bool isInfinite(const Rect& r) { return r.width() >= kInfiniteSide; }

// Work a node's consumer does on each row of its result, given the row's
// pixels and its index in the result's buffer. Nodes that make their rows
// one by one run it as each row is made, while the row is in cache, rather
// than in a pass of its own; it may run on any thread, on different rows
// at once.
using RowFinish = std::function<void(float* pixels, int row)>;

class Node {
public:
    explicit Node(const Rect& extent) : extent_(extent) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const Rect& extent() const { return extent_; }
    // CV_32FC4 of r.height rows by r.width columns, row 0 at r's top; the
    // caller owns the result and may write into it. Outside a finite
    // extent the pixels are transparent black.
    virtual cv::Mat render(const PixelRect& r) const = 0;
    // render(r) with `finish` run on every row of the result; by default
    // once the whole is made.
    virtual cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const;
    // True when rendering in horizontal bands costs no more than rendering
    // whole: no kernel of the graph reads beyond the rows it writes.
    virtual bool rendersInBands() const = 0;

private:
    Rect extent_;
};

using NodeRef = std::shared_ptr<const Node>;

using dispatch::parallelRows;

// Pixels of the buffer of r outside `keep` become clear; of one of its rows
// (keep lying within r, as keep.intersection(r) gives it).
void clearOutside(cv::Mat& m, const PixelRect& r, const PixelRect& keep);
void clearOutsideRow(float* p, const PixelRect& r, int row, const PixelRect& keep);

// The input over r with its edge pixels extended outward wherever r leaves
// its (finite) extent.
cv::Mat renderClamped(const Node& input, const PixelRect& r);

// Row of the pixel buffer of rectangle r holding filter-space row y, and
// the filter-space row held in a row of that buffer.
inline int rowOf(const PixelRect& r, int y) { return r.maxY() - 1 - y; }
inline int yOf(const PixelRect& r, int row) { return r.maxY() - 1 - row; }

// Bilinear reads of a pixel buffer at filter-space positions, positions
// past its edges reading the nearest edge pixel (NaN the first).
class Sampler {
public:
    Sampler(const cv::Mat& pixels, const PixelRect& rect)
        : data_(pixels.data),
          step_(pixels.step[0]),
          cols_(pixels.cols),
          rows_(pixels.rows),
          x0_(float(rect.x) + 0.5f),
          top_(float(rect.y + rect.height) - 0.5f),
          maxCol_(float(pixels.cols - 1)),
          maxRow_(float(pixels.rows - 1)) {}
    Float4 sample(float x, float y) const {
        const float col = clamp1(x - x0_, 0.0f, maxCol_), row = clamp1(top_ - y, 0.0f, maxRow_);
        const int c0 = int(col), r0 = int(row);
        const int c1 = std::min(c0 + 1, cols_ - 1), r1 = std::min(r0 + 1, rows_ - 1);
        const float fc = col - float(c0), fr = row - float(r0);
        const auto* a = reinterpret_cast<const float*>(data_ + step_ * size_t(r0));
        const auto* b = reinterpret_cast<const float*>(data_ + step_ * size_t(r1));
        const Float4 a0 = load4(a + 4 * c0), b0 = load4(b + 4 * c0);
        const Float4 top = a0 + fc * (load4(a + 4 * c1) - a0), bottom = b0 + fc * (load4(b + 4 * c1) - b0);
        return top + fr * (bottom - top);
    }

private:
    const uchar* data_;
    size_t step_;
    int cols_, rows_;
    float x0_, top_, maxCol_, maxRow_;
};

// A per-pixel operation: void(float* pixels, int count) on a row of linear
// premultiplied pixels or, when `encoded`, on a chunk of encoded,
// unpremultiplied colour with the alpha in the fourth place (as
// forEachEncodedChunk hands out).
struct PixelOperation {
    std::function<void(float*, int)> run;
    bool encoded = false;
};

// A node applying per-pixel operations to one input, one after the other
// on each row while it is in cache. Operations on encoded colour in a row
// share one trip through it, and on an 8-bit source they start from its
// bytes, which are encoded colour already.
class PointwiseNode final : public Node {
public:
    PointwiseNode(NodeRef input, std::vector<PixelOperation> operations)
        : Node(input->extent()), input_(std::move(input)), operations_(std::move(operations)) {}
    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override;
    bool rendersInBands() const override { return input_->rendersInBands(); }

    const NodeRef& input() const { return input_; }
    const std::vector<PixelOperation>& operations() const { return operations_; }

private:
    NodeRef input_;
    std::vector<PixelOperation> operations_;
};

// The operation on the input; on a pointwise input it joins that node's
// operations instead of adding a pass over the pixels.
NodeRef makePointwise(NodeRef input, PixelOperation operation);

}  // namespace platform::filters
