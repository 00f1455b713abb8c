#pragma once
// The tip panels' animations by their resource names ("gif_edge_ani.gif",
// "gif_custom_ani.gif", "gif_circular_ani.gif", "gif_horizontal_ani.gif",
// "gif_vertical_ani.gif", "gif_overlay_ani.gif"): each shows its mode's
// gesture on a small stylised photo, drawn in the artwork's colours. Frames
// are drawn on first use and kept.

#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace resources {

struct Animation {
    std::vector<platform::ImageRef> frames;
    std::vector<double> delays;  // seconds each frame stays
};

// None for a name that is not one of the tip animations.
std::optional<Animation> animationNamed(const std::string& name);

}  // namespace resources
