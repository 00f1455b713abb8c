/*
 * Does the shared work of evaluating a node graph: pixel rectangle arithmetic, running per-pixel
 * operations row by row, and extending an image's edges. A pointwise node hands its operations
 * down to its input as row work, so they run as the input finishes its rows, unless it can start
 * straight from the bytes of an 8-bit colour source. makePointwise keeps such chains flat by
 * joining operations into one list, whose order is the order of application. Buffers hold the top
 * row first while filter space has y up, so rowOf and yOf convert between the two.
 */
#include "platform/filters/FilterNode.h"

#include <cstring>

#include "platform/dispatch/Dispatch.h"
#include "platform/filters/ColorSpace.h"
#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {

PixelRect PixelRect::intersection(const PixelRect& r) const {
    const int x0 = std::max(x, r.x), y0 = std::max(y, r.y);
    const int x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::united(const PixelRect& r) const {
    // An empty side is skipped, not merged, since its origin would stretch the union: {} with {10,
    // 10, 5, 5} would otherwise start at 0.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    const int x0 = std::min(x, r.x), y0 = std::min(y, r.y);
    return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
}

PixelRect PixelRect::enclosing(const Rect& r) {
    // Far beyond any image, small enough that sides fit an int.
    constexpr double kLimit = 1 << 29;
    // Edges round outward, so 0.2..3.5 becomes column 0 with width 4. Clamping comes before the
    // int casts because the edges of an infinite extent (1e15) do not fit an int; with both edges
    // at the limit the side is 2^30, which does.
    const Rect s = r.standardized();
    const double x0 = std::clamp(std::floor(s.minX()), -kLimit, kLimit);
    const double y0 = std::clamp(std::floor(s.minY()), -kLimit, kLimit);
    const double x1 = std::clamp(std::ceil(s.maxX()), -kLimit, kLimit);
    const double y1 = std::clamp(std::ceil(s.maxY()), -kLimit, kLimit);
    // Written as a negation so that a NaN edge, for which > is false, also gives the empty
    // rectangle and does not reach the casts.
    if (!(x1 > x0 && y1 > y0)) return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

namespace {

using Operations = std::vector<PixelOperation>;

// The end of the run of encoded operations from `first`.
Operations::const_iterator encodedRunEnd(Operations::const_iterator first, Operations::const_iterator end) {
    return std::find_if(first, end, [](const PixelOperation& o) { return !o.encoded; });
}

// Operations [first, end) on a row of n linear pixels.
void runOperations(Operations::const_iterator first, Operations::const_iterator end, float* px, int n) {
    // A linear operation runs on the whole row; neighbouring encoded ones are grouped. Encoded,
    // encoded, linear, encoded thus makes two trips through encoded colour, not three.
    while (first != end) {
        if (!first->encoded) {
            first++->run(px, n);
            continue;
        }
        const auto last = encodedRunEnd(first, end);
        forEachEncodedChunk(SrgbTables::shared(), px, n, [&](float* e, int count) {
            for (auto o = first; o != last; ++o) o->run(e, count);
        });
        first = last;
    }
}

// The encoded operations [first, last) on row `row` of r, read as encoded
// colour straight from the source's premultiplied bytes (clear outside
// them), into the linear row px.
void runFromBytes(const QImage& bytes, const PixelRect& r, int row, Operations::const_iterator first,
                  Operations::const_iterator last, float* px) {
    constexpr int kChunk = 128;
    const SrgbTables& srgb = SrgbTables::shared();
    const int y = yOf(r, row);
    const bool rowInside = y >= 0 && y < bytes.height();
    const uint8_t* line = rowInside ? bytes.constScanLine(bytes.height() - 1 - y) : nullptr;
    float e[4 * kChunk];
    for (int x0 = 0; x0 < r.width; x0 += kChunk) {
        const int count = std::min(kChunk, r.width - x0);
        // Columns [from, to) of the chunk lie on the picture.
        const int from = line ? std::clamp(-(r.x + x0), 0, count) : count;
        // With r.x = -50 and a picture 100 wide, the first chunk has from = 50 and to = 128, the
        // second from = 0 and to = 22. Using `from` as the lower bound keeps to >= from when the
        // chunk misses the picture.
        const int to = line ? std::clamp(bytes.width() - (r.x + x0), from, count) : count;
        std::fill(e, e + 4 * from, 0.0f);
        if (to > from) srgb.bytesToEncoded(line + 4 * (r.x + x0 + from), e + 4 * from, to - from);
        std::fill(e + 4 * to, e + 4 * count, 0.0f);
        // The clear pixels go through the operations too, as they do when the input is rendered
        // first, so both routes treat the surroundings alike.
        for (auto o = first; o != last; ++o) o->run(e, count);
        srgb.fromEncoded(e, px + 4 * x0, count);
    }
}

}  // namespace

cv::Mat Node::renderFinishing(const PixelRect& r, const RowFinish& finish) const {
    cv::Mat m = render(r);
    if (finish) parallelRows(m.rows, m.cols, [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row) finish(m.ptr<float>(row), row);
    });
    return m;
}

// Needs at least one operation, which makePointwise provides. The node's own operations run before
// the consumer's `finish`, which therefore sees this node's final linear pixels.
cv::Mat PointwiseNode::renderFinishing(const PixelRect& r, const RowFinish& finish) const {
    const QImage* bytes = operations_.front().encoded ? colourBytes(*input_) : nullptr;
    if (!bytes)
        return input_->renderFinishing(r, [&](float* px, int row) {
            runOperations(operations_.begin(), operations_.end(), px, r.width);
            if (finish) finish(px, row);
        });
    cv::Mat m = newPixels(r.height, r.width);
    // Only the leading encoded run can start from bytes; what follows begins with a linear
    // operation, or is empty, and works on the decoded row.
    const auto rest = encodedRunEnd(operations_.begin(), operations_.end());
    parallelRows(m.rows, m.cols, [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row) {
            float* px = m.ptr<float>(row);
            runFromBytes(*bytes, r, row, operations_.begin(), rest, px);
            runOperations(rest, operations_.end(), px, m.cols);
            if (finish) finish(px, row);
        }
    });
    return m;
}

NodeRef makePointwise(NodeRef input, PixelOperation operation) {
    if (const auto* pointwise = dynamic_cast<const PointwiseNode*>(input.get())) {
        // The list is copied because nodes are immutable and may be shared: other users of the
        // input node keep its shorter list. The new node reads from that node's own input,
        // bypassing it.
        Operations operations = pointwise->operations();
        operations.push_back(std::move(operation));
        return std::make_shared<PointwiseNode>(pointwise->input(), std::move(operations));
    }
    return std::make_shared<PointwiseNode>(std::move(input), Operations{std::move(operation)});
}

void clearOutsideRow(float* p, const PixelRect& r, int row, const PixelRect& e) {
    const int y = yOf(r, row);
    const bool inside = !e.isEmpty() && y >= e.y && y < e.maxY();
    // For a row outside e both bounds are r.width, so the first fill clears the whole row and the
    // second nothing. With r.x = 10 and e covering columns 15..25, floats of pixels 5 to 14 are
    // kept. An e reaching beyond r would put the fills outside the row.
    const int keepFrom = inside ? e.x - r.x : r.width, keepTo = inside ? e.maxX() - r.x : r.width;
    std::fill(p, p + 4 * keepFrom, 0.0f);
    std::fill(p + 4 * keepTo, p + 4 * r.width, 0.0f);
}

void clearOutside(cv::Mat& m, const PixelRect& r, const PixelRect& keep) {
    const PixelRect e = keep.intersection(r);
    for (int row = 0; row < r.height; ++row) clearOutsideRow(m.ptr<float>(row), r, row, e);
}

namespace {

// Pixels of m (rectangle r, which overlaps e) outside e become copies of
// the nearest pixel of e.
void extendEdges(cv::Mat& m, const PixelRect& r, const PixelRect& e) {
    const PixelRect in = e.intersection(r);
    if (in == r) return;  // nothing lies outside
    const int left = in.x - r.x, right = in.maxX() - r.x;
    // Sides first, on the rows that hold picture. The second pass then copies whole rows, sides
    // included, which gives the corners their nearest corner pixel.
    parallelRows(in.height, r.width, [&](int r0, int r1) {
        for (int i = r0; i < r1; ++i) {
            float* o = m.ptr<float>(rowOf(r, yOf(in, i)));
            for (int x = 0; x < left; ++x) std::memcpy(o + 4 * x, o + 4 * left, 16);
            for (int x = right; x < r.width; ++x) std::memcpy(o + 4 * x, o + 4 * (right - 1), 16);
        }
    });
    // This pass reads rows inside `in` and writes rows outside it, so no thread reads a row that
    // another is writing.
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row) {
            const int y = yOf(r, row), nearest = std::clamp(y, in.y, in.maxY() - 1);
            if (y != nearest) std::memcpy(m.ptr<float>(row), m.ptr<float>(rowOf(r, nearest)), size_t(r.width) * 16);
        }
    });
}

}  // namespace

cv::Mat renderClamped(const Node& input, const PixelRect& r) {
    if (isInfinite(input.extent())) return input.render(r);
    const PixelRect e = PixelRect::enclosing(input.extent());
    if (!e.intersection(r).isEmpty()) {
        // The input renders clear past its extent; the edges are copied over that.
        cv::Mat out = input.render(r);
        extendEdges(out, r, e);
        return out;
    }
    cv::Mat out = newPixels(r.height, r.width);
    // An empty extent has no edge pixel to copy, and the clamps below would get an upper bound
    // under their lower one.
    if (e.isEmpty() || r.isEmpty()) {
        out.setTo(cv::Scalar::all(0));
        return out;
    }
    // Far from the extent: every pixel copies one of its edge pixels.
    auto clampX = [&](int x) { return std::clamp(x, e.x, e.maxX() - 1); };
    auto clampY = [&](int y) { return std::clamp(y, e.y, e.maxY() - 1); };
    // The edge pixels that r maps onto. For an extent of columns 0..100, r at 150..200 needs just
    // column 99, while r at -20..40 needs columns 0..40. As r misses the extent along at least one
    // axis, s is one pixel thick there.
    const PixelRect s{clampX(r.x), clampY(r.y), clampX(r.maxX() - 1) - clampX(r.x) + 1,
                      clampY(r.maxY() - 1) - clampY(r.y) + 1};
    const cv::Mat src = input.render(s);
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row) {
            const float* in = src.ptr<float>(rowOf(s, clampY(yOf(r, row))));
            float* o = out.ptr<float>(row);
            for (int x = 0; x < r.width; ++x) std::memcpy(o + 4 * x, in + 4 * (clampX(r.x + x) - s.x), 16);
        }
    });
    return out;
}

}  // namespace platform::filters
