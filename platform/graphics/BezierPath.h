#pragma once
// A path of lines and curves in points (y up). Pure geometry: fill and
// stroke happen through a GraphicsContext, which carries the stroke style.

#include <QPainterPath>

#include "platform/Geometry.h"

namespace platform {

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
    Point currentPoint() const;
    Rect bounds() const;
    bool contains(Point p) const;
    BezierPath transformed(const AffineTransform& t) const;

    // The path in point coordinates, y up (no flip applied).
    QPainterPath qtPath() const;

private:
    QPainterPath path_;
    WindingRule rule_ = WindingRule::NonZero;
};

}  // namespace platform
