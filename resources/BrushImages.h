#pragma once
// The "Brushes" bundle: one brush image per hardness percent, named
// "Brush_hardness_0" to "Brush_hardness_100", of type "png".
//
// The images are made here rather than shipped: 128 × 128 pixels (and
// points), white, the shape in the alpha channel. With h the hardness
// (percent / 100) and r the distance from the centre as a fraction of the
// radius (64), alpha is 1 for r <= h, 0 for r >= 1, and in between falls as
// 1 - smoothstep(t) = 1 - t²(3 - 2t), t = (r - h) / (1 - h). So 0 is soft
// from the centre out (half alpha at half the radius) and 100 a hard disc;
// each pixel averages 4 × 4 samples, which smooths the disc's rim.

#include <string>

#include "platform/Image.h"

namespace resources {

inline constexpr int kBrushImagePixels = 128;

// The alpha (0..1) of a brush at a distance from its centre (fractions of
// its radius), as the images above are drawn.
double brushAlpha(double hardness, double radiusFraction);

// A new image of the named brush (sharing its pixels with every other copy
// until written to); none for a name or type the bundle does not have.
platform::ImageRef brushImage(const std::string& name, const std::string& type);

}  // namespace resources
