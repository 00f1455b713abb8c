/*
 * Copies a BezierPath's elements into a new shared immutable path, appending a close element when
 * the last one is not a close.
 */
#include "platform/graphics/GraphicsPath.h"

namespace platform {

GraphicsPathRef graphicsPathFromBezierPath(const BezierPath& path) {
    std::vector<PathElement> elements = path.elements();
    if (elements.empty()) return nullptr;
    if (elements.back().type != PathElementType::ClosePath) elements.push_back({PathElementType::ClosePath, {}});
    return GraphicsPathRef(new GraphicsPath(std::move(elements)));
}

}  // namespace platform
