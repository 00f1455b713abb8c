#pragma once
// Exact pixel moves for the eight EXIF orientations: no resampling, no
// antialiasing, so a turned picture holds the same pixel values.
//
// A PixelTurn maps each output pixel (x, y) to a source pixel: x and y are
// swapped first when `transpose` is set (the output is then H × W), then the
// source column is mirrored (flipX) and the source row (flipY).

#include <QImage>

namespace platform::imageio {

struct PixelTurn {
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;

    bool isIdentity() const { return !transpose && !flipX && !flipY; }
    PixelTurn inverse() const { return transpose ? PixelTurn{true, flipY, flipX} : *this; }
    friend bool operator==(const PixelTurn&, const PixelTurn&) = default;
};

// A quarter turn counter-clockwise (as the picture is seen) when asked,
// followed by mirrors done within the turned picture.
PixelTurn turnAndMirror(bool quarterTurn, bool mirrorLeftRight, bool mirrorTopBottom);
// The move that puts an upright picture into the stored form that the
// orientation describes; identity for 1 and any value outside 1..8.
PixelTurn storedTurn(int orientation);
// The move that turns pixels stored with the orientation upright.
PixelTurn uprightTurn(int orientation);

// The moved image. 8-bit (grey, indexed) and 32-bit formats keep their
// format; others come out as RGBA8888_Premultiplied. The image itself for
// the identity. Large images are moved in parallel on the global queue.
QImage applyTurn(const QImage& image, PixelTurn turn);

}  // namespace platform::imageio
