#pragma once
// Pixel rules the controller's picture operations share.

#include "platform/Image.h"

namespace algorithms::grabcut {

// An opaque grey picture of the image's pixel and point size, each pixel's
// level taken from its first three bytes (R, G, B). None for an image
// without pixels.
platform::ImageRef levelsPicture(const platform::ImageRef& image, unsigned char (*level)(const unsigned char* rgb));

inline bool isWhite(const unsigned char* rgb) { return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255; }
inline bool isBlack(const unsigned char* rgb) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }

}  // namespace algorithms::grabcut
