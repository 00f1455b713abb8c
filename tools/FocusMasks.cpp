#include "tools/FocusMasks.h"

#include <cmath>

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

ImageRef maskImageWithOval(const ToolGeometry& g) {
    if (!usable(g.size)) return nullptr;
    Canvas c(g.size, Color::white());
    if (!c) return nullptr;
    const Rect s = focusOval(g);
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
