/*
 * Spreads colours evenly from 0 to 1: three land at 0, 0.5 and 1, and a single one at 0, which
 * avoids dividing by zero.
 */
#include "platform/graphics/Gradient.h"

namespace platform {

Gradient Gradient::evenlySpaced(const std::vector<Color>& colors) {
    std::vector<Stop> stops;
    for (size_t i = 0; i < colors.size(); ++i)
        stops.push_back({colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1), colors[i]});
    return Gradient(std::move(stops));
}

}  // namespace platform
