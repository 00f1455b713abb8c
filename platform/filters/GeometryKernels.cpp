// Kernels that move pixels: the edge clamp, the zoom blur and the vortex.

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/filters/ColorSpace.h"
#include "platform/filters/Kernels.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::filters {
namespace {

// o = a + b over n floats (o may be a).
FILTER_KERNEL_CLONES void addRows(const float* a, const float* b, size_t n, float* o) {
    for (size_t i = 0; i < n; ++i) o[i] = a[i] + b[i];
}

// Pixel x of o: the mean (sum × scale) of pixels k·x.. k·x + k − 1 of in.
FILTER_KERNEL_CLONES void averageBlocks(const float* in, int width, int k, float scale, float* o) {
    for (int x = 0; x < width; ++x, o += 4) {
        Float4 s = load4(in + 4 * size_t(k) * x);
        for (int i = 1; i < k; ++i) s += load4(in + 4 * (size_t(k) * x + i));
        store4(o, s * scale);
    }
}

// What a clamp extends past the edges of its input's extent e: the input's
// rows and columns `inset` pixels inside the edges (read between pixels,
// bilinearly), and in the corners where both meet. An inset of 0 gives the
// edge pixels themselves.
class Border {
public:
    Border(const Node& input, const PixelRect& e, Size inset) : e_(e) {
        const double dx = std::clamp(inset.width, 0.0, double(e.width - 1));
        const double dy = std::clamp(inset.height, 0.0, double(e.height - 1));
        const int ix = int(dx), iy = int(dy);
        const float fx = float(dx - ix), fy = float(dy - iy);
        const int nx = std::min(e.width, ix + 2), ny = std::min(e.height, iy + 2);
        // Buffer rows and columns count inward from the edge, or outward.
        top_ = line(input.render({e.x, e.maxY() - ny, e.width, ny}), iy, std::min(iy + 1, ny - 1), fy, true);
        bottom_ = line(input.render({e.x, e.y, e.width, ny}), ny - 1 - iy, std::max(ny - 2 - iy, 0), fy, true);
        left_ = line(input.render({e.x, e.y, nx, e.height}), ix, std::min(ix + 1, nx - 1), fx, false);
        right_ = line(input.render({e.maxX() - nx, e.y, nx, e.height}), nx - 1 - ix, std::max(nx - 2 - ix, 0), fx,
                      false);
        // Corners: the top and bottom lines read as far in from their ends.
        const int far0 = e.width - 1 - ix, far1 = std::max(e.width - 2 - ix, 0);
        corner_[0] = lerp(top_, ix, std::min(ix + 1, e.width - 1), fx);
        corner_[1] = lerp(top_, far0, far1, fx);
        corner_[2] = lerp(bottom_, ix, std::min(ix + 1, e.width - 1), fx);
        corner_[3] = lerp(bottom_, far0, far1, fx);
    }

    // Pixel (x, y), which lies outside e.
    const float* at(int x, int y) const {
        const bool above = y >= e_.maxY(), below = y < e_.y;
        const bool before = x < e_.x, after = x >= e_.maxX();
        if (above || below) {
            if (before || after) return corner(above ? (before ? 0 : 1) : (before ? 2 : 3));
            return (above ? top_ : bottom_).data() + 4 * size_t(x - e_.x);
        }
        return (before ? left_ : right_).data() + 4 * size_t(y - e_.y);
    }
    // The top or bottom line over columns [x0, x0 + n) of e.
    const float* row(bool above, int x0) const { return (above ? top_ : bottom_).data() + 4 * size_t(x0 - e_.x); }
    const float* corner(int i) const { return corner_[i].data(); }

    // Pixels of m (rectangle r) outside e take the border's.
    void fillOutside(cv::Mat& m, const PixelRect& r) const {
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) fillRow(yOf(r, row), r.x, r.maxX(), m.ptr<float>(row));
        });
    }
    // Columns [x0, x1) of row y, those outside e from the border.
    void fillRow(int y, int x0, int x1, float* o) const {
        const int from = std::clamp(e_.x, x0, x1), to = std::clamp(e_.maxX(), from, x1);
        const bool inside = y >= e_.y && y < e_.maxY();
        const float* before = at(e_.x - 1, y);
        const float* after = at(e_.maxX(), y);
        const Float4 b = load4(before), a = load4(after);
        for (int x = x0; x < from; ++x) store4(o + 4 * (x - x0), b);
        for (int x = to; x < x1; ++x) store4(o + 4 * (x - x0), a);
        if (!inside && to > from)
            std::memcpy(o + 4 * (from - x0), row(y >= e_.maxY(), from), size_t(to - from) * 16);
    }

private:
    using Line = std::vector<float>;

    // Along the band's long side, from its left or bottom end: two of its
    // rows (across) or columns blended. Blends are taken on encoded colour,
    // as a copy scaled down from the picture's bytes holds them.
    static Line line(const cv::Mat& band, int i0, int i1, float f, bool across) {
        const int n = across ? band.cols : band.rows;
        Line a(4 * size_t(n)), b(4 * size_t(n)), out(4 * size_t(n));
        for (int i = 0; i < n; ++i) {
            const int row = n - 1 - i;  // buffer rows count down from the top
            std::memcpy(&a[4 * size_t(i)], across ? band.ptr<float>(i0) + 4 * i : band.ptr<float>(row) + 4 * i0, 16);
            std::memcpy(&b[4 * size_t(i)], across ? band.ptr<float>(i1) + 4 * i : band.ptr<float>(row) + 4 * i1, 16);
        }
        blend(a.data(), b.data(), f, n, out.data());
        return out;
    }
    static std::array<float, 4> lerp(const Line& l, int i0, int i1, float f) {
        std::array<float, 4> v;
        blend(l.data() + 4 * i0, l.data() + 4 * i1, f, 1, v.data());
        return v;
    }
    // o = a + f·(b − a) for n linear pixels, on their encoded colour.
    static void blend(const float* a, const float* b, float f, int n, float* o) {
        const SrgbTables& srgb = SrgbTables::shared();
        std::vector<float> ea(4 * size_t(n)), eb(4 * size_t(n));
        srgb.toEncoded(a, ea.data(), n);
        srgb.toEncoded(b, eb.data(), n);
        for (size_t i = 0; i < ea.size(); ++i) ea[i] += f * (eb[i] - ea[i]);
        srgb.fromEncoded(ea.data(), o, n);
    }

    PixelRect e_;
    Line top_, bottom_, left_, right_;
    std::array<float, 4> corner_[4];
};

// "CIAffineClamp" (with the identity transform): the edge pixels of the
// input extended without end; the extent is infinite. Given an inset, it
// extends the picture as seen that far inside its edges instead (what the
// outermost pixels of a smaller copy of it hold).
class ClampNode final : public Node {
public:
    ClampNode(NodeRef input, Size inset) : Node(kInfiniteRect), input_(std::move(input)), inset_(inset) {}
    cv::Mat render(const PixelRect& r) const override {
        if (inset_.width <= 0 && inset_.height <= 0) return renderClamped(*input_, r);
        const Border* b = border();
        if (!b) return renderClamped(*input_, r);
        const PixelRect e = extentPixels();
        cv::Mat out = e.intersection(r).isEmpty() ? newPixels(r.height, r.width) : input_->render(r);
        b->fillOutside(out, r);
        return out;
    }
    bool rendersInBands() const override { return input_->rendersInBands(); }

    const NodeRef& input() const { return input_; }
    PixelRect extentPixels() const { return PixelRect::enclosing(input_->extent()); }
    // None for an input without bounds or pixels; made once.
    const Border* border() const {
        std::call_once(borderOnce_, [&] {
            const PixelRect e = extentPixels();
            if (!filters::isInfinite(input_->extent()) && !e.isEmpty())
                border_ = std::make_unique<Border>(*input_, e, inset_);
        });
        return border_.get();
    }

private:
    NodeRef input_;
    Size inset_;
    mutable std::once_flag borderOnce_;
    mutable std::unique_ptr<Border> border_;
};

// The mean of each k × k block of the input's pixels: pixel (x, y) averages
// the input's columns kx.. kx + k − 1 and rows ky.. ky + k − 1. A clamped
// picture's own bytes are read straight, without a float copy of the whole.
class BlockAverageNode final : public Node {
public:
    BlockAverageNode(NodeRef input, int k)
        : Node(filters::isInfinite(input->extent())
                   ? kInfiniteRect
                   : Rect(input->extent().minX() / k, input->extent().minY() / k, input->extent().width() / k,
                          input->extent().height() / k)),
          input_(std::move(input)),
          k_(k) {}

    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override {
        const int k = k_;
        const PixelRect full{r.x * k, r.y * k, r.width * k, r.height * k};
        cv::Mat out = newPixels(r.height, r.width);
        const auto* clamp = dynamic_cast<const ClampNode*>(input_.get());
        const QImage* bytes = clamp ? colourBytes(*clamp->input()) : nullptr;
        const Border* border = bytes ? clamp->border() : nullptr;
        const cv::Mat whole = border ? cv::Mat() : input_->render(full);
        const float scale = 1.0f / float(k * k);
        parallelRows(r.height, full.width * k, [&](int r0, int r1) {
            const size_t n = 4 * size_t(full.width);
            std::unique_ptr<float[]> sum(new float[n]), line(new float[n]);
            for (int row = r0; row < r1; ++row) {
                // Rows count down in the buffers: block row `row` starts at full row k·row.
                const float* first = border ? clampedRow(*bytes, *border, yOf(full, k * row), full, sum.get())
                                            : whole.ptr<float>(k * row);
                for (int j = 1; j < k; ++j) {
                    const int y = yOf(full, k * row + j);
                    const float* in = border ? clampedRow(*bytes, *border, y, full, line.get())
                                             : whole.ptr<float>(k * row + j);
                    addRows(j == 1 ? first : sum.get(), in, n, sum.get());
                }
                averageBlocks(sum.get(), r.width, k, scale, out.ptr<float>(row));
                if (finish) finish(out.ptr<float>(row), row);
            }
        });
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    // Row y of the clamped picture over the columns of `full` into o (or
    // straight from the bytes' decoded row when that is all of it).
    static const float* clampedRow(const QImage& bytes, const Border& border, int y, const PixelRect& full, float* o) {
        const int h = bytes.height(), w = bytes.width();
        border.fillRow(y, full.x, full.maxX(), o);
        if (y >= 0 && y < h) {
            const int from = std::clamp(0, full.x, full.maxX()), to = std::clamp(w, from, full.maxX());
            if (to > from)
                SrgbTables::shared().decodeRow(bytes.constScanLine(h - 1 - y) + 4 * from, o + 4 * (from - full.x),
                                               to - from);
        }
        return o;
    }

    NodeRef input_;
    int k_;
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

// Row `row` of r into o; `own` holds the row's own pixels. The streaks'
// steps are worked out for a chunk of pixels at a time (a loop the
// compiler runs on vectors), then read.
FILTER_KERNEL_CLONES void zoomRow(const ZoomPass& z, const PixelRect& r, int row, const float* own, float* o) {
    constexpr int kChunk = 64;
    const Sampler sampler = z.sampler;  // a copy the stores below cannot alias
    const Point first = centreOf(r, 0, row);
    const float py = float(first.y), dy = float(z.center.y - first.y);
    const float cx = float(z.center.x - first.x), x0 = float(first.x);
    const float perSpan = 1.0f / float(z.wholeSegment ? z.n - 1 : z.n), amount = z.amount, share = z.share;
    const int n = z.n;
    const float inv = 1.0f / float(n);
    float sx[kChunk], sy[kChunk], moves[kChunk];
    for (int c0 = 0; c0 < r.width; c0 += kChunk) {
        const int count = std::min(kChunk, r.width - c0);
        for (int i = 0; i < count; ++i) {
            const float dx = cx - float(c0 + i);
            const float dist = std::sqrt(dx * dx + dy * dy);
            const float length = share * std::min(amount, dist);
            const float step = dist > 0 ? length / dist * perSpan : 0.0f;
            sx[i] = dx * step, sy[i] = dy * step, moves[i] = length >= 0.5f ? 1.0f : 0.0f;
        }
        for (int i = 0; i < count; ++i) {
            const int x = c0 + i;
            if (moves[i] == 0) {
                std::memcpy(o + 4 * x, own + 4 * x, 16);
                continue;
            }
            const float px = x0 + float(x);
            Float4 sum = load4(own + 4 * x);
            for (int k = 1; k < n; ++k) sum += sampler.sample(px + sx[i] * float(k), py + sy[i] * float(k));
            store4(o + 4 * x, sum * inv);
        }
    }
}

void zoomPass(const cv::Mat& src, const PixelRect& need, cv::Mat& out, const PixelRect& r, Point center,
              float amount, float share, int n, bool wholeSegment, const RowFinish& finish = nullptr) {
    const Sampler sampler(src, need);
    const ZoomPass z{sampler, center, amount, share, n, wholeSegment};
    parallelRows(r.height, r.width, [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row) {
            zoomRow(z, r, row, pixelOf(src, need, r.x, yOf(r, row)), out.ptr<float>(row));
            if (finish) finish(out.ptr<float>(row), row);
        }
    });
}

// An axis-aligned map x' = a·x + tx, y' = d·y + ty between filter spaces.
struct AxisMap {
    float a = 1, tx = 0, d = 1, ty = 0;
    float x(float v) const { return a * v + tx; }
    float y(float v) const { return d * v + ty; }
};

// sin and cos of v to within 2e-7 for |v| up to thousands: the turn
// reduced by π/2 in three parts, then the minimax polynomials on [−π/4, π/4].
// Branch-free, so the loops that use it run on vectors.
inline void sinCos(float v, float& s, float& c) {
    const float q = float(int(v * 0.636619772f + (v >= 0 ? 0.5f : -0.5f)));
    const int quadrant = int(q);
    float t = v - q * 1.5703125f;
    t -= q * 4.837512969970703125e-4f;
    t -= q * 7.54978995489188216e-8f;
    const float t2 = t * t;
    const float sr = t + t * t2 * (-1.6666654611e-1f + t2 * (8.3321608736e-3f + t2 * -1.9515295891e-4f));
    const float cr = 1.0f - 0.5f * t2 + t2 * t2 * (4.166664568298827e-2f + t2 * (-1.388731625493765e-3f + t2 * 2.443315711809948e-5f));
    const bool swap = quadrant & 1;
    const float sv = swap ? cr : sr, cv = swap ? sr : cr;
    s = (quadrant & 2) ? -sv : sv;
    c = ((quadrant + 1) & 2) ? -cv : cv;
}

// Pixels [x0, x1) of row `row` of r into o (pixel x at o + 4x), turned
// about c by angle·(1 − ρ/R)² within R, reading through the map; those
// outside R copy `own`, or are left as they are without it. The turned
// positions are worked out for a chunk of pixels at a time (a loop the
// compiler runs on vectors), then read.
FILTER_KERNEL_CLONES void vortexRow(const Sampler& samplerIn, const PixelRect& r, int row, int x0, int x1, Point c,
                                    float radius, float angle, const AxisMap& mapIn, const float* own, float* o) {
    constexpr int kChunk = 64;
    const Sampler sampler = samplerIn;  // copies the stores below cannot alias
    const AxisMap map = mapIn;
    const float cx = float(c.x), cy = float(c.y), dy = float(yOf(r, row) + 0.5 - c.y);
    const float r2 = radius * radius, invR = 1.0f / radius;
    float qx[kChunk], qy[kChunk], turns[kChunk];
    for (int c0 = x0; c0 < x1; c0 += kChunk) {
        const int count = std::min(kChunk, x1 - c0);
        const float dx0 = float(r.x + c0 + 0.5 - c.x);
        for (int i = 0; i < count; ++i) {
            const float dx = dx0 + float(i);
            const float rho2 = dx * dx + dy * dy;
            const float t = std::max(0.0f, 1.0f - std::sqrt(rho2) * invR);
            float sn, cs;
            sinCos(angle * t * t, sn, cs);
            qx[i] = map.x(cx + cs * dx - sn * dy), qy[i] = map.y(cy + sn * dx + cs * dy);
            turns[i] = rho2 < r2 ? 1.0f : 0.0f;
        }
        for (int i = 0; i < count; ++i) {
            const int x = c0 + i;
            if (turns[i] != 0) store4(o + 4 * x, sampler.sample(qx[i], qy[i]));
            else if (own) std::memcpy(o + 4 * x, own + 4 * x, 16);
        }
    }
}

// Pixels [x0, x1) of a row, each read bilinearly from the blend of two
// buffer rows (`blended`) at its column tap.
struct ColumnTap {
    int c0, c1;
    float w;
};
FILTER_KERNEL_CLONES void interpolateRow(const float* blended, const ColumnTap* taps, int x0, int x1, float* o) {
    for (int x = x0; x < x1; ++x) {
        const ColumnTap& t = taps[x];
        const Float4 a = load4(blended + 4 * t.c0);
        store4(o + 4 * x, a + t.w * (load4(blended + 4 * t.c1) - a));
    }
}

FILTER_KERNEL_CLONES void blendRows(const float* a, const float* b, float w, int n, float* o) {
    for (int i = 0; i < n; ++i) o[i] = a[i] + w * (b[i] - a[i]);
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

    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override {
        // Reads lie between each pixel and the centre, at most `amount` away.
        const int reach = int(std::ceil(std::min(double(amount_), farthest(r, center_)))) + 2;
        const PixelRect need = r.insetBy(-reach);
        const cv::Mat src = input_->render(need);
        cv::Mat out = newPixels(r.height, r.width);
        auto reads = [](float length) { return int(std::ceil(length / kSpacing)) + 1; };
        if (amount_ <= kOnePassUpTo) {
            zoomPass(src, need, out, r, center_, amount_, 1, reads(amount_), true, finish);
            return out;
        }
        // The quarter streaks over everything the copies read, then the copies.
        const float quarter = 1.0f / kCopies;
        const PixelRect middle = r.insetBy(-(reach - int(std::floor(amount_ * quarter))));
        cv::Mat streaks = newPixels(middle.height, middle.width);
        zoomPass(src, need, streaks, middle, center_, amount_, quarter, reads(amount_ * quarter), false);
        zoomPass(streaks, middle, out, r, center_, amount_, 1, kCopies, false, finish);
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
// An input that is an unbounded picture scaled or moved is read through
// that map from the picture itself, one bilinear read instead of two.
class VortexNode final : public Node {
public:
    VortexNode(NodeRef input, Point center, double radius, double angle)
        : Node(input->extent()), input_(std::move(input)), center_(center), radius_(radius), angle_(angle) {
        AffineTransform inverse;
        NodeRef through;
        if (resampledInput(*input_, through, inverse) && inverse.b == 0 && inverse.c == 0 &&
            filters::isInfinite(through->extent())) {
            through_ = std::move(through);
            map_ = {float(inverse.a), float(inverse.tx), float(inverse.d), float(inverse.ty)};
        }
    }

    cv::Mat render(const PixelRect& r) const override { return renderFinishing(r, nullptr); }
    cv::Mat renderFinishing(const PixelRect& r, const RowFinish& finish) const override {
        // A pixel turns about the centre at its own distance, so the reads
        // stay inside a disc no larger than the farthest pixel's.
        const double reach = std::min(radius_, farthest(r, center_));
        const PixelRect disc =
            PixelRect::enclosing(Rect(center_.x - reach, center_.y - reach, 2 * reach, 2 * reach)).insetBy(-2);
        const PixelRect need = disc.intersection(r).isEmpty() ? r : r.united(disc);
        cv::Mat out = newPixels(r.height, r.width);
        if (through_) {
            renderThrough(r, need, out, finish);
            return out;
        }
        const cv::Mat src = input_->render(need);
        const Sampler sampler(src, need);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            for (int row = r0; row < r1; ++row) {
                vortexRow(sampler, r, row, 0, r.width, center_, float(radius_), float(angle_), AxisMap{},
                          pixelOf(src, need, r.x, yOf(r, row)), out.ptr<float>(row));
                if (finish) finish(out.ptr<float>(row), row);
            }
        });
        return out;
    }
    bool rendersInBands() const override { return false; }

private:
    // Reads go through the map into the picture behind it. Each row is
    // first the plain resampling (its two buffer rows blended, then its
    // columns); the turn, with its reads anywhere, then redoes the disc.
    void renderThrough(const PixelRect& r, const PixelRect& need, cv::Mat& out, const RowFinish& finish) const {
        const Rect mapped(map_.x(float(need.x)), map_.y(float(need.y)), map_.a * need.width, map_.d * need.height);
        const PixelRect read = PixelRect::enclosing(mapped.standardized()).insetBy(-2);
        const cv::Mat src = through_->render(read);
        const Sampler sampler(src, read);
        // Buffer coordinates of a filter-space point, clamped as the sampler does.
        const float lastCol = float(src.cols - 1), lastRow = float(src.rows - 1);
        std::vector<ColumnTap> taps(size_t(r.width));
        for (int x = 0; x < r.width; ++x) {
            const float col = clamp1(map_.x(float(r.x + x) + 0.5f) - (float(read.x) + 0.5f), 0.0f, lastCol);
            const int c0 = int(col);
            taps[size_t(x)] = {c0, std::min(c0 + 1, src.cols - 1), col - float(c0)};
        }
        const float radius = float(radius_);
        parallelRows(r.height, r.width, [&](int r0, int r1) {
            const std::unique_ptr<float[]> blended(new float[4 * size_t(src.cols)]);
            for (int row = r0; row < r1; ++row) {
                float* o = out.ptr<float>(row);
                // The disc's columns on this row.
                const double dy = yOf(r, row) + 0.5 - center_.y;
                const double half = radius_ * radius_ > dy * dy ? std::sqrt(radius_ * radius_ - dy * dy) : -1.0;
                const int d0 = half < 0 ? r.width : std::clamp(int(std::floor(center_.x - half - r.x)) - 1, 0, r.width);
                const int d1 = half < 0 ? r.width : std::clamp(int(std::ceil(center_.x + half - r.x)) + 1, d0, r.width);
                const float at = clamp1(float(read.maxY()) - 0.5f - map_.y(float(yOf(r, row)) + 0.5f), 0.0f, lastRow);
                const int i0 = int(at), i1 = std::min(i0 + 1, src.rows - 1);
                blendRows(src.ptr<float>(i0), src.ptr<float>(i1), at - float(i0), 4 * src.cols, blended.get());
                interpolateRow(blended.get(), taps.data(), 0, r.width, o);
                vortexRow(sampler, r, row, d0, d1, center_, radius, float(angle_), map_, nullptr, o);
                if (finish) finish(o, row);
            }
        });
    }

    NodeRef input_, through_;
    AxisMap map_;
    Point center_;
    double radius_, angle_;
};

}  // namespace

NodeRef makeClampNode(NodeRef input, Size inset) { return std::make_shared<ClampNode>(std::move(input), inset); }

NodeRef makeBlockAverageNode(NodeRef input, int k) {
    if (k <= 1) return input;
    return std::make_shared<BlockAverageNode>(std::move(input), k);
}

NodeRef makeZoomBlurNode(NodeRef input, Point center, double amount) {
    if (!(amount > 0) || !std::isfinite(amount)) return input;
    return std::make_shared<ZoomBlurNode>(std::move(input), center, amount);
}

NodeRef makeVortexNode(NodeRef input, Point center, double radius, double angle) {
    if (!(radius > 0) || angle == 0 || !std::isfinite(radius) || !std::isfinite(angle)) return input;
    return std::make_shared<VortexNode>(std::move(input), center, radius, angle);
}

}  // namespace platform::filters
