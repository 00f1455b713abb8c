// Kernels that move pixels: the edge clamp, the zoom blur and the vortex.

#include <cmath>
#include <cstring>

#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"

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
Point centreOf(const PixelRect& r, int x, int row) { return {r.x + x + 0.5, yOf(r, row) + 0.5}; }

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

// One pass of the zoom blur over `out` (rectangle r) from `src` (rectangle
// need ⊇ r): each pixel p averages n reads at p + t·L·u for t = k / d,
// k = 0..n−1, where u points from p to the centre c and L = share·min(amount, |c − p|).
// d = n − 1 spreads the reads over the whole segment; d = n reads it half
// open, so that copies of a shorter pass set end to end do not overlap.
struct ZoomPass {
    const Sampler& sampler;
    Point center;
    float amount, share;
    int n;
    bool wholeSegment;
};

// Row `row` of r into o; `own` holds the row's own pixels.
FILTER_KERNEL_CLONES void zoomRow(const ZoomPass& z, const PixelRect& r, int row, const float* own, float* o) {
    const Point first = centreOf(r, 0, row);
    const float py = float(first.y), dy = float(z.center.y - first.y);
    const float perSpan = 1.0f / float(z.wholeSegment ? z.n - 1 : z.n);
    for (int x = 0; x < r.width; ++x, o += 4, own += 4) {
        const float px = float(first.x + x), dx = float(z.center.x - (first.x + x));
        const float dist = std::sqrt(dx * dx + dy * dy);
        const float length = z.share * std::min(z.amount, dist);
        if (length < 0.5f) {
            std::memcpy(o, own, 16);
            continue;
        }
        const float step = length / dist * perSpan, sx = dx * step, sy = dy * step;
        Float4 sum = load4(own);
        for (int k = 1; k < z.n; ++k) sum += z.sampler.sample(px + sx * float(k), py + sy * float(k));
        store4(o, sum * (1.0f / float(z.n)));
    }
}

void zoomPass(const cv::Mat& src, const PixelRect& need, cv::Mat& out, const PixelRect& r, Point center,
              float amount, float share, int n, bool wholeSegment) {
    const Sampler sampler(src, need);
    const ZoomPass z{sampler, center, amount, share, n, wholeSegment};
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row)
            zoomRow(z, r, row, pixelOf(src, need, r.x, yOf(r, row)), out.ptr<float>(row));
    });
}

// Row `row` of r into o, turned about c by angle·(1 − ρ/R)² within R.
FILTER_KERNEL_CLONES void vortexRow(const Sampler& sampler, const PixelRect& r, int row, Point c, float radius,
                                    float angle, const float* own, float* o) {
    const float cx = float(c.x), cy = float(c.y);
    for (int x = 0; x < r.width; ++x, o += 4, own += 4) {
        const Point p = centreOf(r, x, row);
        const float dx = float(p.x - c.x), dy = float(p.y - c.y);
        const float rho2 = dx * dx + dy * dy;
        if (rho2 >= radius * radius) {
            std::memcpy(o, own, 16);
            continue;
        }
        const float t = 1 - std::sqrt(rho2) / radius;
        const float phi = angle * t * t, cs = std::cos(phi), sn = std::sin(phi);
        store4(o, sampler.sample(cx + cs * dx - sn * dy, cy + sn * dx + cs * dy));
    }
}

// "CIZoomBlur": each pixel p averages the segment from p towards the centre
// c, of length L = min(amount, |c − p|), so the centre itself stays sharp.
// Reads are bilinear and at most 2 pixels apart. Streaks up to 8 pixels are
// read directly; longer ones as four copies of a quarter-length streak set
// end to end (two passes of few reads each instead of one of many).
// Defaults: inputCenter (150, 150), inputAmount 20.
class ZoomBlurNode final : public Node {
public:
    static constexpr float kSpacing = 2.0f;
    static constexpr float kOnePassUpTo = 8.0f;
    static constexpr int kCopies = 4;
    ZoomBlurNode(NodeRef input, Point center, double amount)
        : Node(filters::isInfinite(input->extent()) ? input->extent()
                                                    : input->extent().insetBy(-amount - 1, -amount - 1)),
          input_(std::move(input)),
          center_(center),
          amount_(float(amount)) {}

    cv::Mat render(const PixelRect& r) const override {
        // Reads lie between each pixel and the centre, at most `amount` away.
        const int reach = int(std::ceil(std::min(double(amount_), farthest(r, center_)))) + 2;
        const PixelRect need = r.insetBy(-reach);
        const cv::Mat src = input_->render(need);
        cv::Mat out = newPixels(r.height, r.width);
        auto reads = [](float length) { return int(std::ceil(length / kSpacing)) + 1; };
        if (amount_ <= kOnePassUpTo) {
            zoomPass(src, need, out, r, center_, amount_, 1, reads(amount_), true);
            return out;
        }
        // The quarter streaks over everything the copies read, then the copies.
        const float quarter = 1.0f / kCopies;
        const PixelRect middle = r.insetBy(-(reach - int(std::floor(amount_ * quarter))));
        cv::Mat streaks = newPixels(middle.height, middle.width);
        zoomPass(src, need, streaks, middle, center_, amount_, quarter, reads(amount_ * quarter), false);
        zoomPass(streaks, middle, out, r, center_, amount_, 1, kCopies, false);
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
        cv::Mat out = newPixels(r.height, r.width);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row)
                vortexRow(sampler, r, row, center_, float(radius_), float(angle_),
                          pixelOf(src, need, r.x, yOf(r, row)), out.ptr<float>(row));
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
