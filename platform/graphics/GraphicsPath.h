#pragma once
// The 2-D drawing's own path: an immutable list of elements (moves, lines,
// cubic curves, closes), shared through GraphicsPathRef; none means no path.
// Made from a BezierPath with graphicsPathFromBezierPath().

#include <memory>
#include <vector>

#include "platform/graphics/BezierPath.h"

namespace platform {

class GraphicsPath;
using GraphicsPathRef = std::shared_ptr<const GraphicsPath>;

class GraphicsPath {
public:
    // A path being built: add elements, then share it.
    class Mutable {
    public:
        void moveTo(Point p);
        void addLineTo(Point p);
        void addCurveTo(Point control1, Point control2, Point end);
        void closeSubpath();
        bool isEmpty() const { return elements_.empty(); }
        GraphicsPathRef copy() const;

    private:
        std::vector<PathElement> elements_;
    };

    const std::vector<PathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }

private:
    explicit GraphicsPath(std::vector<PathElement> elements) : elements_(std::move(elements)) {}
    std::vector<PathElement> elements_;
};

// The path's elements in order, the last subpath closed when the path does
// not end with a close; none for an empty path.
GraphicsPathRef graphicsPathFromBezierPath(const BezierPath& path);

}  // namespace platform
