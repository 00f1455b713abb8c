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

#include "platform/Geometry.h"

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
    // True when rendering in horizontal bands costs no more than rendering
    // whole: no kernel of the graph reads beyond the rows it writes.
    virtual bool rendersInBands() const = 0;

private:
    Rect extent_;
};

using NodeRef = std::shared_ptr<const Node>;

// Calls body(firstRow, endRow) over [0, rows) in chunks across the pool;
// `cols` (pixels per row) sets how finely the work is split.
void parallelRows(int rows, int cols, const std::function<void(int, int)>& body);

// The input over r with its edge pixels extended outward wherever r leaves
// its (finite) extent.
cv::Mat renderClamped(const Node& input, const PixelRect& r);

// Row of the pixel buffer of rectangle r holding filter-space row y.
inline int rowOf(const PixelRect& r, int y) { return r.y + r.height - 1 - y; }

// Bilinear reads of a pixel buffer at filter-space positions, positions
// past its edges reading the nearest edge pixel.
class Sampler {
public:
    Sampler(const cv::Mat& pixels, const PixelRect& rect)
        : m_(pixels),
          x0_(float(rect.x) + 0.5f),
          top_(float(rect.y + rect.height) - 0.5f),
          maxCol_(float(pixels.cols - 1)),
          maxRow_(float(pixels.rows - 1)) {}
    void sample(float x, float y, float* out) const {
        const float col = std::clamp(x - x0_, 0.0f, maxCol_), row = std::clamp(top_ - y, 0.0f, maxRow_);
        const int c0 = int(col), r0 = int(row);
        const int c1 = std::min(c0 + 1, m_.cols - 1), r1 = std::min(r0 + 1, m_.rows - 1);
        const float fc = col - float(c0), fr = row - float(r0);
        const float* a = m_.ptr<float>(r0);
        const float* b = m_.ptr<float>(r1);
        for (int k = 0; k < 4; ++k) {
            const float top = a[4 * c0 + k] + fc * (a[4 * c1 + k] - a[4 * c0 + k]);
            const float bottom = b[4 * c0 + k] + fc * (b[4 * c1 + k] - b[4 * c0 + k]);
            out[k] = top + fr * (bottom - top);
        }
    }

private:
    const cv::Mat& m_;
    float x0_, top_, maxCol_, maxRow_;
};

// A node applying a per-pixel operation to one input. Op is called once per
// row: void op(float* rgba, int pixels) const.
template <class Op>
class PointwiseNode final : public Node {
public:
    PointwiseNode(NodeRef input, Op op) : Node(input->extent()), input_(std::move(input)), op_(std::move(op)) {}
    cv::Mat render(const PixelRect& r) const override {
        cv::Mat m = input_->render(r);
        parallelRows(m.rows, m.cols, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) op_(m.ptr<float>(y), m.cols);
        });
        return m;
    }
    bool rendersInBands() const override { return input_->rendersInBands(); }

private:
    NodeRef input_;
    Op op_;
};

template <class Op>
NodeRef makePointwise(NodeRef input, Op op) {
    return std::make_shared<PointwiseNode<Op>>(std::move(input), std::move(op));
}

}  // namespace platform::filters
