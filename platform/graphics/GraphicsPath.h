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

// The path's elements in order, the last subpath closed when the path does
// not end with a close; none for an empty path.
GraphicsPathRef graphicsPathFromBezierPath(const BezierPath& path);

class GraphicsPath {
public:
    const std::vector<PathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }

private:
    friend GraphicsPathRef graphicsPathFromBezierPath(const BezierPath& path);
    explicit GraphicsPath(std::vector<PathElement> elements) : elements_(std::move(elements)) {}
    std::vector<PathElement> elements_;
};

}  // namespace platform
