#pragma once
// What the shape overlays share: their colours, the test that a rectangle
// from outside is usable geometry, and a mouse event's point in a view.

#include <cmath>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

namespace tools {

inline constexpr platform::Color kAmber = platform::Color::fromRGBA8(250, 186, 26);
inline constexpr platform::Color kDarkAmber = platform::Color::fromRGBA8(190, 126, 6);

// Far beyond any canvas, yet small enough that drawing and integer
// conversions of such numbers stay well defined.
inline constexpr double kLargestCoordinate = 1e7;

inline bool isUsableNumber(double v) { return std::isfinite(v) && std::abs(v) <= kLargestCoordinate; }

// Finite, not absurdly far out, and with a positive width and height.
inline bool isUsableRect(const platform::Rect& r) {
    return isUsableNumber(r.x()) && isUsableNumber(r.y()) && isUsableNumber(r.width()) &&
           isUsableNumber(r.height()) && r.width() > 0 && r.height() > 0;
}

inline bool isUsablePoint(platform::Point p) { return isUsableNumber(p.x) && isUsableNumber(p.y); }

// The pointer position of a mouse event in the view's coordinates.
inline platform::Point locationIn(const platform::ui::View& view, const platform::ui::Event& event) {
    return view.convertPointFromView(event.locationInWindow, nullptr);
}

}  // namespace tools
