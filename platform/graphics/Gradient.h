#pragma once
// Colour stops along 0..1 for linear and radial gradients.

#include <vector>

#include "platform/Color.h"

namespace platform {

class Gradient {
public:
    struct Stop {
        double location;
        Color color;
    };

    Gradient() = default;
    explicit Gradient(std::vector<Stop> stops) : stops_(std::move(stops)) {}
    // Evenly spaced colours from 0 to 1.
    static Gradient evenlySpaced(const std::vector<Color>& colors);

    const std::vector<Stop>& stops() const { return stops_; }

private:
    std::vector<Stop> stops_;
};

// Whether a gradient paints beyond its start and end (otherwise nothing is
// drawn there).
struct GradientExtend {
    bool beforeStart = false;
    bool afterEnd = false;
};

}  // namespace platform
