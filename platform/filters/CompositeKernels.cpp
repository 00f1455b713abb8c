// Kernels that join two or three images pixel by pixel.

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
cv::Mat joinRows(const PixelRect& r, const Join& join, const Node& first, const Others&... others) {
    cv::Mat out = first.render(r);
    const cv::Mat rest[] = {others.render(r)...};
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const float* rows[sizeof...(Others)];
            for (size_t i = 0; i < sizeof...(Others); ++i) rows[i] = rest[i].template ptr<float>(y);
            join(out.ptr<float>(y), rows, r.width, yOf(r, y));
        }
    });
    return out;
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

    cv::Mat render(const PixelRect& r) const override {
        if (const QImage* grey = greyBytes(*mask_)) return renderThroughBytes(r, *grey);
        const SrgbTables& srgb = SrgbTables::shared();
        return joinRows(
            r,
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
    cv::Mat renderThroughBytes(const PixelRect& r, const QImage& grey) const {
        // Mask pixels of row y: the bytes inside its picture, 0 (clear) outside.
        const PixelRect inside = r.intersection({0, 0, grey.width(), grey.height()});
        return joinRows(
            r,
            [&](float* p, const float* const* rows, int n, int y) {
                const bool rowInside = y >= inside.y && y < inside.maxY();
                const uchar* bytes = rowInside ? grey.constScanLine(grey.height() - 1 - y) : nullptr;
                mixRow(p, rows[0], n, [&](int x) {
                    const int at = r.x + x;
                    return bytes && at >= inside.x && at < inside.maxX() ? bytes[at] * (1.0f / 255) : 0.0f;
                });
            },
            *input_, *background_);
    }

    NodeRef input_, background_, mask_;
};

// "CISourceOverCompositing": input + (1 − input alpha)·background.
class SourceOverNode final : public Node {
public:
    SourceOverNode(NodeRef input, NodeRef background)
        : Node(unitedExtent(*input, *background)), input_(std::move(input)), background_(std::move(background)) {}

    cv::Mat render(const PixelRect& r) const override {
        return joinRows(
            r,
            [](float* p, const float* const* rows, int n, int) { over(p, rows[0], n); },
            *input_, *background_);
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
