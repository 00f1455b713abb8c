#pragma once
// A path of lines and curves in points (y up). Pure geometry: fill and
// stroke happen through a GraphicsContext, which carries the stroke style.

#include <QPainterPath>

#include <vector>

#include "platform/Geometry.h"

namespace platform {

// One element of a path: a move or a line to points[0], a cubic curve to
// points[2] with the control points points[0] and points[1], or a close
// back to the start of the subpath (no points).
enum class PathElementType { MoveTo, LineTo, CurveTo, ClosePath };

struct PathElement {
    PathElementType type = PathElementType::MoveTo;
    Point points[3];
};

class BezierPath {
public:
    enum class WindingRule { NonZero, EvenOdd };

    BezierPath() = default;
    static BezierPath rect(const Rect& r);
    static BezierPath oval(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double xRadius, double yRadius);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void quadTo(Point end, Point control);
    // Arc about a centre from one angle to another (degrees, counter-clockwise
    // when clockwise is false, as y grows upward).
    void appendArc(Point center, double radius, double startDegrees, double endDegrees, bool clockwise = false);
    void appendRect(const Rect& r);
    void appendOval(const Rect& r);
    void appendRoundedRect(const Rect& r, double xRadius, double yRadius);
    void append(const BezierPath& other);
    void closePath();

    void setWindingRule(WindingRule rule) { rule_ = rule; }
    WindingRule windingRule() const { return rule_; }

    bool isEmpty() const { return path_.elementCount() == 0; }
    // The elements as they were added: a rectangle, oval or rounded
    // rectangle is a move, its lines or curves and a close; a quadratic
    // curve is kept as the cubic one it equals.
    const std::vector<PathElement>& elements() const { return elements_; }
    Point currentPoint() const;
    Rect bounds() const;
    bool contains(Point p) const;
    BezierPath transformed(const AffineTransform& t) const;

    // The path in point coordinates, y up (no flip applied).
    QPainterPath qtPath() const;

private:
    void add(PathElementType type, Point a = {}, Point b = {}, Point c = {});
    // The shape's elements, its last line back to the start made a close.
    void appendClosedShape(const QPainterPath& shape);

    QPainterPath path_;
    std::vector<PathElement> elements_;
    WindingRule rule_ = WindingRule::NonZero;
};

}  // namespace platform
