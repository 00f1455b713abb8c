#pragma once
// The encoders behind ImageDestination: whole files in memory, empty on
// failure. Internal to the image I/O module.

#include <QByteArray>
#include <QImage>

namespace platform::imageio::encoders {

// Qt's writers ("jpeg", "png", "tiff", "bmp"); quality 0..100 or -1 for
// the writer's default; compression as the writer numbers it.
QByteArray encodeWithQt(const QImage& image, const char* format, int quality, int compression);
// JPEG through libjpeg, straight from the bitmap's bytes: grey stays grey,
// a fourth byte is skipped (premultiplied colour is the picture over
// black). Quality 0..100 or -1 for libjpeg's default; the resolution is
// recorded in dots per inch when both are above 0.
QByteArray encodeJpeg(const QImage& image, int quality, double dpiX, double dpiY);
// Lossless JPEG 2000 (a JP2 file) through OpenJPEG, at any size from 1 x 1:
// grey, RGB, or RGB with straight alpha when a pixel is not opaque.
QByteArray encodeJpeg2000(const QImage& image);
// GIF through giflib with our colour quantiser.
QByteArray encodeGif(const QImage& image);

}  // namespace platform::imageio::encoders
