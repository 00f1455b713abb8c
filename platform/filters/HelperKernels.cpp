// Blend and compositing kernels of two images, and the hue, box-blur,
// bloom and monochrome kernels of one.

#include "platform/filters/HelperKernels.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Float4.h"
#include "platform/filters/GaussianBlur.h"
#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {
namespace {

Rect unitedExtent(const Node& a, const Node& b) {
    if (isInfinite(a.extent()) || isInfinite(b.extent())) return kInfiniteRect;
    return a.extent().united(b.extent());
}

// Renders both inputs over r and calls join(out, background row, n) row by
// row on the first input's buffer.
template <class Join>
cv::Mat joinTwo(const PixelRect& r, const Node& first, const Node& second, const Join& join) {
    cv::Mat out = first.render(r);
    const cv::Mat bg = second.render(r);
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) join(out.ptr<float>(y), bg.ptr<float>(y), r.width);
    });
    return out;
}

// "CIOverlayBlendMode": the separable overlay of the input s (top) on the
// background b, on encoded, unpremultiplied colour:
//   B(b, s) = 2·s·b             when b ≤ 0.5,
//             1 − 2(1 − s)(1 − b) otherwise;
//   colour = ((1 − ab)·as·s + (1 − as)·ab·b + as·ab·B) / ao,  ao = as + ab − as·ab.
// No keys besides the two images.
void overlayRow(float* p, const float* bgRow, int n) {
    const SrgbTables& srgb = SrgbTables::shared();
    constexpr int kChunk = 128;
    float s[4 * kChunk], b[4 * kChunk];
    for (int x0 = 0; x0 < n; x0 += kChunk) {
        const int count = std::min(kChunk, n - x0);
        srgb.toEncoded(p + 4 * x0, s, count);
        srgb.toEncoded(bgRow + 4 * x0, b, count);
        for (int i = 0; i < count; ++i) {
            float* sp = s + 4 * i;
            const float* bp = b + 4 * i;
            const float as = sp[3], ab = bp[3];
            const float ao = as + ab - as * ab;
            if (ao <= 0) {
                sp[0] = sp[1] = sp[2] = sp[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float cs = sp[c], cb = bp[c];
                const float blended = cb <= 0.5f ? 2 * cs * cb : 1 - 2 * (1 - cs) * (1 - cb);
                sp[c] = ((1 - ab) * as * cs + (1 - as) * ab * cb + as * ab * blended) / ao;
            }
            sp[3] = ao;
        }
        srgb.fromEncoded(s, p + 4 * x0, count);
    }
}

class OverlayBlendNode final : public Node {
public:
    OverlayBlendNode(NodeRef input, NodeRef background)
        : Node(unitedExtent(*input, *background)), input_(std::move(input)), background_(std::move(background)) {}
    cv::Mat render(const PixelRect& r) const override { return joinTwo(r, *input_, *background_, overlayRow); }
    bool rendersInBands() const override { return input_->rendersInBands() && background_->rendersInBands(); }

private:
    NodeRef input_, background_;
};

// "CIMultiplyCompositing": in linear light, premultiplied, with s the input
// and b the background: p = s·b + s·(1 − ab) + b·(1 − as) (the alpha by the
// same formula, as + ab − as·ab). No keys besides the two images.
FILTER_KERNEL_CLONES void multiplyRow(float* p, const float* bg, int n) {
    for (int x = 0; x < n; ++x) {
        const Float4 s = load4(p + 4 * x), b = load4(bg + 4 * x);
        store4(p + 4 * x, s * b + s * (1 - b[3]) + b * (1 - s[3]));
    }
}

class MultiplyNode final : public Node {
public:
    MultiplyNode(NodeRef input, NodeRef background)
        : Node(unitedExtent(*input, *background)), input_(std::move(input)), background_(std::move(background)) {}
    cv::Mat render(const PixelRect& r) const override { return joinTwo(r, *input_, *background_, multiplyRow); }
    bool rendersInBands() const override { return input_->rendersInBands() && background_->rendersInBands(); }

private:
    NodeRef input_, background_;
};

// "CISourceOutCompositing": the input where the background is not,
// p = s·(1 − ab); the extent is the input's. No keys besides the two images.
FILTER_KERNEL_CLONES void sourceOutRow(float* p, const float* bg, int n) {
    for (int x = 0; x < n; ++x) store4(p + 4 * x, load4(p + 4 * x) * (1 - bg[4 * x + 3]));
}

class SourceOutNode final : public Node {
public:
    SourceOutNode(NodeRef input, NodeRef background)
        : Node(input->extent()), input_(std::move(input)), background_(std::move(background)) {}
    cv::Mat render(const PixelRect& r) const override { return joinTwo(r, *input_, *background_, sourceOutRow); }
    bool rendersInBands() const override { return input_->rendersInBands() && background_->rendersInBands(); }

private:
    NodeRef input_, background_;
};

// "CIHueAdjust": encoded colour turned by inputAngle radians (default 0)
// about the grey axis (1, 1, 1), Rodrigues' rotation
//   e' = cos θ·e + sin θ·(k × e) + (1 − cos θ)(k·e)k,  k = (1, 1, 1)/√3,
// then limited to [0, 1]. Greys stay; a third of a turn takes red to green.
struct HueRotation {
    float m[9];
    explicit HueRotation(double angle) {
        const double c = std::cos(angle), s = std::sin(angle), t = (1 - c) / 3, q = s / std::sqrt(3.0);
        const double v[9] = {c + t, t - q, t + q, t + q, c + t, t - q, t - q, t + q, c + t};
        for (int i = 0; i < 9; ++i) m[i] = float(v[i]);
    }
    void operator()(float* e, int count) const {
        for (int i = 0; i < count; ++i, e += 4) {
            const float r = e[0], g = e[1], b = e[2];
            e[0] = clamp1(m[0] * r + m[1] * g + m[2] * b, 0, 1);
            e[1] = clamp1(m[3] * r + m[4] * g + m[5] * b, 0, 1);
            e[2] = clamp1(m[6] * r + m[7] * g + m[8] * b, 0, 1);
        }
    }
};

// "CIColorMonochrome": with Y the luma of the encoded colour e and c the
// encoded inputColor (default (0.6, 0.45, 0.3)), e' = e + i·(Y·c − e),
// i = inputIntensity (default 1); alpha kept.
struct Monochrome {
    float color[3];
    float intensity;
    void operator()(float* e, int count) const {
        for (int i = 0; i < count; ++i, e += 4) {
            const float y = luma(e);
            for (int c = 0; c < 3; ++c) e[c] = clamp1(e[c] + intensity * (y * color[c] - e[c]), 0, 1);
        }
    }
};

// "CIBoxBlur": the mean over a square of side 2·round(inputRadius) + 1
// (default radius 10) in the working space; the extent grows by the radius
// and the clear outside a finite extent is averaged in, as with the Gaussian.
class BoxBlurNode final : public Node {
public:
    BoxBlurNode(NodeRef input, int radius)
        : Node(isInfinite(input->extent()) ? input->extent() : input->extent().insetBy(-radius, -radius)),
          input_(std::move(input)),
          radius_(radius) {}

    cv::Mat render(const PixelRect& r) const override {
        cv::Mat grown = input_->render(r.insetBy(-radius_));
        cv::Mat blurred;
        const int side = 2 * radius_ + 1;
        // Every output pixel reads only inside the grown buffer, so the border rule never matters.
        cv::blur(grown, blurred, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        return blurred(cv::Rect(radius_, radius_, r.width, r.height)).clone();
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    int radius_;
};

// "CIBloom": the picture screened with its Gaussian glow,
//   p' = p + i·G − p·i·G  (premultiplied, all four channels),
// G the Gaussian of standard deviation inputRadius (default 10) of the
// picture with clear outside it, i = inputIntensity (default 1). The glow
// stays within the input's extent; it only ever brightens.
FILTER_KERNEL_CLONES void screenRow(float* p, const float* glow, int n, float k) {
    for (int x = 0; x < n; ++x) {
        const Float4 a = load4(p + 4 * x), g = k * load4(glow + 4 * x);
        store4(p + 4 * x, a + g - a * g);
    }
}

class BloomNode final : public Node {
public:
    BloomNode(NodeRef input, double sigma, double intensity)
        : Node(input->extent()), input_(std::move(input)), sigma_(sigma), intensity_(float(intensity)) {}

    cv::Mat render(const PixelRect& r) const override {
        const int margin = gaussianMargin(sigma_);
        cv::Mat src = input_->render(r.insetBy(-margin));
        cv::Mat glow = newPixels(src.rows, src.cols);
        gaussianBlur(src, glow, sigma_);
        cv::Mat out = src(cv::Rect(margin, margin, r.width, r.height)).clone();
        const cv::Mat soft = glow(cv::Rect(margin, margin, r.width, r.height));
        const float k = intensity_;
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) screenRow(out.ptr<float>(y), soft.ptr<float>(y), r.width, k);
        });
        if (!isInfinite(input_->extent())) clearOutside(out, r, PixelRect::enclosing(input_->extent()));
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    double sigma_;
    float intensity_;
};

// Radii past this would ask for absurd buffers; a blur that wide is a flat
// average anyway.
constexpr double kMaxRadius = 2000;

}  // namespace

NodeRef makeOverlayBlendNode(NodeRef input, NodeRef background) {
    return std::make_shared<OverlayBlendNode>(std::move(input), std::move(background));
}

NodeRef makeMultiplyCompositingNode(NodeRef input, NodeRef background) {
    return std::make_shared<MultiplyNode>(std::move(input), std::move(background));
}

NodeRef makeSourceOutNode(NodeRef input, NodeRef background) {
    return std::make_shared<SourceOutNode>(std::move(input), std::move(background));
}

NodeRef makeHueAdjustNode(NodeRef input, double angle) {
    if (!std::isfinite(angle)) return nullptr;
    if (angle == 0) return input;
    return makePointwise(std::move(input), {HueRotation(angle), true});
}

NodeRef makeBoxBlurNode(NodeRef input, double radius) {
    if (!(radius >= 0)) return nullptr;
    const int r = int(std::lround(std::min(radius, kMaxRadius)));
    if (r == 0) return input;
    return std::make_shared<BoxBlurNode>(std::move(input), r);
}

NodeRef makeBloomNode(NodeRef input, double radius, double intensity) {
    if (!(radius >= 0) || !std::isfinite(intensity)) return nullptr;
    if (intensity == 0) return input;
    return std::make_shared<BloomNode>(std::move(input), std::min(radius, kMaxRadius), intensity);
}

NodeRef makeColorMonochromeNode(NodeRef input, const Color& color, double intensity) {
    if (!std::isfinite(intensity)) return nullptr;
    if (intensity == 0) return input;
    Monochrome op{{float(color.red), float(color.green), float(color.blue)}, float(intensity)};
    return makePointwise(std::move(input), {op, true});
}

}  // namespace platform::filters
