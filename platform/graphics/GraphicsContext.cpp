#include "platform/graphics/GraphicsContext.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include "platform/QtBridge.h"

namespace platform {
namespace {

QPainter::CompositionMode qtMode(CompositeOperation op) {
    using M = QPainter::CompositionMode;
    switch (op) {
        case CompositeOperation::Clear: return M::CompositionMode_Clear;
        case CompositeOperation::Copy: return M::CompositionMode_Source;
        case CompositeOperation::SourceOver: return M::CompositionMode_SourceOver;
        case CompositeOperation::SourceIn: return M::CompositionMode_SourceIn;
        case CompositeOperation::SourceOut: return M::CompositionMode_SourceOut;
        case CompositeOperation::SourceAtop: return M::CompositionMode_SourceAtop;
        case CompositeOperation::DestinationOver: return M::CompositionMode_DestinationOver;
        case CompositeOperation::DestinationIn: return M::CompositionMode_DestinationIn;
        case CompositeOperation::DestinationOut: return M::CompositionMode_DestinationOut;
        case CompositeOperation::DestinationAtop: return M::CompositionMode_DestinationAtop;
        case CompositeOperation::Xor: return M::CompositionMode_Xor;
        case CompositeOperation::PlusLighter: return M::CompositionMode_Plus;
        case CompositeOperation::Multiply: return M::CompositionMode_Multiply;
        case CompositeOperation::Screen: return M::CompositionMode_Screen;
        case CompositeOperation::Overlay: return M::CompositionMode_Overlay;
        case CompositeOperation::Darken: return M::CompositionMode_Darken;
        case CompositeOperation::Lighten: return M::CompositionMode_Lighten;
        case CompositeOperation::ColorDodge: return M::CompositionMode_ColorDodge;
        case CompositeOperation::ColorBurn: return M::CompositionMode_ColorBurn;
        case CompositeOperation::SoftLight: return M::CompositionMode_SoftLight;
        case CompositeOperation::HardLight: return M::CompositionMode_HardLight;
        case CompositeOperation::Difference: return M::CompositionMode_Difference;
        case CompositeOperation::Exclusion: return M::CompositionMode_Exclusion;
    }
    return M::CompositionMode_SourceOver;
}

QImage::Format qtFormat(BitmapFormat f) {
    switch (f) {
        case BitmapFormat::RGBA8888Premultiplied: return QImage::Format_RGBA8888_Premultiplied;
        case BitmapFormat::RGBX8888: return QImage::Format_RGBX8888;
        case BitmapFormat::Gray8: return QImage::Format_Grayscale8;
    }
    return QImage::Format_RGBA8888_Premultiplied;
}

QGradientStops qtStops(const Gradient& g) {
    QGradientStops stops;
    for (const auto& s : g.stops()) stops.append({std::clamp(s.location, 0.0, 1.0), toQt(s.color)});
    return stops;
}

}  // namespace

GraphicsContext::GraphicsContext(Image& target, bool flipped) : size_(target.size()), flipped_(flipped) {
    if (!target.bitmap().isNull() && target.size().width > 0 && target.size().height > 0) {
        if (target.bitmap().format() != Image::kFormat) target.setBitmap(target.bitmap());
        target_ = &target.bitmap();
    }
    begin();
}

GraphicsContext::GraphicsContext(void* data, int pixelsWide, int pixelsHigh, int bytesPerRow, BitmapFormat format,
                                 bool flipped)
    : size_(pixelsWide, pixelsHigh), flipped_(flipped) {
    if (data && pixelsWide > 0 && pixelsHigh > 0) {
        external_ = QImage(static_cast<uchar*>(data), pixelsWide, pixelsHigh, bytesPerRow, qtFormat(format));
        target_ = &external_;
    }
    begin();
}

GraphicsContext::~GraphicsContext() {
    if (painter_) painter_->end();
}

void GraphicsContext::begin() {
    stack_.push_back(State{});
    if (!target_) return;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(target_)) {
        painter_.reset();
        target_ = nullptr;
        return;
    }
    applyState();
}

bool GraphicsContext::isValid() const { return painter_ != nullptr; }

QTransform GraphicsContext::baseTransform() const {
    if (!target_) return {};
    double sx = target_->width() / size_.width, sy = target_->height() / size_.height;
    return flipped_ ? QTransform(sx, 0, 0, sy, 0, 0) : QTransform(sx, 0, 0, -sy, 0, target_->height());
}

void GraphicsContext::applyState() {
    if (!painter_) return;
    const State& s = state();
    painter_->setWorldTransform(toQt(s.ctm) * baseTransform());
    painter_->setCompositionMode(qtMode(s.op));
    painter_->setOpacity(std::clamp(s.alpha, 0.0, 1.0));
    painter_->setRenderHint(QPainter::Antialiasing, s.antialias);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, s.interpolation != InterpolationQuality::None);
}

void GraphicsContext::saveGState() {
    if (painter_) painter_->save();
    stack_.push_back(state());
}

void GraphicsContext::restoreGState() {
    if (stack_.size() <= 1) return;  // unbalanced restore: keep the base state
    stack_.pop_back();
    if (painter_) painter_->restore();
    applyState();
}

void GraphicsContext::translate(double x, double y) { concat(AffineTransform::makeTranslation(x, y)); }
void GraphicsContext::rotate(double radians) { concat(AffineTransform::makeRotation(radians)); }
void GraphicsContext::scale(double sx, double sy) { concat(AffineTransform::makeScale(sx, sy)); }
void GraphicsContext::concat(const AffineTransform& t) {
    state().ctm = t.concat(state().ctm);
    applyState();
}

void GraphicsContext::setFillColor(const Color& c) { state().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { state().stroke = c; }
void GraphicsContext::setLineWidth(double w) { state().lineWidth = w; }
void GraphicsContext::setLineCap(LineCap cap) { state().cap = cap; }
void GraphicsContext::setLineJoin(LineJoin join) { state().join = join; }
void GraphicsContext::setAlpha(double a) {
    state().alpha = a;
    applyState();
}
void GraphicsContext::setCompositeOperation(CompositeOperation op) {
    state().op = op;
    applyState();
}
void GraphicsContext::setInterpolationQuality(InterpolationQuality q) {
    state().interpolation = q;
    applyState();
}
void GraphicsContext::setShouldAntialias(bool on) {
    state().antialias = on;
    applyState();
}

// Copy replaces what lies under the shape, so global alpha goes into the
// colour instead of Qt's opacity (which would blend with the destination).
static QColor effectiveColor(const Color& c, double alpha, CompositeOperation op, QPainter& p) {
    if (op == CompositeOperation::Copy) {
        p.setOpacity(1);
        return toQt(c.withAlpha(c.alpha * std::clamp(alpha, 0.0, 1.0)));
    }
    return toQt(c);
}

void GraphicsContext::fillPath(const BezierPath& path) {
    if (!painter_) return;
    QColor color = effectiveColor(state().fill, state().alpha, state().op, *painter_);
    painter_->fillPath(path.qtPath(), color);
    applyState();
}

void GraphicsContext::strokePath(const BezierPath& path) {
    if (!painter_) return;
    const State& s = state();
    QPen pen(effectiveColor(s.stroke, s.alpha, s.op, *painter_));
    pen.setWidthF(s.lineWidth);
    pen.setCapStyle(s.cap == LineCap::Round ? Qt::RoundCap : s.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(s.join == LineJoin::Round ? Qt::RoundJoin : s.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    painter_->strokePath(path.qtPath(), pen);
    applyState();
}

void GraphicsContext::fillRect(const Rect& r) { fillPath(BezierPath::rect(r)); }
void GraphicsContext::strokeRect(const Rect& r) { strokePath(BezierPath::rect(r)); }
void GraphicsContext::fillEllipse(const Rect& r) { fillPath(BezierPath::oval(r)); }
void GraphicsContext::strokeEllipse(const Rect& r) { strokePath(BezierPath::oval(r)); }

void GraphicsContext::clearRect(const Rect& r) {
    if (!painter_) return;
    painter_->setCompositionMode(QPainter::CompositionMode_Clear);
    painter_->setOpacity(1);
    painter_->fillPath(BezierPath::rect(r).qtPath(), Qt::black);
    applyState();
}

void GraphicsContext::clip(const BezierPath& path) {
    if (painter_) painter_->setClipPath(path.qtPath(), Qt::IntersectClip);
}

void GraphicsContext::clipToRect(const Rect& r) { clip(BezierPath::rect(r)); }

// Qt pads gradients over the whole plane; drawing is limited here to the
// span between the ends unless asked to extend.
void GraphicsContext::drawLinearGradient(const Gradient& g, Point start, Point end, GradientExtend extend) {
    if (!painter_ || g.stops().empty()) return;
    Point v = end - start;
    double len = std::hypot(v.x, v.y);
    if (len == 0) return;
    QLinearGradient lg(toQt(start), toQt(end));
    lg.setStops(qtStops(g));
    lg.setSpread(QGradient::PadSpread);

    // Large enough to cover the target from anywhere in user space.
    QRectF user = painter_->worldTransform().inverted().mapRect(QRectF(0, 0, target_->width(), target_->height()));
    double reach = std::hypot(user.width(), user.height()) + std::hypot(user.center().x() - start.x,
                                                                        user.center().y() - start.y) + len;
    Point u{v.x / len, v.y / len}, perp{-u.y, u.x};
    Point from = extend.beforeStart ? start - u * reach : start;
    Point to = extend.afterEnd ? end + u * reach : end;
    BezierPath band;
    band.moveTo(from + perp * reach);
    band.lineTo(to + perp * reach);
    band.lineTo(to - perp * reach);
    band.lineTo(from - perp * reach);
    band.closePath();
    painter_->fillPath(band.qtPath(), QBrush(lg));
}

void GraphicsContext::drawRadialGradient(const Gradient& g, Point c0, double r0, Point c1, double r1,
                                         GradientExtend extend) {
    if (!painter_ || g.stops().empty() || (r0 <= 0 && r1 <= 0)) return;
    QRadialGradient rg(toQt(c1), r1, toQt(c0), r0);
    rg.setStops(qtStops(g));
    rg.setSpread(QGradient::PadSpread);

    QPainterPath area;
    if (extend.afterEnd) {
        area.addRect(painter_->worldTransform().inverted().mapRect(QRectF(0, 0, target_->width(), target_->height())));
    } else {
        area.addEllipse(toQt(c1), r1, r1);
        area.addEllipse(toQt(c0), r0, r0);
        area.setFillRule(Qt::WindingFill);
        area = area.simplified();
    }
    if (!extend.beforeStart && r0 > 0 && std::hypot(c1.x - c0.x, c1.y - c0.y) + r0 <= r1) {
        QPainterPath inner;
        inner.addEllipse(toQt(c0), r0, r0);
        area = area.subtracted(inner);
    }
    painter_->fillPath(area, QBrush(rg));
}

void GraphicsContext::drawImage(const Image& image, const Rect& into, const Rect& from, CompositeOperation op,
                                double fraction) {
    if (!painter_ || !image.isValid() || into.isEmpty()) return;
    Rect whole{PointZero, image.size()};
    Rect src = from.isEmpty() ? whole : from.standardized();
    Rect part = src.intersection(whole);
    if (part.isEmpty()) return;
    Rect dst = into.standardized();
    double kx = dst.width() / src.width(), ky = dst.height() / src.height();
    Rect d{dst.x() + (part.x() - src.x()) * kx, dst.y() + (part.y() - src.y()) * ky, part.width() * kx,
           part.height() * ky};
    double sx = image.pixelsWide() / image.size().width, sy = image.pixelsHigh() / image.size().height;
    QRectF pixels(part.x() * sx, (image.size().height - part.maxY()) * sy, part.width() * sx, part.height() * sy);

    QImage bitmap = image.bitmap();
    if (&image.bitmap() == target_) bitmap = bitmap.copy();  // drawing an image into itself
    double opacity = std::clamp(state().alpha * fraction, 0.0, 1.0);
    if (op == CompositeOperation::Copy && opacity < 1) {
        // Copy replaces the destination with the faded source.
        QPainter fade(&bitmap);
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fade.fillRect(bitmap.rect(), QColor(0, 0, 0, int(std::lround(opacity * 255))));
        fade.end();
        opacity = 1;
    }

    QTransform local = flipped_ ? QTransform() : QTransform(1, 0, 0, -1, 0, 2 * d.y() + d.height());
    painter_->setWorldTransform(local * toQt(state().ctm) * baseTransform());
    painter_->setCompositionMode(qtMode(op));
    painter_->setOpacity(opacity);
    painter_->drawImage(QRectF(d.x(), d.y(), d.width(), d.height()), bitmap, pixels);
    applyState();
}

QPainter& GraphicsContext::painter() {
    applyState();
    return *painter_;
}

}  // namespace platform
