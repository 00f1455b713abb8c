// Kernels of the effect filters. Looks judged by eye (sepia, vibrance, tone
// curve, edges, distortion offsets) work on sRGB-encoded, unpremultiplied
// colour; white point, blurs, scaling and the blend modes work in the
// linear premultiplied working space.

#include "platform/filters/EffectKernels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Float4.h"
#include "platform/filters/GaussianBlur.h"
#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"
#include "platform/Image.h"

namespace platform::filters {
namespace {

// ---- Colour

// "CISepiaTone": on encoded colour e, the sepia matrix of the common
// published form (r' = .393r + .769g + .189b, g' = .349r + .686g + .168b,
// b' = .272r + .534g + .131b), clamped to 0..1, then e + intensity·(sepia − e).
// Default intensity 1.
struct SepiaTone {
    float intensity;
    void operator()(float* e, int count) const {
        for (int i = 0; i < 4 * count; i += 4) {
            const float r = e[i], g = e[i + 1], b = e[i + 2];
            const float s[3] = {clamp1(0.393f * r + 0.769f * g + 0.189f * b, 0, 1),
                                clamp1(0.349f * r + 0.686f * g + 0.168f * b, 0, 1),
                                clamp1(0.272f * r + 0.534f * g + 0.131f * b, 0, 1)};
            for (int c = 0; c < 3; ++c) e[i + c] += intensity * (s[c] - e[i + c]);
        }
    }
};

// "CIVibrance" in the published shader form (GPUImage's vibrance): with
// mean m and largest component M of the encoded colour, every component
// moves towards M by −3·amount·(M − m), so dull colours gain more than
// saturated ones and greys stay. Default amount 0.
struct Vibrance {
    float amount;
    void operator()(float* e, int count) const {
        for (int i = 0; i < 4 * count; i += 4) {
            const float r = e[i], g = e[i + 1], b = e[i + 2];
            const float m = (r + g + b) / 3, M = std::max({r, g, b});
            const float t = (M - m) * (-3.0f * amount);
            for (int c = 0; c < 3; ++c) e[i + c] = clamp1(e[i + c] + t * (M - e[i + c]), 0, 1);
        }
    }
};

// "CIWhitePointAdjust": linear rgb multiplied by the linear inputColor
// (default opaque white), so white becomes that colour (a von Kries
// scaling); alpha kept.
FILTER_KERNEL_CLONES void scaleColours(float* px, int n, Float4 f) {
    for (int x = 0; x < n; ++x) store4(px + 4 * x, load4(px + 4 * x) * f);
}

struct WhitePoint {
    Float4 factor;
    void operator()(float* px, int n) const { scaleColours(px, n, factor); }
};

// "CIToneCurve": every encoded colour channel through the monotone cubic
// (Fritsch–Carlson) spline of the five points inputPoint0..4 (defaults
// (0, 0), (0.25, 0.25), (0.5, 0.5), (0.75, 0.75), (1, 1)), read from a
// table of 1024 steps; flat beyond the first and last point.
struct Spline {
    std::vector<double> x, y, m;  // knots and tangents

    explicit Spline(std::vector<Point> points) {
        std::stable_sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x; });
        for (const Point& p : points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            if (!x.empty() && p.x == x.back()) {
                y.back() = p.y;
                continue;
            }
            x.push_back(p.x), y.push_back(p.y);
        }
        const size_t n = x.size();
        if (n < 2) return;
        std::vector<double> d(n - 1);
        for (size_t k = 0; k + 1 < n; ++k) d[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
        m.assign(n, 0);
        m[0] = d[0], m[n - 1] = d[n - 2];
        for (size_t k = 1; k + 1 < n; ++k) m[k] = d[k - 1] * d[k] <= 0 ? 0 : (d[k - 1] + d[k]) / 2;
        for (size_t k = 0; k + 1 < n; ++k) {
            if (d[k] == 0) {
                m[k] = m[k + 1] = 0;
                continue;
            }
            const double a = m[k] / d[k], b = m[k + 1] / d[k], s = a * a + b * b;
            if (s > 9) {
                const double t = 3 / std::sqrt(s);
                m[k] = t * a * d[k], m[k + 1] = t * b * d[k];
            }
        }
    }

    double at(double v) const {
        if (x.empty()) return v;
        if (x.size() == 1 || v <= x.front()) return y.front();
        if (v >= x.back()) return y.back();
        const size_t k = size_t(std::upper_bound(x.begin(), x.end(), v) - x.begin()) - 1;
        const double h = x[k + 1] - x[k], t = (v - x[k]) / h, t2 = t * t, t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h * m[k] + (-2 * t3 + 3 * t2) * y[k + 1] +
               (t3 - t2) * h * m[k + 1];
    }
};

struct ToneCurve {
    static constexpr int kSteps = 1024;
    std::shared_ptr<const std::array<float, kSteps + 1>> table;
    void operator()(float* e, int count) const {
        const auto& t = *table;
        for (int i = 0; i < 4 * count; i += 4)
            for (int c = 0; c < 3; ++c) {
                const float p = clamp1(e[i + c], 0, 1) * kSteps;
                const int k = std::min(int(p), kSteps - 1);
                e[i + c] = t[k] + (p - float(k)) * (t[k + 1] - t[k]);
            }
    }
};

// ---- Neighbourhoods

// Pixels of the input and the rectangle they cover.
struct Region {
    cv::Mat pixels;
    PixelRect rect;
    // The part over r (inside rect).
    cv::Mat part(const PixelRect& r) const {
        return pixels(cv::Rect(r.x - rect.x, rect.maxY() - r.maxY(), r.width, r.height));
    }
};

// r grown by `margin`, but past a finite extent by no more than `beyond`
// pixels: further out, the edge-extended (or clear) pixels would only
// repeat what the ring at the edge holds, so large reaches cost no more
// than the picture itself.
PixelRect reachOf(const Node& input, const PixelRect& r, int margin, int beyond) {
    PixelRect need = r.insetBy(-margin);
    if (!isInfinite(input.extent()))
        need = need.intersection(PixelRect::enclosing(input.extent()).insetBy(-beyond)).united(r);
    return need;
}

// The input over r grown by `margin`, edges extended. The blurs read past
// their buffer's edge as its edge pixel, the same as the extended edges.
Region grown(const Node& input, const PixelRect& r, int margin) {
    const PixelRect need = reachOf(input, r, margin, 1);
    return {renderClamped(input, need), need};
}

// Blur radii beyond this reach far past any picture; the bound keeps the
// margins in int range.
constexpr double kMaxRadius = 1e6;

// "CISharpenLuminance": linear luma Y, its Gaussian blur G (σ = inputRadius,
// default 1.69); every channel gains sharpness·(Y − G) (inputSharpness,
// default 0.4), so colour stays and only lightness is sharpened.
FILTER_KERNEL_CLONES void sharpenLuma(float* p, const float* soft, int n, float k) {
    for (int x = 0; x < n; ++x, p += 4, soft += 4) {
        const float d = k * (luma(p) - luma(soft));
        p[0] += d, p[1] += d, p[2] += d;
    }
}

class SharpenLuminanceNode final : public Node {
public:
    SharpenLuminanceNode(NodeRef input, double sharpness, double radius)
        : Node(input->extent()), input_(std::move(input)), sharpness_(float(sharpness)), radius_(radius) {}

    cv::Mat render(const PixelRect& r) const override {
        const Region src = grown(*input_, r, gaussianMargin(radius_));
        Region soft{newPixels(src.pixels.rows, src.pixels.cols), src.rect};
        gaussianBlur(src.pixels, soft.pixels, radius_);
        cv::Mat out = src.part(r);
        const cv::Mat blurred = soft.part(r);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) sharpenLuma(out.ptr<float>(y), blurred.ptr<float>(y), r.width, sharpness_);
        });
        if (!isInfinite(input_->extent())) clearOutside(out, r, PixelRect::enclosing(input_->extent()));
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    float sharpness_;
    double radius_;
};

// One row of edges: a, b, c the encoded rows above, at and below it (one
// pixel of margin each side), into n pixels of o.
FILTER_KERNEL_CLONES void edgeRow(const float* a, const float* b, const float* c, float* o, int n, float k) {
    for (int x = 0; x < n; ++x) {
        const int l = 4 * x, m = l + 4, rt = l + 8;
        const Float4 gx = (load4(a + rt) - load4(a + l)) + 2.0f * (load4(b + rt) - load4(b + l)) +
                          (load4(c + rt) - load4(c + l));
        const Float4 gy = (load4(c + l) - load4(a + l)) + 2.0f * (load4(c + m) - load4(a + m)) +
                          (load4(c + rt) - load4(a + rt));
        const Float4 mag = gx * gx + gy * gy;
        Float4 e;
        for (int ch = 0; ch < 3; ++ch) e[ch] = std::sqrt(mag[ch]);
        e = clamp4(e * k, 0, 1);
        e[3] = b[m + 3];
        store4(o + 4 * x, e);
    }
}

// "CIEdges": per encoded channel, the Sobel gradient magnitude
// √(Gx² + Gy²)/4 (a unit step reads 1) times inputIntensity (default 1),
// clamped to 0..1; alpha kept. Flat areas turn black.
class EdgesNode final : public Node {
public:
    EdgesNode(NodeRef input, double intensity) : Node(input->extent()), input_(std::move(input)), k_(float(intensity)) {}

    cv::Mat render(const PixelRect& r) const override {
        const SrgbTables& srgb = SrgbTables::shared();
        const cv::Mat src = renderClamped(*input_, r.insetBy(-1));
        cv::Mat enc(src.size(), CV_32FC4);
        parallelRows(src.rows, src.cols, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) srgb.toEncoded(src.ptr<float>(y), enc.ptr<float>(y), src.cols);
        });
        cv::Mat out = newPixels(r.height, r.width);
        const float k = k_ / 4;
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            std::vector<float> row(size_t(4) * r.width);
            for (int y = r0; y < r1; ++y) {
                edgeRow(enc.ptr<float>(y), enc.ptr<float>(y + 1), enc.ptr<float>(y + 2), row.data(), r.width, k);
                srgb.fromEncoded(row.data(), out.ptr<float>(y), r.width);
            }
        });
        if (!isInfinite(input_->extent())) clearOutside(out, r, PixelRect::enclosing(input_->extent()));
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    float k_;
};

// "CIMaskedVariableBlur": each pixel blurred with σ = inputRadius·m
// (default radius 5), m the mask's encoded green at that pixel (0 past the
// mask). The blur comes from a stack of kLevels Gaussians at σ = radius·k/4,
// k = 0..4, each pixel mixing the two levels around its own σ.
class MaskedVariableBlurNode final : public Node {
public:
    static constexpr int kLevels = 5;
    MaskedVariableBlurNode(NodeRef input, NodeRef mask, double radius)
        : Node(input->extent()), input_(std::move(input)), mask_(std::move(mask)), radius_(radius) {}

    cv::Mat render(const PixelRect& r) const override {
        const Region src = grown(*input_, r, gaussianMargin(radius_));
        std::array<cv::Mat, kLevels> levels;
        levels[0] = src.part(r);
        for (int k = 1; k < kLevels; ++k) {
            Region blurred{newPixels(src.pixels.rows, src.pixels.cols), src.rect};
            gaussianBlur(src.pixels, blurred.pixels, radius_ * k / (kLevels - 1));
            levels[k] = blurred.part(r);
        }
        const cv::Mat mask = mask_->render(r);
        const SrgbTables& srgb = SrgbTables::shared();
        cv::Mat out = newPixels(r.height, r.width);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) {
                const float* m = mask.ptr<float>(y);
                float* o = out.ptr<float>(y);
                for (int x = 0; x < r.width; ++x) {
                    const float t = clamp1(srgb.encode(m[4 * x + 1]), 0, 1) * (kLevels - 1);
                    const int k = std::min(int(t), kLevels - 2);
                    const float f = t - float(k);
                    const Float4 a = load4(levels[k].ptr<float>(y) + 4 * x);
                    const Float4 b = load4(levels[k + 1].ptr<float>(y) + 4 * x);
                    store4(o + 4 * x, a + f * (b - a));
                }
            }
        });
        if (!isInfinite(input_->extent())) clearOutside(out, r, PixelRect::enclosing(input_->extent()));
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_, mask_;
    double radius_;
};

// ---- Geometry

// Encoded straight colour of a linear premultiplied pixel.
Float4 encodedOf(const SrgbTables& srgb, const float* p) {
    const float inv = p[3] > 0 ? 1.0f / p[3] : 0.0f;
    return Float4{srgb.encode(p[0] * inv), srgb.encode(p[1] * inv), srgb.encode(p[2] * inv), p[3]};
}

// "CIDisplacementDistortion": the pixel at p reads the input at
// p + inputScale·(R − 0.5, G − 0.5), R and G the encoded red and green of
// inputDisplacementImage at p (its edges extended); the common published
// form. Default scale 50.
class DisplacementNode final : public Node {
public:
    DisplacementNode(NodeRef input, NodeRef displacement, double scale)
        : Node(input->extent()), input_(std::move(input)), displacement_(std::move(displacement)), scale_(float(scale)) {}

    cv::Mat render(const PixelRect& r) const override {
        // Reads past the extent are clear, as the ring of 2 clear pixels around it reads.
        const PixelRect need = reachOf(*input_, r, int(std::ceil(std::abs(scale_) / 2)) + 2, 2);
        const cv::Mat src = input_->render(need);
        const cv::Mat disp = renderClamped(*displacement_, r);
        const Sampler sampler(src, need);
        const SrgbTables& srgb = SrgbTables::shared();
        cv::Mat out = newPixels(r.height, r.width);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                const float* d = disp.ptr<float>(row);
                float* o = out.ptr<float>(row);
                const float py = float(yOf(r, row)) + 0.5f;
                for (int x = 0; x < r.width; ++x) {
                    const Float4 e = encodedOf(srgb, d + 4 * x);
                    const float px = float(r.x + x) + 0.5f;
                    store4(o + 4 * x, sampler.sample(px + scale_ * (e[0] - 0.5f), py + scale_ * (e[1] - 0.5f)));
                }
            }
        });
        if (!isInfinite(input_->extent())) clearOutside(out, r, PixelRect::enclosing(input_->extent()));
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_, displacement_;
    float scale_;
};

// "CIGlassDistortion": inputTexture tiled across the plane from inputCenter
// (default (150, 150)); the pixel at p reads the input at
// p + inputScale·∇L/2, ∇L the central-difference gradient of the texture's
// encoded luma, the offset at most inputScale (default 200) long: the
// refraction form of common glass shaders.
class GlassNode final : public Node {
public:
    GlassNode(NodeRef input, NodeRef texture, Point center, double scale)
        : Node(input->extent()), input_(std::move(input)), texture_(std::move(texture)), center_(center),
          scale_(float(scale)) {}

    cv::Mat render(const PixelRect& r) const override {
        const PixelRect tile = isInfinite(texture_->extent()) ? r.insetBy(-1) : PixelRect::enclosing(texture_->extent());
        const PixelRect need = reachOf(*input_, r, int(std::ceil(std::abs(scale_))) + 2, 2);
        const cv::Mat src = input_->render(need);
        const Sampler sampler(src, need);
        cv::Mat out = newPixels(r.height, r.width);
        if (tile.isEmpty()) {
            Region{src, need}.part(r).copyTo(out);
            return out;
        }
        const cv::Mat tex = texture_->render(tile);
        const SrgbTables& srgb = SrgbTables::shared();
        cv::Mat lum(tex.size(), CV_32F);
        for (int y = 0; y < tex.rows; ++y)
            for (int x = 0; x < tex.cols; ++x) {
                const Float4 e = encodedOf(srgb, tex.ptr<float>(y) + 4 * x);
                float rgb[3] = {e[0], e[1], e[2]};
                lum.at<float>(y, x) = luma(rgb);
            }
        const int tw = tex.cols, th = tex.rows;
        auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
        // The centre as a phase within the tile, so far-out centres stay in int range.
        auto phase = [](double c, int n) {
            const double m = std::fmod(std::floor(c), double(n));
            return int(m < 0 ? m + n : m);
        };
        const int cx = phase(center_.x, tw), cy = phase(center_.y, th);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                float* o = out.ptr<float>(row);
                const int fy = yOf(r, row);
                const int ty = wrap(th - 1 - wrap(fy - cy, th), th);  // texture rows run top first
                const int up = wrap(ty - 1, th), down = wrap(ty + 1, th);
                for (int x = 0; x < r.width; ++x) {
                    const int tx = wrap(r.x + x - cx, tw);
                    const float gx = (lum.at<float>(ty, wrap(tx + 1, tw)) - lum.at<float>(ty, wrap(tx - 1, tw))) / 2;
                    const float gy = (lum.at<float>(up, tx) - lum.at<float>(down, tx)) / 2;
                    float ox = scale_ * gx / 2, oy = scale_ * gy / 2;
                    const float len = std::sqrt(ox * ox + oy * oy), limit = std::abs(scale_);
                    if (len > limit) ox *= limit / len, oy *= limit / len;
                    store4(o + 4 * x, sampler.sample(float(r.x + x) + 0.5f + ox, float(fy) + 0.5f + oy));
                }
            }
        });
        if (!isInfinite(input_->extent())) clearOutside(out, r, PixelRect::enclosing(input_->extent()));
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_, texture_;
    Point center_;
    float scale_;
};

// "CILanczosScaleTransform": the input scaled about the origin by
// inputScale vertically and inputScale·inputAspectRatio horizontally
// (defaults 1 and 1), read with OpenCV's Lanczos (8 × 8) interpolation at
// the pixel centres as cv::resize places them; the extent scales with it.
// Only the source pixels under the requested rectangle are read.
class LanczosScaleNode final : public Node {
public:
    static constexpr int kReach = 4;  // the kernel's half width, in source pixels
    LanczosScaleNode(NodeRef input, double sx, double sy)
        : Node(scaledExtent(input->extent(), sx, sy)), input_(std::move(input)), sx_(sx), sy_(sy) {}

    static Rect scaledExtent(const Rect& e, double sx, double sy) {
        if (isInfinite(e)) return e;
        return Rect(e.minX() * sx, e.minY() * sy, e.width() * sx, e.height() * sy);
    }

    cv::Mat render(const PixelRect& r) const override {
        cv::Mat out = newPixels(r.height, r.width);
        out.setTo(cv::Scalar::all(0));
        const PixelRect shown = isInfinite(extent()) ? r : r.intersection(PixelRect::enclosing(extent()));
        if (shown.isEmpty()) return out;
        const PixelRect need{int(std::floor(shown.x / sx_)) - kReach, int(std::floor(shown.y / sy_)) - kReach,
                             0, 0};
        const int needMaxX = int(std::ceil(shown.maxX() / sx_)) + kReach;
        const int needMaxY = int(std::ceil(shown.maxY() / sy_)) + kReach;
        const PixelRect from{need.x, need.y, needMaxX - need.x, needMaxY - need.y};
        const cv::Mat src = renderClamped(*input_, from);
        // Destination pixel (c, row) of `shown` reads source pixel (u, v) of `from`, both rows top first.
        const cv::Matx23d map(1 / sx_, 0, (shown.x + 0.5) / sx_ - from.x - 0.5,  //
                              0, 1 / sy_, from.maxY() - 0.5 - (shown.maxY() - 0.5) / sy_);
        cv::Mat dst = out(cv::Rect(shown.x - r.x, r.maxY() - shown.maxY(), shown.width, shown.height));
        cv::warpAffine(src, dst, map, dst.size(), cv::INTER_LANCZOS4 | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        if (!isInfinite(extent())) clearOutside(out, r, PixelRect::enclosing(extent()));
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    double sx_, sy_;
};

// ---- Blend and compositing modes

// The standard separable blend modes (the compositing-and-blending formulas) on
// straight colour, backdrop b and source s:
float softLightD(float b) { return b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b); }

}  // namespace

float blendChannel(BlendMode mode, float b, float s) {
    switch (mode) {
        case BlendMode::Multiply: return b * s;
        case BlendMode::Screen: return b + s - b * s;
        case BlendMode::Overlay: return blendChannel(BlendMode::HardLight, s, b);
        case BlendMode::Darken: return std::min(b, s);
        case BlendMode::Lighten: return std::max(b, s);
        case BlendMode::ColorDodge: return b <= 0 ? 0 : s >= 1 ? 1 : std::min(1.0f, b / (1 - s));
        case BlendMode::ColorBurn: return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s);
        case BlendMode::HardLight: return s <= 0.5f ? b * 2 * s : blendChannel(BlendMode::Screen, b, 2 * s - 1);
        case BlendMode::SoftLight:
            return s <= 0.5f ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (softLightD(b) - b);
        case BlendMode::Difference: return std::abs(b - s);
        case BlendMode::Exclusion: return b + s - 2 * b * s;
        default: return s;
    }
}

namespace {

// One pixel of the mode on premultiplied colour: source p, backdrop q.
// Blend modes: co = (1 − αb)·cs + (1 − αs)·cb + αs·αb·B(cb/αb, cs/αs),
// αo = αs + αb − αs·αb. Compositing (Porter–Duff and arithmetic):
// source-atop s·αb + b·(1 − αs), source-in s·αb, source-out s·(1 − αb),
// multiply s·b, addition s + b, minimum and maximum per component.
template <BlendMode M>
Float4 blendPixel(Float4 s, Float4 b) {
    const float as = s[3], ab = b[3];
    if constexpr (M == BlendMode::SourceAtop) {
        Float4 o = s * ab + b * (1 - as);
        o[3] = ab;
        return o;
    } else if constexpr (M == BlendMode::SourceIn) {
        return s * ab;
    } else if constexpr (M == BlendMode::SourceOut) {
        return s * (1 - ab);
    } else if constexpr (M == BlendMode::MultiplyCompositing) {
        return s * b;
    } else if constexpr (M == BlendMode::Addition) {
        return clamp4(s + b, 0, 1);
    } else if constexpr (M == BlendMode::Minimum) {
        return s < b ? s : b;
    } else if constexpr (M == BlendMode::Maximum) {
        return s > b ? s : b;
    } else {
        const float is = as > 0 ? 1 / as : 0, ib = ab > 0 ? 1 / ab : 0;
        Float4 o;
        for (int c = 0; c < 3; ++c)
            o[c] = (1 - ab) * s[c] + (1 - as) * b[c] +
                   as * ab * blendChannel(M, clamp1(b[c] * ib, 0, 1), clamp1(s[c] * is, 0, 1));
        o[3] = as + ab - as * ab;
        return o;
    }
}

template <BlendMode M>
void blendRow(float* p, const float* bg, int n) {
    for (int x = 0; x < n; ++x) store4(p + 4 * x, blendPixel<M>(load4(p + 4 * x), load4(bg + 4 * x)));
}

using RowBlend = void (*)(float*, const float*, int);

template <size_t... I>
RowBlend rowBlendFor(BlendMode mode, std::index_sequence<I...>) {
    static constexpr RowBlend table[] = {&blendRow<BlendMode(I)>...};
    return table[size_t(mode)];
}

class BlendModeNode final : public Node {
public:
    BlendModeNode(NodeRef input, NodeRef background, BlendMode mode)
        : Node(extentFor(*input, *background, mode)),
          input_(std::move(input)),
          background_(std::move(background)),
          row_(rowBlendFor(mode, std::make_index_sequence<size_t(BlendMode::Maximum) + 1>())) {}

    static Rect extentFor(const Node& a, const Node& b, BlendMode mode) {
        if (mode == BlendMode::SourceAtop) return b.extent();
        if (mode == BlendMode::SourceIn || mode == BlendMode::MultiplyCompositing || mode == BlendMode::Minimum) {
            if (isInfinite(a.extent())) return b.extent();
            if (isInfinite(b.extent())) return a.extent();
            return a.extent().intersection(b.extent());
        }
        if (isInfinite(a.extent()) || isInfinite(b.extent())) return kInfiniteRect;
        return a.extent().united(b.extent());
    }

    cv::Mat render(const PixelRect& r) const override {
        cv::Mat out = input_->render(r);
        const cv::Mat bg = background_->render(r);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) row_(out.ptr<float>(y), bg.ptr<float>(y), r.width);
        });
        return out;
    }
    bool rendersInBands() const override { return input_->rendersInBands() && background_->rendersInBands(); }

private:
    NodeRef input_, background_;
    RowBlend row_;
};

}  // namespace

NodeRef makeSepiaToneNode(NodeRef input, double intensity) {
    if (intensity == 0 || !std::isfinite(intensity)) return input;
    return makePointwise(std::move(input), {SepiaTone{float(intensity)}, true});
}

NodeRef makeVibranceNode(NodeRef input, double amount) {
    if (amount == 0 || !std::isfinite(amount)) return input;
    return makePointwise(std::move(input), {Vibrance{float(amount)}, true});
}

NodeRef makeWhitePointAdjustNode(NodeRef input, const Color& color) {
    const Float4 c = linearPremultiplied(color.withAlpha(1));
    if (c[0] == 1 && c[1] == 1 && c[2] == 1) return input;
    return makePointwise(std::move(input), {WhitePoint{Float4{c[0], c[1], c[2], 1}}});
}

double toneCurveAt(const std::vector<Point>& points, double x) { return Spline(points).at(x); }

NodeRef makeToneCurveNode(NodeRef input, const std::vector<Point>& points) {
    const Spline spline(points);
    auto table = std::make_shared<std::array<float, ToneCurve::kSteps + 1>>();
    bool identity = true;
    for (int k = 0; k <= ToneCurve::kSteps; ++k) {
        const double x = double(k) / ToneCurve::kSteps;
        (*table)[k] = float(spline.at(x));
        identity = identity && std::abs((*table)[k] - x) < 1e-7;
    }
    if (identity) return input;
    return makePointwise(std::move(input), {ToneCurve{std::move(table)}, true});
}

NodeRef makeSharpenLuminanceNode(NodeRef input, double sharpness, double radius) {
    if (sharpness == 0 || !std::isfinite(sharpness) || !(radius > 0) || !std::isfinite(radius)) return input;
    return std::make_shared<SharpenLuminanceNode>(std::move(input), sharpness, std::min(radius, kMaxRadius));
}

NodeRef makeEdgesNode(NodeRef input, double intensity) {
    return std::make_shared<EdgesNode>(std::move(input), std::isfinite(intensity) ? intensity : 0.0);
}

NodeRef makeMaskedVariableBlurNode(NodeRef input, NodeRef mask, double radius) {
    if (!(radius > 0) || !std::isfinite(radius) || !mask) return input;
    return std::make_shared<MaskedVariableBlurNode>(std::move(input), std::move(mask), std::min(radius, kMaxRadius));
}

NodeRef makeDisplacementNode(NodeRef input, NodeRef displacement, double scale) {
    if (scale == 0 || !std::isfinite(scale) || !displacement) return input;
    return std::make_shared<DisplacementNode>(std::move(input), std::move(displacement), std::clamp(scale, -4000.0, 4000.0));
}

NodeRef makeGlassDistortionNode(NodeRef input, NodeRef texture, Point center, double scale) {
    if (scale == 0 || !std::isfinite(scale) || !texture || !std::isfinite(center.x) || !std::isfinite(center.y))
        return input;
    return std::make_shared<GlassNode>(std::move(input), std::move(texture), center, std::clamp(scale, -4000.0, 4000.0));
}

NodeRef makeLanczosScaleNode(NodeRef input, double scale, double aspectRatio) {
    if (!(scale > 0) || !(aspectRatio > 0) || !std::isfinite(scale) || !std::isfinite(aspectRatio)) return nullptr;
    if (scale == 1 && aspectRatio == 1) return input;
    if (!isInfinite(input->extent())) {
        const Rect e = input->extent();
        if (!(e.width() * scale * aspectRatio <= Image::kMaxSide && e.height() * scale <= Image::kMaxSide)) return nullptr;
    }
    return std::make_shared<LanczosScaleNode>(std::move(input), scale * aspectRatio, scale);
}

NodeRef makeBlendModeNode(NodeRef input, NodeRef background, BlendMode mode) {
    return std::make_shared<BlendModeNode>(std::move(input), std::move(background), mode);
}

}  // namespace platform::filters
