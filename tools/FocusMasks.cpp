#include "tools/FocusMasks.h"

#include <QPainter>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/GraphicsContext.h"

namespace tools::FocusMasks {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Gradient;
using platform::Image;
using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::Size;

// The geometry comes from views and drags, so it is checked before it is
// drawn: a size that is not a finite positive number up to kMaxSide per side
// gives no image; a rectangle with a non-finite number is the zero rect, one
// of negative size covers the same area standardised, and edges beyond
// kMaxCoordinate are held there (far outside any image, and small enough for
// the rasteriser's fixed-point arithmetic).
constexpr double kMaxSide = 16384;
constexpr double kMaxCoordinate = 1e6;

bool usable(Size s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0 &&
           s.width <= kMaxSide && s.height <= kMaxSide;
}

Rect usable(const Rect& r) {
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return platform::RectZero;
    auto hold = [](double v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    const double x0 = hold(r.minX()), x1 = hold(r.maxX()), y0 = hold(r.minY()), y1 = hold(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The focus oval S; none without an oval overlay (R is then the zero rect).
Rect focusOval(const ToolGeometry& g) {
    const Rect r = usable(g.ovalRect);
    return r == platform::RectZero ? platform::RectZero : smallOvalFrameFor(r);
}

// One mask being drawn: the new image, its context and the canvas rect
// that fills are held to, so nothing far outside the image is rasterised.
struct Canvas {
    ImageRef image;
    std::unique_ptr<GraphicsContext> ctx;
    Rect bounds;

    Canvas(Size size, const Color& background) {
        image = Image::make(size, background);
        if (!image) return;
        ctx = std::make_unique<GraphicsContext>(*image);
        bounds = Rect(platform::PointZero, size).insetBy(-8, -8);
    }
    explicit operator bool() const { return ctx && ctx->isValid(); }

    void fill(const Rect& r, const Color& c) {
        const Rect part = r.standardized().intersection(bounds);
        if (part.isEmpty()) return;
        ctx->setFillColor(c);
        ctx->fillRect(part);
    }
    void fillOval(const Rect& r, const Color& c) {
        if (r.standardized().intersection(bounds).isEmpty()) return;
        ctx->setFillColor(c);
        ctx->fillEllipse(r.standardized());
    }
    void stroke(const BezierPath& path, const Color& c) {
        if (path.isEmpty()) return;
        ctx->setStrokeColor(c);
        ctx->setLineWidth(10);
        ctx->strokePath(path);
    }

    // A linear gradient drawn into a rect at an angle (degrees): the start
    // colour on the start side, 0° left to right, 90° bottom to top.
    void gradient(const Rect& r, double degrees, const Color& from, const Color& to) {
        const Rect area = r.standardized();
        const Rect part = area.intersection(bounds);
        if (part.isEmpty()) return;
        const double a = platform::degreesToRadians(degrees);
        const Point u(std::cos(a), std::sin(a));
        const double half = (std::abs(area.width() * u.x) + std::abs(area.height() * u.y)) / 2;
        ctx->saveGState();
        ctx->clipToRect(part);
        ctx->drawLinearGradient(Gradient({{0, from}, {1, to}}), area.center() - u * half, area.center() + u * half,
                                {true, true});
        ctx->restoreGState();
    }

    ImageRef finish() {
        ctx.reset();
        return image;
    }
};

const Color kGreen(0, 1, 0, 1);

// The part of the band mask that is solid black: the sharp band grown by
// 5 + g across the band, g being a third of the low-side feather gap.
struct Band {
    bool horizontal;
    Rect outer, inner;
    double g;

    explicit Band(const ToolGeometry& geometry)
        : horizontal(geometry.currentState == 3),
          outer(usable(geometry.lineOuter)),
          inner(usable(geometry.lineInner)),
          g(float((horizontal ? inner.y() - outer.y() : inner.x() - outer.x()) / 3)) {}

    Rect sharp() const {
        const Rect& I = inner;
        return horizontal ? Rect(I.x(), I.y() - 5 - g, I.width(), I.height() + 10 + 2 * g)
                          : Rect(I.x() - 5 - g, I.y(), I.width() + 10 + 2 * g, I.height());
    }
};

}  // namespace

// The oval mask's pixels for a picture of one pixel per point, worked out
// straight rather than painted (painting spends most of its time handing
// work between threads and with pixel formats): the shadow is the one the drawing layer casts, the
// oval's coverage on a grid three times coarser blurred by a Gaussian of
// half the blur radius and read back bilinearly, black over the white; the
// gradient is black from alpha 1 at the centre to 0.99 at max(w, h) / 2,
// through the oval's antialiased coverage. Within a level or three of the
// painted picture.
namespace direct {

constexpr double kShadowSigma = 10;  // half the blur radius of 20
constexpr int kCoarse = 3;           // the drawing layer's grid for that blur

// The oval's antialiased coverage over pixel rectangle r of a W × H
// picture (rows from the top), as the rasteriser gives it (0 to 1), on a
// grid `step` times coarser: as a fill of its path, or as the clip of that
// path that a fill inside it goes through.
cv::Mat coverage(const Rect& oval, int height, const cv::Rect& r, int step, bool asClip) {
    QImage alpha((r.width + step - 1) / step, (r.height + step - 1) / step, QImage::Format_Alpha8);
    alpha.fill(0);
    QPainter p(&alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The oval's own path, y up, placed as the drawing layer places it.
    p.setTransform(QTransform(1, 0, 0, -1, 0, height) * QTransform::fromTranslate(-r.x, -r.y) *
                   QTransform::fromScale(1.0 / step, 1.0 / step));
    const QPainterPath path = BezierPath::oval(oval).qtPath();
    if (asClip) {
        p.setClipPath(path);
        p.fillRect(path.boundingRect().adjusted(-2, -2, 2, 2), Qt::black);
    } else {
        p.fillPath(path, Qt::black);
    }
    p.end();
    cv::Mat out;
    cv::Mat(alpha.height(), alpha.width(), CV_8UC1, alpha.bits(), size_t(alpha.bytesPerLine())).convertTo(out, CV_32F, 1.0 / 255);
    return out;
}

// A separable Gaussian of sigma, zero past the edges. The grid is small,
// so one thread does it, along rows padded with zeros.
cv::Mat blurred(const cv::Mat& in, double sigma) {
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> w(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += std::exp(-i * i / (2 * sigma * sigma));
    for (int i = -radius; i <= radius; ++i) w[size_t(i + radius)] = float(std::exp(-i * i / (2 * sigma * sigma)) / sum);
    cv::Mat padded(in.rows + 2 * radius, in.cols + 2 * radius, CV_32F, cv::Scalar(0));
    in.copyTo(padded(cv::Rect(radius, radius, in.cols, in.rows)));
    cv::Mat across(padded.rows, in.cols, CV_32F, cv::Scalar(0)), out(in.size(), CV_32F, cv::Scalar(0));
    for (int y = radius; y < radius + in.rows; ++y) {
        const float* a = padded.ptr<float>(y);
        float* o = across.ptr<float>(y);
        for (size_t i = 0; i < w.size(); ++i)
            for (int x = 0; x < in.cols; ++x) o[x] += w[i] * a[x + int(i)];
    }
    for (int y = 0; y < in.rows; ++y) {
        float* o = out.ptr<float>(y);
        for (size_t i = 0; i < w.size(); ++i) {
            const float* a = across.ptr<float>(y + int(i));
            for (int x = 0; x < in.cols; ++x) o[x] += w[i] * a[x];
        }
    }
    return out;
}

constexpr uint32_t kOpaqueBlack = 0xff000000u;  // bytes 0, 0, 0, 255

// The part of a W × H picture (rows from the top) so deep inside the oval
// that the blurred shadow there reads only fully covered cells and the
// result is black: a point t of the way from the centre to the edge is at
// least (1 − t) × the shorter semi-axis from the edge, the oval being
// convex, and kDepth covers the blur's reach, a cell, and the reading
// between cells.
class DeepInside {
public:
    static constexpr double kDepth = 3 * kShadowSigma + 4 * kCoarse + 2;

    DeepInside(const Rect& oval, int height)
        : cx_(oval.midX()), cy_(height - oval.midY()), a_(oval.width() / 2), b_(oval.height() / 2),
          k_(std::min(a_, b_) > kDepth ? 1 - kDepth / std::min(a_, b_) : 0) {}

    // The pixel centre (x, y) lies in the part.
    bool holds(double x, double y) const {
        if (k_ <= 0) return false;
        const double dx = (x - cx_) / a_, dy = (y - cy_) / b_;
        return dx * dx + dy * dy <= k_ * k_;
    }
    // The pixels of row y in the part, within [x0, x1): an empty run (x1, x1) when none.
    std::pair<int, int> run(int y, int x0, int x1) const {
        if (k_ <= 0) return {x1, x1};
        const double dy = (y + 0.5 - cy_) / b_, t = k_ * k_ - dy * dy;
        if (t <= 0) return {x1, x1};
        const double half = a_ * std::sqrt(t);
        const int first = std::max(x0, int(std::ceil(cx_ - half - 0.5))), end = std::min(x1, int(std::floor(cx_ + half - 0.5)) + 1);
        return first < end ? std::pair{first, end} : std::pair{x1, x1};
    }

private:
    double cx_, cy_, a_, b_, k_;
};

ImageRef ovalMask(Size size, const Rect& oval) {
    const int W = int(size.width), H = int(size.height);
    QImage px(W, H, Image::kFormat);
    if (px.isNull()) return nullptr;
    uchar* const bits = px.bits();
    const size_t lineBytes = size_t(px.bytesPerLine());
    // White, written straight: the image's own fill hands large pictures
    // to a pool of threads, which costs more than the writing.
    auto white = [&](int y, int x0, int x1) {
        if (x1 > x0) std::memset(bits + lineBytes * size_t(y) + 4 * size_t(x0), 0xff, size_t(x1 - x0) * 4);
    };
    auto black = [&](int y, int x0, int x1) {
        if (x1 > x0) std::fill_n(reinterpret_cast<uint32_t*>(bits + lineBytes * size_t(y)) + x0, x1 - x0, kOpaqueBlack);
    };
    const DeepInside deep(oval, H);
    if (deep.holds(0.5, 0.5) && deep.holds(W - 0.5, 0.5) && deep.holds(0.5, H - 0.5) && deep.holds(W - 0.5, H - 0.5)) {
        // The picture lies wholly inside: black all over (the part is convex).
        platform::dispatch::parallelRows(H, W, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) black(y, 0, W);
        });
        return Image::fromQImage(px, size);
    }
    // Pixels the halo reaches: the oval's box, a pixel for its edge and
    // three sigmas round it.
    const int reach = int(std::ceil(3 * kShadowSigma)) + 2;
    const cv::Rect box(int(std::floor(oval.x())) - reach, int(std::floor(H - oval.maxY())) - reach,
                       int(std::ceil(oval.width())) + 2 * reach + 1, int(std::ceil(oval.height())) + 2 * reach + 1);
    const cv::Rect picture(0, 0, W, H), area = box & picture;
    if (area.empty()) {
        platform::dispatch::parallelRows(H, W, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y) white(y, 0, W);
        });
        return Image::fromQImage(px, size);
    }
    // The coarse grid starts a whole number of cells before the box, so
    // its blur reads zeros past the halo; of it only the cells that the
    // picture's pixels read are made (the picture, the blur's reach and a
    // cell for the reading between cells round it), on the same lattice,
    // so an oval far larger than the picture costs no more than the picture.
    const int pad = kCoarse * int(std::ceil(3 * kShadowSigma / kCoarse));
    const cv::Rect whole(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad);
    const int margin = pad + 2 * kCoarse;
    const cv::Rect read = whole & cv::Rect(-margin, -margin, W + 2 * margin, H + 2 * margin);
    auto onLattice = [](int v, int origin, bool up) {
        const int cells = (v - origin + (up ? kCoarse - 1 : 0)) / kCoarse;  // v >= origin
        return origin + cells * kCoarse;
    };
    const int gx0 = onLattice(read.x, whole.x, false), gy0 = onLattice(read.y, whole.y, false);
    const cv::Rect grid(gx0, gy0, onLattice(read.br().x, whole.x, true) - gx0, onLattice(read.br().y, whole.y, true) - gy0);
    const cv::Mat shadow = blurred(coverage(oval, H, grid, kCoarse, false) * 255, kShadowSigma / kCoarse);
    const cv::Rect inner = cv::Rect(int(std::floor(oval.x())) - 1, int(std::floor(H - oval.maxY())) - 1,
                                    int(std::ceil(oval.width())) + 3, int(std::ceil(oval.height())) + 3) & picture;
    const cv::Mat fill = inner.empty() ? cv::Mat() : coverage(oval, H, inner, 1, true);
    const float cx = float(oval.midX()), cy = float(H - oval.midY());
    const float invRadius = float(2 / std::max(oval.width(), oval.height()));
    const float lastCol = float(shadow.cols - 1), lastRow = float(shadow.rows - 1);
    // Each column's two grid columns and the weight of the second.
    struct Tap {
        int c0, c1;
        float f;
    };
    std::vector<Tap> taps(size_t(area.width));
    for (int x = area.x; x < area.br().x; ++x) {
        const float gx = std::clamp((float(x - grid.x) + 0.5f) / kCoarse - 0.5f, 0.0f, lastCol);
        const int c0 = int(gx);
        taps[size_t(x - area.x)] = {c0, std::min(c0 + 1, shadow.cols - 1), gx - float(c0)};
    }
    platform::dispatch::parallelRows(H, W, [&](int r0, int r1) {
        std::vector<float> row(size_t(shadow.cols));
        for (int y = r0; y < r1; ++y) {
            if (y < area.y || y >= area.br().y) {
                white(y, 0, W);
                continue;
            }
            white(y, 0, area.x);
            white(y, area.br().x, W);
            uchar* line = bits + lineBytes * size_t(y);
            // The shadow's row between two grid rows.
            const float gy = std::clamp((float(y - grid.y) + 0.5f) / kCoarse - 0.5f, 0.0f, lastRow);
            const int g0 = int(gy), g1 = std::min(g0 + 1, shadow.rows - 1);
            const float fy = gy - float(g0);
            const float *a = shadow.ptr<float>(g0), *b = shadow.ptr<float>(g1);
            for (int i = 0; i < shadow.cols; ++i) row[size_t(i)] = a[i] + fy * (b[i] - a[i]);
            // The run of the row deep inside the oval is black; the rest is worked out.
            const auto [deep0, deep1] = deep.run(y, area.x, area.br().x);
            black(y, deep0, deep1);
            for (int x = area.x; x < area.br().x; ++x) {
                if (x >= deep0 && x < deep1) x = deep1;
                if (x >= area.br().x) break;
                const Tap& t = taps[size_t(x - area.x)];
                const float dark = row[size_t(t.c0)] + t.f * (row[size_t(t.c1)] - row[size_t(t.c0)]);
                const uint32_t v = uint32_t(255 - std::clamp(int(dark + 0.5f), 0, 255));
                const uint32_t grey = v | v << 8 | v << 16 | 0xff000000u;  // bytes v, v, v, 255
                std::memcpy(line + 4 * x, &grey, 4);
            }
            if (y < inner.y || y >= inner.br().y) continue;
            // The gradient through the oval's coverage.
            const float* covered = fill.ptr<float>(y - inner.y);
            const float dy = float(y) + 0.5f - cy;
            for (int x = inner.x; x < inner.br().x; ++x) {
                if (x >= deep0 && x < deep1) x = deep1;
                if (x >= inner.br().x) break;
                const float c = covered[x - inner.x];
                if (c <= 0) continue;
                const float dx = float(x) + 0.5f - cx;
                const float t = std::min(1.0f, std::sqrt(dx * dx + dy * dy) * invRadius);
                const int alpha = int(255 * (1 - 0.01f * t) + 0.5f);
                const int a8 = int(float(alpha) * c + 0.5f);
                uchar* p = line + 4 * x;
                const uchar v = uchar((p[0] * (255 - a8) + 127) / 255);
                p[0] = p[1] = p[2] = v;
            }
        }
    });
    return Image::fromQImage(px, size);
}

}  // namespace direct

ImageRef maskImageWithOval(const ToolGeometry& g) {
    if (!usable(g.size)) return nullptr;
    const Rect s = focusOval(g);
    const bool wholePixels = g.size.width == std::floor(g.size.width) && g.size.height == std::floor(g.size.height);
    if (wholePixels && platform::pixelSizeForPoints(g.size) == QSize(int(g.size.width), int(g.size.height))) {
        if (s.intersection(Rect(platform::PointZero, g.size).insetBy(-38, -38)).isEmpty())
            return Image::make(g.size, Color::white());  // no oval, or its halo misses
        return direct::ovalMask(g.size, s);
    }
    Canvas c(g.size, Color::white());
    if (!c) return nullptr;
    if (s.intersection(c.bounds.insetBy(-30, -30)).isEmpty()) return c.finish();  // no oval, or its halo misses

    // White on white under a black shadow leaves the oval's blurred
    // silhouette as a halo; the fill inside then blacks the oval itself.
    const BezierPath oval = BezierPath::oval(s);
    c.ctx->setShadow(platform::SizeZero, 20, Color::black());
    c.ctx->setFillColor(Color::white());
    c.ctx->fillPath(oval);
    c.ctx->saveGState();
    c.ctx->clip(oval);
    const Point centre = s.center();
    c.ctx->drawRadialGradient(Gradient({{0, Color::black()}, {1, Color::black(0.99)}}), centre, 0, centre,
                              std::max(s.width(), s.height()) / 2, {true, true});
    c.ctx->restoreGState();
    return c.finish();
}

ImageRef greenMaskImageWithOval(const ToolGeometry& g) {
    if (!usable(g.size)) return nullptr;
    Canvas c(g.size, Color::clear());
    if (!c) return nullptr;
    c.fillOval(usable(g.ovalRect), kGreen);
    return c.finish();
}

ImageRef invertedMaskImage(const ToolGeometry& g) {
    if (!usable(g.size)) return nullptr;
    Canvas c(g.size, Color::white());
    if (!c) return nullptr;
    c.fillOval(usable(g.ovalRect), Color::black());
    return c.finish();
}

ImageRef maskImageWithLineRect(const ToolGeometry& g) {
    if (!usable(g.size)) return nullptr;
    Canvas c(g.size, Color::white());
    if (!c) return nullptr;
    const Band band(g);
    const Rect &O = band.outer, &I = band.inner;
    const double gap = band.g;
    c.fill(band.sharp(), Color::black());
    // Each fade starts g beyond the sharp band's edge and is clear 2g beyond it.
    if (band.horizontal) {
        c.gradient(Rect(0, I.y() + I.height() + gap, I.width(), gap), 90, Color::black(), Color::black(0));
        c.gradient(Rect(0, O.y() + gap, I.width(), gap), 270, Color::black(), Color::black(0));
    } else {
        c.gradient(Rect(I.x() + I.width() + gap, 0, gap, I.height()), 0, Color::black(), Color::black(0));
        c.gradient(Rect(O.x() + gap, 0, gap, I.height()), 180, Color::black(), Color::black(0));
    }
    return c.finish();
}

ImageRef greenMaskImageWithLineRect(const ToolGeometry& g) { return greenMaskImageWithOval(g); }

ImageRef maskImageWithBlendRect(const ToolGeometry& g) {
    if (g.currentState != 9 || !usable(g.size)) return nullptr;
    Canvas c(g.size, Color::white());
    if (!c) return nullptr;
    const Rect b = usable(g.blendOuter);
    c.fill(Rect(0, 0, g.size.width, b.y() + 5), Color::black());
    c.gradient(Rect(b.x(), b.y(), b.width(), b.height() * 0.5 + b.height() / 6), 90, Color::black(), Color::white());
    return c.finish();
}

ImageRef maskImageWithPainting(const ToolGeometry& g) {
    if (!usable(g.size)) return nullptr;
    Canvas c(g.size, Color::black());
    if (!c) return nullptr;
    c.stroke(g.plusPath, kGreen);
    return c.finish();
}

ImageRef maskImageWithPaintingForAutoMatting(const ToolGeometry& g) {
    if (!usable(g.size)) return nullptr;
    Canvas c(g.size, Color::clear());
    if (!c) return nullptr;
    c.stroke(g.plusPath, Color::white());
    c.stroke(g.minusPath, Color::black());
    return c.finish();
}

ImageRef fMaskImageWithPainting(const ToolGeometry& g, const Image* hostPicture) {
    if (!usable(g.size)) return nullptr;
    Canvas c(g.size, Color::black());
    if (!c) return nullptr;
    c.stroke(g.plusPath, Color::white());
    c.stroke(g.minusPath, Color::fromRGBA8(128, 128, 128));
    if (hostPicture && hostPicture->isValid())
        c.ctx->drawImage(*hostPicture, Rect(platform::PointZero, g.size));
    return c.finish();
}

}  // namespace tools::FocusMasks
