#include "platform/graphics/GraphicsPath.h"

namespace platform {

namespace {

PathElement element(PathElementType type, Point a = {}, Point b = {}, Point c = {}) {
    PathElement e;
    e.type = type;
    e.points[0] = a, e.points[1] = b, e.points[2] = c;
    return e;
}

}  // namespace

void GraphicsPath::Mutable::moveTo(Point p) { elements_.push_back(element(PathElementType::MoveTo, p)); }
void GraphicsPath::Mutable::addLineTo(Point p) { elements_.push_back(element(PathElementType::LineTo, p)); }
void GraphicsPath::Mutable::addCurveTo(Point c1, Point c2, Point end) {
    elements_.push_back(element(PathElementType::CurveTo, c1, c2, end));
}
void GraphicsPath::Mutable::closeSubpath() { elements_.push_back(element(PathElementType::ClosePath)); }

GraphicsPathRef GraphicsPath::Mutable::copy() const {
    return GraphicsPathRef(new GraphicsPath(elements_));
}

GraphicsPathRef graphicsPathFromBezierPath(const BezierPath& path) {
    const std::vector<PathElement>& elements = path.elements();
    if (elements.empty()) return nullptr;
    GraphicsPath::Mutable out;
    for (const PathElement& e : elements) switch (e.type) {
            case PathElementType::MoveTo: out.moveTo(e.points[0]); break;
            case PathElementType::LineTo: out.addLineTo(e.points[0]); break;
            case PathElementType::CurveTo: out.addCurveTo(e.points[0], e.points[1], e.points[2]); break;
            case PathElementType::ClosePath: out.closeSubpath(); break;
        }
    if (elements.back().type != PathElementType::ClosePath) out.closeSubpath();
    return out.copy();
}

}  // namespace platform
