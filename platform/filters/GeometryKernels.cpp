// Kernels that move pixels: the edge clamp, the zoom blur and the vortex.

#include <cmath>
#include <cstring>

#include "platform/filters/Kernels.h"

namespace platform::filters {
namespace {

// "CIAffineClamp" (with the identity transform): the edge pixels of the
// input extended without end; the extent is infinite.
class ClampNode final : public Node {
public:
    explicit ClampNode(NodeRef input) : Node(kInfiniteRect), input_(std::move(input)) {}
    cv::Mat render(const PixelRect& r) const override { return renderClamped(*input_, r); }
    bool rendersInBands() const override { return input_->rendersInBands(); }

private:
    NodeRef input_;
};

// Pixel centre of column x, row `row` of rectangle r.
Point centreOf(const PixelRect& r, int x, int row) { return {r.x + x + 0.5, r.y + r.height - 1 - row + 0.5}; }

// Filter-space pixel (x, y) of the buffer of rectangle r, which holds it.
const float* pixelOf(const cv::Mat& m, const PixelRect& r, int x, int y) {
    return m.ptr<float>(rowOf(r, y)) + 4 * (x - r.x);
}

// Largest distance from c to a point of r.
double farthest(const PixelRect& r, Point c) {
    const double dx = std::max(std::abs(c.x - r.x), std::abs(c.x - r.maxX()));
    const double dy = std::max(std::abs(c.y - r.y), std::abs(c.y - r.maxY()));
    return std::hypot(dx, dy);
}

// "CIZoomBlur": each pixel p averages n samples evenly spaced on the segment
// from p towards the centre c, of length L = min(amount, |c − p|), so the
// centre itself stays sharp; n = ⌈L / 2⌉ + 1 up to 16 (bilinear reads at
// most 2 pixels apart for streaks up to 30 pixels).
// Defaults: inputCenter (150, 150), inputAmount 20.
class ZoomBlurNode final : public Node {
public:
    static constexpr int kMaxSamples = 16;
    static constexpr float kSpacing = 2.0f;
    ZoomBlurNode(NodeRef input, Point center, double amount)
        : Node(filters::isInfinite(input->extent()) ? input->extent()
                                                    : input->extent().insetBy(-amount - 1, -amount - 1)),
          input_(std::move(input)),
          center_(center),
          amount_(float(amount)) {}

    cv::Mat render(const PixelRect& r) const override {
        // Reads lie between each pixel and the centre, at most `amount` away.
        const PixelRect need = r.insetBy(-(int(std::ceil(std::min(double(amount_), farthest(r, center_)))) + 2));
        const cv::Mat src = input_->render(need);
        const Sampler sampler(src, need);
        cv::Mat out(r.height, r.width, CV_32FC4);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                float* o = out.ptr<float>(row);
                const float* own = pixelOf(src, need, r.x, r.y + r.height - 1 - row);
                for (int x = 0; x < r.width; ++x, o += 4, own += 4) {
                    const Point p = centreOf(r, x, row);
                    const float px = float(p.x), py = float(p.y);
                    const float dx = float(center_.x - p.x), dy = float(center_.y - p.y);
                    const float dist = std::sqrt(dx * dx + dy * dy);
                    const float length = std::min(amount_, dist);
                    const int n = std::min(kMaxSamples, int(std::ceil(length / kSpacing)) + 1);
                    if (n < 2) {
                        std::memcpy(o, own, 16);
                        continue;
                    }
                    const float step = length / dist / float(n - 1), sx = dx * step, sy = dy * step;
                    float sum[4] = {own[0], own[1], own[2], own[3]}, s[4];
                    for (int k = 1; k < n; ++k) {
                        sampler.sample(px + sx * float(k), py + sy * float(k), s);
                        for (int c = 0; c < 4; ++c) sum[c] += s[c];
                    }
                    const float inv = 1.0f / float(n);
                    for (int c = 0; c < 4; ++c) o[c] = sum[c] * inv;
                }
            }
        });
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    Point center_;
    float amount_;
};

// "CIVortexDistortion": inside the radius R around the centre c, the pixel
// at distance ρ reads the input at its position turned about c by
// angle·(1 − ρ/R)² radians (counter-clockwise for a positive angle, so the
// picture swirls the other way); outside R the input shows unchanged.
// Defaults: inputCenter (150, 150), inputRadius 300, inputAngle 56.55.
class VortexNode final : public Node {
public:
    VortexNode(NodeRef input, Point center, double radius, double angle)
        : Node(input->extent()), input_(std::move(input)), center_(center), radius_(radius), angle_(angle) {}

    cv::Mat render(const PixelRect& r) const override {
        // A pixel turns about the centre at its own distance, so the reads
        // stay inside a disc no larger than the farthest pixel's.
        const double reach = std::min(radius_, farthest(r, center_));
        const PixelRect disc =
            PixelRect::enclosing(Rect(center_.x - reach, center_.y - reach, 2 * reach, 2 * reach)).insetBy(-2);
        const PixelRect need = disc.intersection(r).isEmpty() ? r : r.united(disc);
        const cv::Mat src = input_->render(need);
        const Sampler sampler(src, need);
        cv::Mat out(r.height, r.width, CV_32FC4);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                float* o = out.ptr<float>(row);
                const float* own = pixelOf(src, need, r.x, r.y + r.height - 1 - row);
                const float radius = float(radius_), cx = float(center_.x), cy = float(center_.y);
                for (int x = 0; x < r.width; ++x, o += 4, own += 4) {
                    const Point p = centreOf(r, x, row);
                    const float dx = float(p.x - center_.x), dy = float(p.y - center_.y);
                    const float rho2 = dx * dx + dy * dy;
                    if (rho2 >= radius * radius) {
                        std::memcpy(o, own, 16);
                        continue;
                    }
                    const float t = 1 - std::sqrt(rho2) / radius;
                    const float phi = float(angle_) * t * t, cs = std::cos(phi), sn = std::sin(phi);
                    sampler.sample(cx + cs * dx - sn * dy, cy + sn * dx + cs * dy, o);
                }
            }
        });
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    NodeRef input_;
    Point center_;
    double radius_, angle_;
};

}  // namespace

NodeRef makeClampNode(NodeRef input) { return std::make_shared<ClampNode>(std::move(input)); }

NodeRef makeZoomBlurNode(NodeRef input, Point center, double amount) {
    if (!(amount > 0) || !std::isfinite(amount)) return input;
    return std::make_shared<ZoomBlurNode>(std::move(input), center, amount);
}

NodeRef makeVortexNode(NodeRef input, Point center, double radius, double angle) {
    if (!(radius > 0) || angle == 0 || !std::isfinite(radius) || !std::isfinite(angle)) return input;
    return std::make_shared<VortexNode>(std::move(input), center, radius, angle);
}

}  // namespace platform::filters
