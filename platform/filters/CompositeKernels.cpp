// Kernels that join two or three images pixel by pixel.

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Kernels.h"

namespace platform::filters {
namespace {

Rect unitedExtent(const Node& a, const Node& b) {
    if (isInfinite(a.extent()) || isInfinite(b.extent())) return kInfiniteRect;
    return a.extent().united(b.extent());
}

// Renders the inputs over r and calls join(out, others..., pixels) row by row
// on the first input's buffer.
template <class Join, class... Others>
cv::Mat joinRows(const PixelRect& r, const Join& join, const Node& first, const Others&... others) {
    cv::Mat out = first.render(r);
    const cv::Mat rest[] = {others.render(r)...};
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const float* rows[sizeof...(Others)];
            for (size_t i = 0; i < sizeof...(Others); ++i) rows[i] = rest[i].template ptr<float>(y);
            join(out.ptr<float>(y), rows, r.width);
        }
    });
    return out;
}

// "CIBlendWithMask": w·input + (1 − w)·background, where w is the mask's
// green channel as its encoded value (a grey byte k weighs k/255), so a
// white mask shows the input, a black (or clear) one the background.
class BlendWithMaskNode final : public Node {
public:
    BlendWithMaskNode(NodeRef input, NodeRef background, NodeRef mask)
        : Node(unitedExtent(*input, *background)),
          input_(std::move(input)),
          background_(std::move(background)),
          mask_(std::move(mask)) {}

    cv::Mat render(const PixelRect& r) const override {
        const SrgbTables& srgb = SrgbTables::shared();
        return joinRows(
            r,
            [&srgb](float* p, const float* const* rows, int n) {
                const float* bg = rows[0];
                const float* mask = rows[1];
                for (int x = 0; x < n; ++x) {
                    const float w = srgb.encode(mask[4 * x + 1]);
                    for (int c = 0; c < 4; ++c) p[4 * x + c] = bg[4 * x + c] + w * (p[4 * x + c] - bg[4 * x + c]);
                }
            },
            *input_, *background_, *mask_);
    }
    bool rendersInBands() const override {
        return input_->rendersInBands() && background_->rendersInBands() && mask_->rendersInBands();
    }

private:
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
            [](float* p, const float* const* rows, int n) {
                const float* bg = rows[0];
                for (int x = 0; x < n; ++x) {
                    const float keep = 1 - p[4 * x + 3];
                    for (int c = 0; c < 4; ++c) p[4 * x + c] += keep * bg[4 * x + c];
                }
            },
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
