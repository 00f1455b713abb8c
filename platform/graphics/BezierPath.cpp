/*
 * Keeps each path in two forms side by side: a QPainterPath, which answers bounds, hit tests and
 * drawing, and a list of elements that callers can read back. A method that adds to the path must
 * change both, or they describe different shapes. Whole shapes are first laid out by Qt in a
 * scratch path and then copied element by element, while arcs go through curveTo(). The winding
 * rule is kept apart and joins the Qt path only when qtPath() hands out a copy.
 */
#include "platform/graphics/BezierPath.h"

#include <QTransform>

#include "platform/QtBridge.h"

namespace platform {

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.appendRect(r);
    return p;
}

BezierPath BezierPath::oval(const Rect& r) {
    BezierPath p;
    p.appendOval(r);
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double xRadius, double yRadius) {
    BezierPath p;
    p.appendRoundedRect(r, xRadius, yRadius);
    return p;
}

void BezierPath::add(PathElementType type, Point a, Point b, Point c) {
    PathElement e;
    e.type = type;
    e.points[0] = a, e.points[1] = b, e.points[2] = c;
    elements_.push_back(e);
}

void BezierPath::moveTo(Point p) {
    path_.moveTo(p.x, p.y);
    add(PathElementType::MoveTo, p);
}

void BezierPath::lineTo(Point p) {
    path_.lineTo(p.x, p.y);
    add(PathElementType::LineTo, p);
}

void BezierPath::curveTo(Point end, Point c1, Point c2) {
    path_.cubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    add(PathElementType::CurveTo, c1, c2, end);
}

void BezierPath::quadTo(Point end, Point c) {
    // Read before the Qt call below, which moves the current point to the end.
    const Point p0 = currentPoint();
    path_.quadTo(c.x, c.y, end.x, end.y);
    // Raises the curve to a cubic by putting each control point two thirds of the way from an end
    // to c: from (0,0) over (3,3) to (6,0) gives (2,2) and (4,2).
    add(PathElementType::CurveTo, Point(p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)),
        Point(end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)), end);
}

void BezierPath::closePath() {
    // With nothing to close, or straight after a close, no further close is recorded.
    if (elements_.empty() || elements_.back().type == PathElementType::ClosePath) return;
    path_.closeSubpath();
    add(PathElementType::ClosePath);
}

// The other path's winding rule is not taken over.
void BezierPath::append(const BezierPath& other) {
    path_.addPath(other.path_);
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

void BezierPath::appendClosedShape(const QPainterPath& shape) {
    path_.addPath(shape);
    const int n = shape.elementCount();
    if (n == 0) return;
    const Point start = fromQt(QPointF(shape.elementAt(0)));
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = shape.elementAt(i);
        if (e.isMoveTo())
            add(PathElementType::MoveTo, fromQt(QPointF(e)));
        else if (e.isLineTo()) {
            // Qt's rectangle ends with a line to its start, so it becomes a move, three lines and
            // a close.
            if (i == n - 1 && fromQt(QPointF(e)) == start) break;  // the close draws it
            add(PathElementType::LineTo, fromQt(QPointF(e)));
        } else if (e.isCurveTo() && i + 2 < n) {
            // Qt stores one cubic as three elements in a row, so the two after this one are its
            // data and are skipped.
            add(PathElementType::CurveTo, fromQt(QPointF(e)), fromQt(QPointF(shape.elementAt(i + 1))),
                fromQt(QPointF(shape.elementAt(i + 2))));
            i += 2;
        }
    }
    add(PathElementType::ClosePath);
}

void BezierPath::appendRect(const Rect& r) {
    Rect s = r.standardized();
    QPainterPath shape;
    shape.addRect(QRectF(s.minX(), s.minY(), s.width(), s.height()));
    appendClosedShape(shape);
}

void BezierPath::appendOval(const Rect& r) {
    Rect s = r.standardized();
    QPainterPath shape;
    shape.addEllipse(QRectF(s.minX(), s.minY(), s.width(), s.height()));
    appendClosedShape(shape);
}

// A radius of zero or less gives square corners.
void BezierPath::appendRoundedRect(const Rect& r, double xRadius, double yRadius) {
    Rect s = r.standardized();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(s.minX(), s.minY(), s.width(), s.height()), xRadius, yRadius);
    appendClosedShape(shape);
}

// Qt's arcTo measures angles on a y-down screen, so the arc is built here
// from cubic pieces of at most a quarter turn in y-up terms.
void BezierPath::appendArc(Point center, double radius, double startDegrees, double endDegrees, bool clockwise) {
    double a0 = degreesToRadians(startDegrees), a1 = degreesToRadians(endDegrees);
    // Turned below to the asked direction: 0 to 90 clockwise becomes -270, while 0 to 720
    // counter-clockwise stays two turns.
    double sweep = a1 - a0;
    if (clockwise) {
        while (sweep > 0) sweep -= 2 * M_PI;
    } else {
        while (sweep < 0) sweep += 2 * M_PI;
    }
    Point start{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
    if (path_.elementCount() == 0)
        moveTo(start);
    else
        lineTo(start);
    // The small amount taken off absorbs rounding, so a quarter turn gives one piece, not two; a
    // zero sweep still gives one.
    int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    double step = sweep / pieces;
    // Handle length as a share of the radius, about 0.552 for a quarter turn. It takes the sign of
    // step, so the handles turn round for a clockwise arc.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double t0 = a0 + i * step, t1 = t0 + step;
        Point p0{center.x + radius * std::cos(t0), center.y + radius * std::sin(t0)};
        Point p1{center.x + radius * std::cos(t1), center.y + radius * std::sin(t1)};
        Point c1{p0.x - k * radius * std::sin(t0), p0.y + k * radius * std::cos(t0)};
        Point c2{p1.x + k * radius * std::sin(t1), p1.y - k * radius * std::cos(t1)};
        curveTo(p1, c1, c2);
    }
}

Point BezierPath::currentPoint() const { return fromQt(path_.currentPosition()); }

Rect BezierPath::bounds() const {
    QRectF b = path_.boundingRect();
    return {b.x(), b.y(), b.width(), b.height()};
}

bool BezierPath::contains(Point p) const {
    // Goes through qtPath() because path_ itself does not carry rule_.
    QPainterPath copy = qtPath();
    return copy.contains(QPointF(p.x, p.y));
}

BezierPath BezierPath::transformed(const AffineTransform& t) const {
    BezierPath out;
    out.path_ = toQt(t).map(path_);
    out.rule_ = rule_;
    out.elements_ = elements_;
    // Only the points the element uses: the others stay at zero.
    constexpr int kUsed[] = {1, 1, 3, 0};  // move, line, curve, close
    // kUsed is indexed by the enum's value, so its order must follow PathElementType.
    for (PathElement& e : out.elements_)
        for (int i = 0; i < kUsed[int(e.type)]; ++i) e.points[i] = t.apply(e.points[i]);
    return out;
}

QPainterPath BezierPath::qtPath() const {
    QPainterPath p = path_;
    p.setFillRule(rule_ == WindingRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return p;
}

}  // namespace platform
