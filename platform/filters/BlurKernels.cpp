// Kernels that read a neighbourhood through the Gaussian blur.

#include <algorithm>
#include <cmath>

#include "platform/filters/ColorSpace.h"
#include "platform/filters/GaussianBlur.h"
#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {
namespace {

// The inner rectangle r of a buffer rendered over r grown by `margin`.
cv::Mat inner(const cv::Mat& m, int margin, const PixelRect& r) { return m(cv::Rect(margin, margin, r.width, r.height)); }

// "CIGaussianBlur": convolution with a Gaussian whose standard deviation is
// inputRadius (default 10); the extent grows by the kernel's reach. Past a
// finite extent the input is clear, so edges fade as in any such blur.
class GaussianNode final : public Node {
public:
    GaussianNode(NodeRef input, double sigma)
        : Node(filters::isInfinite(input->extent())
                   ? input->extent()
                   : input->extent().insetBy(-gaussianMargin(sigma), -gaussianMargin(sigma))),
          input_(std::move(input)),
          sigma_(sigma) {}

    cv::Mat render(const PixelRect& r) const override {
        const int margin = gaussianMargin(sigma_);
        cv::Mat m = input_->render(r.insetBy(-margin));
        gaussianBlurInPlace(m, sigma_);
        return inner(m, margin, r);
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    double sigma_;
};

// Renders the input over r grown by the blur's margin, edges extended, and
// a blurred copy; calls combine(pixels, blurred) on the inner part of both.
template <class Combine>
cv::Mat withBlurredCopy(const Node& input, const PixelRect& r, double sigma, const Combine& combine,
                        const RowFinish& finish) {
    const int margin = gaussianMargin(sigma);
    cv::Mat src = renderClamped(input, r.insetBy(-margin));
    cv::Mat blurred = newPixels(src.rows, src.cols);
    gaussianBlur(src, blurred, sigma);
    cv::Mat out = inner(src, margin, r);
    const cv::Mat soft = inner(blurred, margin, r);
    const bool bounded = !isInfinite(input.extent());
    const PixelRect keep = bounded ? PixelRect::enclosing(input.extent()).intersection(r) : r;
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            float* p = out.ptr<float>(y);
            combine(p, soft.ptr<float>(y), r.width);
            if (bounded) clearOutsideRow(p, r, y, keep);
            if (finish) finish(p, y);
        }
    });
    return out;
}

// "CIUnsharpMask": p + intensity·(p − G_σ(p)), σ = inputRadius (default
// 2.5), intensity default 0.5. The blur reads the picture's edges extended,
// so its own border is not sharpened against the clear outside.
// p += k·(p − soft) over n floats.
FILTER_KERNEL_CLONES void sharpen(float* p, const float* soft, int n, float k) {
    for (int i = 0; i < n; ++i) p[i] += k * (p[i] - soft[i]);
}

class UnsharpMaskNode final : public Node {
public:
    UnsharpMaskNode(NodeRef input, double sigma, double intensity)
        : Node(input->extent()), input_(std::move(input)), sigma_(sigma), intensity_(float(intensity)) {}

    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override {
        const float k = intensity_;
        return withBlurredCopy(
            *input_, r, sigma_, [k](float* p, const float* soft, int n) { sharpen(p, soft, 4 * n, k); }, finish);
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    double sigma_;
    float intensity_;
};

// "CIHighlightShadowAdjust" tone move on encoded luma y, with smooth weights
// h(y) = smoothstep(0.5, 1, y) and s(y) = 1 − smoothstep(0, 0.5, y):
//   Δ = 0.5·(highlight − 1)·h(y)·(y − 0.5) + 0.5·shadow·s(y)·(0.5 − y),
// added to each encoded channel. Highlight 1 and shadow 0 change nothing.
float highlightShadowDelta(float y, float shadow, float highlight) {
    auto smooth = [](float e0, float e1, float v) {
        const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    };
    return 0.5f * (highlight - 1) * smooth(0.5f, 1, y) * (y - 0.5f) +
           0.5f * shadow * (1 - smooth(0, 0.5f, y)) * (0.5f - y);
}

// The highlight and shadow move on a chunk of encoded colour, its luma
// taken from the pixels' blurred copy `around` (linear premultiplied).
void shiftTones(float* e, int count, const float* around, float shadow, float highlight) {
    const SrgbTables& srgb = SrgbTables::shared();
    for (int i = 0; i < 4 * count; i += 4) {
        const float* q = around + i;
        const float inv = q[3] > 0 ? 1.0f / q[3] : 0.0f;
        const float soft[3] = {srgb.encode(q[0] * inv), srgb.encode(q[1] * inv), srgb.encode(q[2] * inv)};
        const float delta = highlightShadowDelta(luma(soft), shadow, highlight);
        e[i] += delta, e[i + 1] += delta, e[i + 2] += delta;
    }
}

// The same move on the pixels' own luma, without divisions or branches: the
// weights of the tone move worked out for a chunk of pixels at a time (a
// loop the compiler runs on vectors), then added.
FILTER_KERNEL_CLONES void shiftOwnTones(float* e, int count, float shadow, float highlight) {
    constexpr int kChunk = 128;
    const float h = 0.5f * (highlight - 1), s = 0.5f * shadow;
    float delta[kChunk];
    for (int c0 = 0; c0 < count; c0 += kChunk) {
        const int n = std::min(kChunk, count - c0);
        float* p = e + 4 * c0;
        for (int i = 0; i < n; ++i) {
            const float y = luma(p + 4 * i);
            const float th = std::clamp((y - 0.5f) * 2.0f, 0.0f, 1.0f), ts = std::clamp(y * 2.0f, 0.0f, 1.0f);
            const float up = th * th * (3 - 2 * th), down = 1 - ts * ts * (3 - 2 * ts);
            delta[i] = h * up * (y - 0.5f) + s * down * (0.5f - y);
        }
        for (int i = 0; i < n; ++i) p[4 * i] += delta[i], p[4 * i + 1] += delta[i], p[4 * i + 2] += delta[i];
    }
}

struct HighlightShadow {
    float shadow, highlight;
    void operator()(float* e, int count) const { shiftOwnTones(e, count, shadow, highlight); }
};

// "CIHighlightShadowAdjust" with inputRadius > 0: the tone move follows the
// luma of the picture blurred with σ = radius, so it acts on areas rather
// than single pixels. Defaults: radius 0, shadow 0, highlight 1.
class LocalHighlightShadowNode final : public Node {
public:
    LocalHighlightShadowNode(NodeRef input, double radius, float shadow, float highlight)
        : Node(input->extent()), input_(std::move(input)), radius_(radius), op_{shadow, highlight} {}

    cv::Mat render(const PixelRect& r) const override {
        const HighlightShadow op = op_;
        return withBlurredCopy(
            *input_, r, radius_,
            [op](float* p, const float* soft, int n) {
                int done = 0;
                forEachEncodedChunk(SrgbTables::shared(), p, n, [&](float* e, int count) {
                    shiftTones(e, count, soft + 4 * done, op.shadow, op.highlight);
                    done += count;
                });
            },
            nullptr);
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    double radius_;
    HighlightShadow op_;
};

}  // namespace

NodeRef makeGaussianNode(NodeRef input, double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return input;
    return std::make_shared<GaussianNode>(std::move(input), sigma);
}

NodeRef makeUnsharpMaskNode(NodeRef input, double sigma, double intensity) {
    if (!(sigma > 0) || !std::isfinite(sigma) || intensity == 0) return input;
    return std::make_shared<UnsharpMaskNode>(std::move(input), sigma, intensity);
}

NodeRef makeHighlightShadowNode(NodeRef input, double radius, double shadowAmount, double highlightAmount) {
    if (shadowAmount == 0 && highlightAmount == 1) return input;
    const float s = float(shadowAmount), h = float(highlightAmount);
    if (radius > 0 && std::isfinite(radius))
        return std::make_shared<LocalHighlightShadowNode>(std::move(input), radius, s, h);
    return makePointwise(std::move(input), {HighlightShadow{s, h}, true});
}

}  // namespace platform::filters
