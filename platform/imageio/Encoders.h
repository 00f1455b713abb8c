#pragma once
// The encoders behind ImageDestination: whole files in memory, empty on
// failure. Internal to the image I/O module.

#include <QByteArray>
#include <QImage>

namespace platform::imageio::encoders {

// Qt's writers ("jpeg", "png", "tiff", "bmp"); quality 0..100 or -1 for
// the writer's default; compression as the writer numbers it.
QByteArray encodeWithQt(const QImage& image, const char* format, int quality, int compression);
// JPEG 2000 through OpenCV's codec; pictures need 32 pixels a side.
QByteArray encodeJpeg2000(const QImage& image);
// GIF through giflib with our colour quantiser.
QByteArray encodeGif(const QImage& image);

}  // namespace platform::imageio::encoders
