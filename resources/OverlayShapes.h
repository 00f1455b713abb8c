#pragma once
// The overlay shapes the user can lay over a photo, in the order the shape
// picker lists them; the first is the design a fresh overlay gets. Each
// picture is looked up with imageNamed(imgName): opaque black on clear, so
// the photo stays sharp and untinted inside the shape.

#include <string>
#include <vector>

namespace resources {

struct OverlayShape {
    std::string imgName;  // the picture's resource name
    std::string title;    // the picker's row
};

std::vector<OverlayShape> overlayShapes();

}  // namespace resources
