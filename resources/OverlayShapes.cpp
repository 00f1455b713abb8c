/*
 * Keeps a fixed table of picture names and titles, built on the first call, and gives each caller
 * its own copy.
 */
#include "resources/OverlayShapes.h"

namespace resources {

std::vector<OverlayShape> overlayShapes() {
    static const std::vector<OverlayShape> shapes = {
        {"overlay_heart", "Heart"},
        {"overlay_star", "Star"},
        {"overlay_circle", "Circle"},
        {"overlay_rounded_square", "Rounded square"},
        {"overlay_speech_bubble", "Speech bubble"},
        {"overlay_arrow", "Arrow"},
    };
    return shapes;
}

}  // namespace resources
