/*
 * Draws paths, gradients and images with a QPainter into an Image or into memory the caller owns.
 * The graphics state sits on a stack of its own, and applyState() copies the painter's share of
 * the top entry to it after a change or a drawing call. The clip is the exception and lives in the
 * painter alone. When a shadow is set, a drawing method has paintShadow() lay it down first, then
 * paints the shape over it. Without a usable target there is no painter, and drawing calls do
 * nothing.
 */
#include "platform/graphics/GraphicsContext.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <opencv2/imgproc.hpp>

#include <cmath>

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
    // Qt ignores stops outside 0 to 1, so a location of 1.2 is moved to 1 rather than lost.
    for (const auto& s : g.stops()) stops.append({std::clamp(s.location, 0.0, 1.0), toQt(s.color)});
    return stops;
}

}  // namespace

GraphicsContext::GraphicsContext(Image& target, bool flipped) : size_(target.size()), flipped_(flipped) {
    if (!target.bitmap().isNull() && target.size().width > 0 && target.size().height > 0) {
        if (target.bitmap().format() != Image::kFormat) target.setBitmap(target.bitmap());
        // The painter works on the image's own bitmap, so the image must outlive this context.
        target_ = &target.bitmap();
    }
    begin();
}

GraphicsContext::GraphicsContext(void* data, int pixelsWide, int pixelsHigh, int bytesPerRow, BitmapFormat format,
                                 bool flipped)
    : size_(pixelsWide, pixelsHigh), flipped_(flipped) {
    if (data && pixelsWide > 0 && pixelsHigh > 0) {
        // Wraps the caller's memory without a copy, so that memory must stay valid as long as this
        // context. One point is one pixel here, as size_ is the pixel size.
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
    // A failed start clears both pointers, so isValid() is false and the drawing methods return
    // early.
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
    // Maps points to pixels. With 100 x 50 points on 200 x 100 pixels the scale is 2; unflipped, y
    // 0 goes to 100 at the bottom edge and y 50 to 0 at the top.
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
    // clip() acts on the painter alone, so the painter's save has to pair with each entry pushed
    // here.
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

// Colours and line settings are only stored, as they are read when a shape is drawn, so they need
// no applyState().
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

void GraphicsContext::setShadow(Size offset, double blurRadius, const Color& color) {
    // A NaN or infinite offset or blur counts as 0, since these numbers later size integer
    // buffers; a negative blur also becomes 0.
    auto finiteOrZero = [](double v) { return std::isfinite(v) ? v : 0.0; };
    State::Shadow s;
    s.offset = Size(finiteOrZero(offset.width), finiteOrZero(offset.height));
    s.blurRadius = std::max(0.0, finiteOrZero(blurRadius));
    s.color = color;
    state().shadow = s;
}

void GraphicsContext::clearShadow() { state().shadow.reset(); }

bool GraphicsContext::hasShadow() const {
    const auto& s = state().shadow;
    // The painter is part of the test, so paintShadow() can use the painter, target and shadow
    // unchecked.
    return painter_ && s && std::isfinite(s->color.alpha) && s->color.alpha > 0;
}

// Draws the shape's coverage into a buffer moved by the shadow offset, blurs it, tints it and
// paints it on the target. Call it only when hasShadow() is true, and before the shape, which
// belongs on top. bounds is in target pixels, and paint must set a transform that ends in the
// shift it is given.
void GraphicsContext::paintShadow(QRectF bounds, double coverageOpacity, const PaintFn& paint) {
    const State::Shadow& sh = *state().shadow;
    const QRectF whole(target_->rect());
    QPainterPath clipDevice;
    const bool clipped = painter_->hasClipping();
    if (clipped) {
        // clipPath() comes back in user coordinates, so it is mapped to pixels. What is clipped
        // away casts no shadow.
        clipDevice = painter_->worldTransform().map(painter_->clipPath());
        bounds = bounds.intersected(clipDevice.boundingRect());
    }
    // Written this way round so that NaN sizes are turned away too.
    if (!(bounds.width() > 0 && bounds.height() > 0)) return;

    // Device pixels per point; the shadow's numbers ignore the transform.
    const double sx = target_->width() / size_.width, sy = target_->height() / size_.height;
    constexpr double kMaxSigma = 10000;
    // Sigma is half the blur radius: a radius of 8 points at 2 pixels per point gives a sigma of 8
    // and a margin of 24.
    const double sigX = std::min(sh.blurRadius / 2 * sx, kMaxSigma), sigY = std::min(sh.blurRadius / 2 * sy, kMaxSigma);
    const int mx = int(std::ceil(3 * sigX)), my = int(std::ceil(3 * sigY));
    // A positive height moves the shadow up on the target even when the context is flipped.
    const QPointF off(sh.offset.width * sx, -sh.offset.height * sy);  // y up on the target

    // Only what can land on the target matters: the offset coverage within
    // one blur margin of it, and the target within one margin of that.
    QRectF cover = bounds.translated(off).intersected(whole.adjusted(-mx - 1, -my - 1, mx + 1, my + 1));
    if (cover.isEmpty()) return;
    const QRect dest = cover.toAlignedRect().adjusted(-mx - 1, -my - 1, mx + 1, my + 1) & target_->rect();
    if (dest.isEmpty()) return;

    // A wide blur runs on a coarser grid of kx × ky pixel cells.
    const int kx = std::max(1, int(std::floor(sigX / 3))), ky = std::max(1, int(std::floor(sigY / 3)));
    // Coverage just outside dest still blurs into it, so the buffer gets the margin rounded up to
    // whole cells plus one more: a sigma of 24 gives cells of 8, a margin of 72 and padding of 80.
    const int padX = kx * ((mx + kx - 1) / kx) + kx, padY = ky * ((my + ky - 1) / ky) + ky;
    const QRect buffer = dest.adjusted(-padX, -padY, padX, padY);
    const int cols = (buffer.width() + kx - 1) / kx, rows = (buffer.height() + ky - 1) / ky;

    QImage coverage(cols, rows, QImage::Format_Alpha8);
    if (coverage.isNull()) return;
    coverage.fill(0);
    {
        // The braces end this painter before OpenCV gets the bytes.
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing, state().antialias);
        p.setRenderHint(QPainter::SmoothPixmapTransform, state().interpolation != InterpolationQuality::None);
        // From target pixels to buffer cells: with an offset of 10, a buffer starting at -20 and
        // cells of 2, pixel 100 lands at 65.
        const QTransform shift = QTransform::fromTranslate(off.x() - buffer.x(), off.y() - buffer.y()) *
                                 QTransform::fromScale(1.0 / kx, 1.0 / ky);
        // The clip moves with the shape. It is set while this painter still has no transform,
        // since paint() brings its own.
        if (clipped) p.setClipPath(shift.map(clipDevice));
        p.setOpacity(std::clamp(coverageOpacity, 0.0, 1.0));
        paint(p, shift);
    }

    cv::Mat alpha(rows, cols, CV_8UC1, coverage.bits(), size_t(coverage.bytesPerLine()));
    // OpenCV takes a zero sigma as a request to work one out, so a zero blur skips the call and
    // the floor of 0.001 keeps each axis above zero. Counted in cells, sigma stays below 6, which
    // bounds the cost of a wide blur.
    if (sigX > 0 || sigY > 0)
        cv::GaussianBlur(alpha, alpha, cv::Size(), std::max(sigX / kx, 1e-3), std::max(sigY / ky, 1e-3),
                         cv::BORDER_CONSTANT);

    const Color& c = sh.color;
    const double a = std::clamp(c.alpha, 0.0, 1.0);
    // The tint is premultiplied, as the image format needs: red at alpha 0.5 becomes 128, 0, 0,
    // 128.
    const int tint[4] = {int(std::lround(std::clamp(c.red, 0.0, 1.0) * a * 255)),
                         int(std::lround(std::clamp(c.green, 0.0, 1.0) * a * 255)),
                         int(std::lround(std::clamp(c.blue, 0.0, 1.0) * a * 255)), int(std::lround(a * 255))};
    QImage shadow(cols, rows, Image::kFormat);
    if (shadow.isNull()) return;
    for (int y = 0; y < rows; ++y) {
        const uchar* in = alpha.ptr<uchar>(y);
        uchar* out = shadow.scanLine(y);
        // Scales the tint by the coverage; adding 127 rounds to nearest, so 128 at coverage 3
        // gives 2, not 1.
        for (int x = 0; x < cols; ++x, out += 4)
            for (int i = 0; i < 4; ++i) out[i] = uchar((tint[i] * in[x] + 127) / 255);
    }

    // The buffer is already in target pixels and already holds the opacity and colour alpha, so it
    // is drawn untransformed at full opacity. It is blended source-over whatever the state's
    // operation.
    painter_->setWorldTransform(QTransform());
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setOpacity(1);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, kx > 1 || ky > 1);
    painter_->drawImage(QRectF(buffer.x(), buffer.y(), double(cols) * kx, double(rows) * ky), shadow);
    applyState();
}

// Copy replaces what lies under the shape, so global alpha goes into the
// colour instead of Qt's opacity (which would blend with the destination).
static QColor effectiveColor(const Color& c, double alpha, CompositeOperation op, QPainter& p) {
    // A colour alpha of 0.8 with a global alpha of 0.5 becomes 0.4 here. The painter's opacity is
    // left changed, so callers end with applyState().
    if (op == CompositeOperation::Copy) {
        p.setOpacity(1);
        return toQt(c.withAlpha(c.alpha * std::clamp(alpha, 0.0, 1.0)));
    }
    return toQt(c);
}

void GraphicsContext::fillPath(const BezierPath& path) {
    if (!painter_) return;
    const QPainterPath qp = path.qtPath();
    if (hasShadow()) {
        const QTransform world = painter_->worldTransform();
        const QColor solid = toQt(state().fill);
        paintShadow(world.mapRect(qp.boundingRect()).adjusted(-1, -1, 1, 1), state().alpha,
                    [&](QPainter& p, const QTransform& shift) {
                        p.setWorldTransform(world * shift);
                        p.fillPath(qp, solid);
                    });
    }
    // Comes after the shadow, because paintShadow() sets the painter's opacity back from the
    // state.
    QColor color = effectiveColor(state().fill, state().alpha, state().op, *painter_);
    painter_->fillPath(qp, color);
    applyState();
}

void GraphicsContext::strokePath(const BezierPath& path) {
    if (!painter_) return;
    const State& s = state();
    QPen pen(effectiveColor(s.stroke, s.alpha, s.op, *painter_));
    // The width is in user units, so it scales with the transform; 0 gives Qt's one-pixel line.
    pen.setWidthF(s.lineWidth);
    pen.setCapStyle(s.cap == LineCap::Round ? Qt::RoundCap : s.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(s.join == LineJoin::Round ? Qt::RoundJoin : s.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    const QPainterPath qp = path.qtPath();
    if (hasShadow()) {
        const QTransform world = painter_->worldTransform();
        QPen solid = pen;
        solid.setColor(toQt(s.stroke));
        // Caps and miter joins (limit 2) reach at most one line width out.
        const double reach = std::abs(s.lineWidth);
        paintShadow(world.mapRect(qp.boundingRect().adjusted(-reach, -reach, reach, reach)).adjusted(-1, -1, 1, 1),
                    s.alpha, [&](QPainter& p, const QTransform& shift) {
                        p.setWorldTransform(world * shift);
                        p.strokePath(qp, solid);
                    });
    }
    painter_->strokePath(qp, pen);
    applyState();
}

void GraphicsContext::fillRect(const Rect& r) { fillPath(BezierPath::rect(r)); }
void GraphicsContext::strokeRect(const Rect& r) { strokePath(BezierPath::rect(r)); }
void GraphicsContext::fillEllipse(const Rect& r) { fillPath(BezierPath::oval(r)); }
void GraphicsContext::strokeEllipse(const Rect& r) { strokePath(BezierPath::oval(r)); }

void GraphicsContext::clearRect(const Rect& r) {
    if (!painter_) return;
    // Erases whatever the current operation, alpha or shadow; the clip still holds. Black only
    // supplies coverage.
    painter_->setCompositionMode(QPainter::CompositionMode_Clear);
    painter_->setOpacity(1);
    painter_->fillPath(BezierPath::rect(r).qtPath(), Qt::black);
    applyState();
}

void GraphicsContext::clip(const BezierPath& path) {
    // Each clip can only narrow the last one; going back to a larger area takes restoreGState().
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
    // Adds the target's diagonal, the distance from start to its centre and the gradient's length:
    // a 30 x 40 target centred on start with a length of 10 gives 60.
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
    fillGradientArea(band.qtPath(), QBrush(lg));
}

void GraphicsContext::drawRadialGradient(const Gradient& g, Point c0, double r0, Point c1, double r1,
                                         GradientExtend extend) {
    if (!painter_ || g.stops().empty() || (r0 <= 0 && r1 <= 0)) return;
    // Qt takes the outer circle first and the focal circle second, so stop 1 lies on c1 with r1
    // and stop 0 on c0 with r0.
    QRadialGradient rg(toQt(c1), r1, toQt(c0), r0);
    rg.setStops(qtStops(g));
    rg.setSpread(QGradient::PadSpread);

    QPainterPath area;
    if (extend.afterEnd) {
        area.addRect(painter_->worldTransform().inverted().mapRect(QRectF(0, 0, target_->width(), target_->height())));
    } else {
        area.addEllipse(toQt(c1), r1, r1);
        area.addEllipse(toQt(c0), r0, r0);
        // Both circles run the same way, so winding fill keeps their overlap; odd-even would cut a
        // hole there.
        area.setFillRule(Qt::WindingFill);
        area = area.simplified();
    }
    // The start circle is cut out only when it lies wholly inside the end one: centres 3 apart
    // with radii 2 and 5 just fit.
    if (!extend.beforeStart && r0 > 0 && std::hypot(c1.x - c0.x, c1.y - c0.y) + r0 <= r1) {
        QPainterPath inner;
        inner.addEllipse(toQt(c0), r0, r0);
        area = area.subtracted(inner);
    }
    fillGradientArea(area, QBrush(rg));
}

// Does not check painter_ itself; both gradient methods do so before they come here.
void GraphicsContext::fillGradientArea(const QPainterPath& area, const QBrush& brush) {
    if (hasShadow()) {
        const QTransform world = painter_->worldTransform();
        const QRectF bounds = world.mapRect(area.boundingRect()).intersected(QRectF(target_->rect()));
        paintShadow(bounds, state().alpha, [&](QPainter& p, const QTransform& shift) {
            p.setWorldTransform(world * shift);
            p.fillPath(area, brush);
        });
    }
    painter_->fillPath(area, brush);
}

void GraphicsContext::drawImage(const Image& image, const Rect& into, const Rect& from, CompositeOperation op,
                                double fraction) {
    if (!painter_ || !image.isValid() || into.isEmpty()) return;
    Rect whole{PointZero, image.size()};
    Rect src = from.isEmpty() ? whole : from.standardized();
    Rect part = src.intersection(whole);
    if (part.isEmpty()) return;
    Rect dst = into.standardized();
    // The scale comes from the whole of src, not the part, so cutting off the area without pixels
    // leaves the rest in place: for a 10-point image, -5 to 5 drawn into 0 to 20 fills only 10 to
    // 20.
    double kx = dst.width() / src.width(), ky = dst.height() / src.height();
    Rect d{dst.x() + (part.x() - src.x()) * kx, dst.y() + (part.y() - src.y()) * ky, part.width() * kx,
           part.height() * ky};
    double sx = image.pixelsWide() / image.size().width, sy = image.pixelsHigh() / image.size().height;
    // Image points count up from the bottom, bitmap rows down from the top: in an image 10 points
    // and 20 pixels high, points 0 to 4 are rows 12 to 20.
    QRectF pixels(part.x() * sx, (image.size().height - part.maxY()) * sy, part.width() * sx, part.height() * sy);

    QImage bitmap = image.bitmap();
    if (&image.bitmap() == target_) bitmap = bitmap.copy();  // drawing an image into itself
    double opacity = std::clamp(state().alpha * fraction, 0.0, 1.0);
    if (op == CompositeOperation::Copy && opacity < 1) {
        // Copy replaces the destination with the faded source.
        QPainter fade(&bitmap);
        // Multiplies each pixel by the opacity. QImage copies shared data before the first write,
        // so the caller's image stays as it was.
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fade.fillRect(bitmap.rect(), QColor(0, 0, 0, int(std::lround(opacity * 255))));
        fade.end();
        opacity = 1;
    }

    // In a y-up context the rows would come out upside down, so y is mirrored within d: with y 10
    // and height 4, 10 and 14 change places.
    QTransform local = flipped_ ? QTransform() : QTransform(1, 0, 0, -1, 0, 2 * d.y() + d.height());
    const QTransform world = local * toQt(state().ctm) * baseTransform();
    const QRectF area(d.x(), d.y(), d.width(), d.height());
    if (hasShadow()) {
        paintShadow(world.mapRect(area).adjusted(-1, -1, 1, 1), opacity, [&](QPainter& p, const QTransform& shift) {
            p.setWorldTransform(world * shift);
            p.drawImage(area, bitmap, pixels);
        });
    }
    // Set after the shadow, which puts the state's own settings back. The operation used is the
    // argument, not the state's.
    painter_->setWorldTransform(world);
    painter_->setCompositionMode(qtMode(op));
    painter_->setOpacity(opacity);
    painter_->drawImage(area, bitmap, pixels);
    applyState();
}

QPainter& GraphicsContext::painter() {
    // Puts the transform, operation, opacity and hints back in case an earlier borrower changed
    // them. Check isValid() before calling, as the reference needs a painter to exist.
    applyState();
    return *painter_;
}

}  // namespace platform
