#pragma once
// The one place where platform geometry meets Qt's.
//
// toQt/fromQt carry numbers across unchanged. The TopLeft forms convert
// between our y-up coordinates and Qt's y-down ones within a container of a
// given height; nothing above the platform layer converts by hand.

#include <cmath>

#include <QColor>
#include <QRect>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include "platform/Color.h"
#include "platform/Geometry.h"

namespace platform {

inline QPointF toQt(Point p) { return {p.x, p.y}; }
inline QSizeF toQt(Size s) { return {s.width, s.height}; }
inline QRectF toQt(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline QTransform toQt(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
inline Point fromQt(QPointF p) { return {p.x(), p.y()}; }
inline Size fromQt(QSizeF s) { return {s.width(), s.height()}; }
inline Rect fromQt(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline AffineTransform fromQt(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }

// Widget geometry: each of origin and size rounded to the nearest pixel.
inline QRect roundedToPixels(const QRectF& r) {
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

QColor toQt(const Color& c);
Color fromQt(const QColor& c);
// The colour as a style sheet writes it: "rgba(r,g,b,a)".
QString toCssColor(const Color& c);

// y-up point in a container of height h <-> Qt's top-left point.
inline QPointF toQtTopLeft(Point p, double h) { return {p.x, h - p.y}; }
inline Point fromQtTopLeft(QPointF p, double h) { return {p.x(), h - p.y()}; }
inline QRectF toQtTopLeft(const Rect& r, double h) {
    Rect s = r.standardized();
    return {s.minX(), h - s.maxY(), s.width(), s.height()};
}
inline Rect fromQtTopLeft(const QRectF& r, double h) {
    QRectF n = r.normalized();
    return {n.x(), h - n.y() - n.height(), n.width(), n.height()};
}
// The transform taking y-up points of a container of height h to Qt's.
inline QTransform yUpToQtTopLeft(double h) { return {1, 0, 0, -1, 0, h}; }

}  // namespace platform
