// Kernels that join two or three images pixel by pixel.

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Float4.h"
#include "platform/filters/Kernels.h"

namespace platform::filters {
namespace {

Rect unitedExtent(const Node& a, const Node& b) {
    if (isInfinite(a.extent()) || isInfinite(b.extent())) return kInfiniteRect;
    return a.extent().united(b.extent());
}

// Renders the inputs over r and calls join(out, others' rows, pixels,
// filter-space row) row by row on the first input's buffer.
template <class Join, class... Others>
cv::Mat joinRows(const PixelRect& r, const RowFinish& finish, const Join& join, const Node& first,
                 const Others&... others) {
    const cv::Mat rest[] = {others.render(r)...};
    // The others are made first, so the join runs on each row of the first
    // as it is made.
    return first.renderFinishing(r, [&](float* p, int y) {
        const float* rows[sizeof...(Others)];
        for (size_t i = 0; i < sizeof...(Others); ++i) rows[i] = rest[i].template ptr<float>(y);
        join(p, rows, r.width, yOf(r, y));
        if (finish) finish(p, y);
    });
}

// p = bg + w·(p − bg) for n pixels, w one weight per pixel.
FILTER_KERNEL_CLONES void mix(float* p, const float* bg, const float* w, int n) {
    for (int x = 0; x < n; ++x) {
        const Float4 b = load4(bg + 4 * x);
        store4(p + 4 * x, b + w[x] * (load4(p + 4 * x) - b));
    }
}

// mix over a row of n pixels, weight(x) the weight of pixel x, a chunk of
// weights at a time.
template <class Weight>
void mixRow(float* p, const float* bg, int n, const Weight& weight) {
    constexpr int kChunk = 256;
    float w[kChunk];
    for (int x0 = 0; x0 < n; x0 += kChunk) {
        const int count = std::min(kChunk, n - x0);
        for (int x = 0; x < count; ++x) w[x] = weight(x0 + x);
        mix(p + 4 * x0, bg + 4 * x0, w, count);
    }
}

// p += (1 − p's alpha)·bg for n pixels.
FILTER_KERNEL_CLONES void over(float* p, const float* bg, int n) {
    for (int x = 0; x < n; ++x) {
        const Float4 q = load4(p + 4 * x);
        store4(p + 4 * x, q + (1 - q[3]) * load4(bg + 4 * x));
    }
}

// The index of the first of n bytes other than v (n when there is none),
// and the count of v's at the end; eight bytes at a time.
int firstOtherThan(const uchar* p, int n, uchar v) {
    const uint64_t all = 0x0101010101010101ull * v;
    int i = 0;
    for (uint64_t word; i + 8 <= n; i += 8) {
        std::memcpy(&word, p + i, 8);
        if (word != all) break;
    }
    while (i < n && p[i] == v) ++i;
    return i;
}

int lastOtherThan(const uchar* p, int n, uchar v) {
    const uint64_t all = 0x0101010101010101ull * v;
    int i = n;
    for (uint64_t word; i >= 8; i -= 8) {
        std::memcpy(&word, p + i - 8, 8);
        if (word != all) break;
    }
    while (i > 0 && p[i - 1] == v) --i;
    return n - i;
}

// "CIBlendWithMask": w·input + (1 − w)·background, where w is the mask's
// green channel as its encoded value (a grey byte k weighs k/255), so a
// white mask shows the input, a black (or clear) one the background. A mask
// of grey bytes is read as bytes, without a float copy of it.
class BlendWithMaskNode final : public Node {
public:
    BlendWithMaskNode(NodeRef input, NodeRef background, NodeRef mask)
        : Node(unitedExtent(*input, *background)),
          input_(std::move(input)),
          background_(std::move(background)),
          mask_(std::move(mask)) {}

    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override {
        if (const QImage* grey = greyBytes(*mask_)) return renderThroughBytes(r, *grey, finish);
        const SrgbTables& srgb = SrgbTables::shared();
        return joinRows(
            r, finish,
            [&srgb](float* p, const float* const* rows, int n, int) {
                const float* mask = rows[1];
                mixRow(p, rows[0], n, [&](int x) { return srgb.encode(mask[4 * x + 1]); });
            },
            *input_, *background_, *mask_);
    }
    bool rendersInBands() const override {
        return input_->rendersInBands() && background_->rendersInBands() && mask_->rendersInBands();
    }

private:
    // Only where an input shows is it rendered: the input where the mask is
    // above 0, the background where it is below 255 (each over the
    // bounding rectangle of those pixels within r).
    cv::Mat renderThroughBytes(const PixelRect& r, const QImage& grey, const RowFinish& finish) const {
        // Mask pixels of row y: the bytes inside its picture, 0 (clear) outside.
        const PixelRect inside = r.intersection({0, 0, grey.width(), grey.height()});
        auto bytesOf = [&](int y) {
            return y >= inside.y && y < inside.maxY() ? grey.constScanLine(grey.height() - 1 - y) : nullptr;
        };
        const auto [showsInput, showsBackground] = whereShown(r, inside, bytesOf);
        if (showsInput.isEmpty()) return background_->renderFinishing(r, finish);
        if (showsBackground.isEmpty()) return input_->renderFinishing(r, finish);
        const PixelRect& b = showsBackground;
        const cv::Mat bg = background_->render(b);
        // The background mixes into each row of the input as it is made.
        return input_->renderFinishing(r, [&](float* row, int i) {
            const int y = yOf(r, i);
            if (y >= b.y && y < b.maxY()) {
                const uchar* bytes = bytesOf(y);
                mixRow(row + 4 * (b.x - r.x), bg.ptr<float>(rowOf(b, y)), b.width, [&](int x) {
                    const int at = b.x + x;
                    return bytes && at >= inside.x && at < inside.maxX() ? bytes[at] * (1.0f / 255) : 0.0f;
                });
            }
            if (finish) finish(row, i);
        });
    }

    // The bounding rectangles, within r, of the pixels whose weight is above
    // 0 and of those whose weight is below 1.
    template <class BytesOf>
    static std::pair<PixelRect, PixelRect> whereShown(const PixelRect& r, const PixelRect& inside, const BytesOf& bytesOf) {
        struct Span {
            int from = INT_MAX, to = INT_MIN;
            void add(int a, int b) { from = std::min(from, a), to = std::max(to, b); }
        };
        std::vector<Span> input(size_t(r.height)), background(size_t(r.height));
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                const uchar* bytes = bytesOf(yOf(r, row));
                Span& in = input[size_t(row)];
                Span& bg = background[size_t(row)];
                if (!bytes || inside.x > r.x || inside.maxX() < r.maxX()) bg.add(r.x, r.maxX());  // clear: weight 0
                if (!bytes) continue;
                const int x0 = inside.x, x1 = inside.maxX();
                // From either end, the first byte that is not all of one side.
                const int inFrom = x0 + firstOtherThan(bytes + x0, x1 - x0, 0);
                if (inFrom < x1) in.add(inFrom, x1 - lastOtherThan(bytes + x0, x1 - x0, 0));
                const int bgFrom = x0 + firstOtherThan(bytes + x0, x1 - x0, 255);
                if (bgFrom < x1) bg.add(bgFrom, x1 - lastOtherThan(bytes + x0, x1 - x0, 255));
            }
        });
        auto bounds = [&](const std::vector<Span>& spans) {
            int x0 = INT_MAX, x1 = INT_MIN, top = -1, bottom = -1;  // buffer rows
            for (int row = 0; row < r.height; ++row) {
                const Span& s = spans[size_t(row)];
                if (s.from >= s.to) continue;
                x0 = std::min(x0, s.from), x1 = std::max(x1, s.to);
                if (top < 0) top = row;
                bottom = row;
            }
            if (top < 0) return PixelRect{};
            return PixelRect{x0, yOf(r, bottom), x1 - x0, bottom - top + 1};
        };
        return {bounds(input), bounds(background)};
    }

    NodeRef input_, background_, mask_;
};

// "CISourceOverCompositing": input + (1 − input alpha)·background.
class SourceOverNode final : public Node {
public:
    SourceOverNode(NodeRef input, NodeRef background)
        : Node(unitedExtent(*input, *background)), input_(std::move(input)), background_(std::move(background)) {}

    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override {
        return joinRows(
            r, finish, [](float* p, const float* const* rows, int n, int) { over(p, rows[0], n); }, *input_,
            *background_);
    }
    bool rendersInBands() const override { return input_->rendersInBands() && background_->rendersInBands(); }

private:
    NodeRef input_, background_;
};

}  // namespace

NodeRef makeBlendWithMaskNode(NodeRef input, NodeRef background, NodeRef mask) {
    return std::make_shared<BlendWithMaskNode>(std::move(input), std::move(background), std::move(mask));
}

NodeRef makeSourceOverNode(NodeRef input, NodeRef background) {
    return std::make_shared<SourceOverNode>(std::move(input), std::move(background));
}

}  // namespace platform::filters
