#pragma once
// Colour reduction to a palette of at most 256 entries (for GIF), made so
// that photos keep their smooth gradients: a pictures with few colours keeps
// them exactly; otherwise a median-cut palette over a 5-bit-per-channel
// histogram, refined by k-means, with serpentine Floyd–Steinberg dithering.
// Pixels under half opacity share one transparent entry.

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace platform::imageio {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;  // row-major, top row first
    std::vector<QRgb> palette;     // opaque colours
    int transparentIndex = -1;     // -1 when every pixel is opaque enough
};

IndexedImage quantizeColors(const QImage& image, int maxColors = 256);

}  // namespace platform::imageio
