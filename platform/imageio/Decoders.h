#pragma once
// The decoders behind ImageSource, each refusing oversized pictures before
// it allocates them. Internal to the image I/O module.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

#include "platform/imageio/ImageHeader.h"

namespace platform::imageio::decoders {

// True when a stated pixel size may be decoded: known, at most 65,535
// pixels a side and one gigapixel in all. Otherwise `reason` says why.
bool sizeAllowed(int64_t width, int64_t height, std::string* reason);
// No picture, for the reason given.
QImage refused(std::string* reason, const char* why);
// Asks the kernel to back a large, still untouched picture with huge pages:
// filling it then takes a few page faults instead of one every 4 KiB. Only
// advice; the picture is the same either way.
void adviseHugePages(QImage& image);

// Qt's readers (JPEG, GIF, WebP; and the pixel format of GIF and WebP for
// their properties), by the type found in the bytes, never by a file name.
QSize qtPixelSize(const QByteArray& bytes, ImageType type, size_t index);
// Every image's size in one pass; a GIF gives its one composed picture.
std::vector<QSize> qtPixelSizes(const QByteArray& bytes, ImageType type);
QImage::Format qtImageFormat(const QByteArray& bytes, ImageType type);
QImage decodeWithQt(const QByteArray& bytes, ImageType type, size_t index, std::string* reason);

// Each decoder gives its picture in the format ImageSource hands out,
// QImage::Format_RGBA8888_Premultiplied, where it can make it at no extra
// cost; no conversion pass then runs. Any other format is converted to it.

// PNG through libpng: premultiplied RGBA for pictures without alpha and for
// palette ones, straight RGBA for the rest; damaged image data, and an index
// past the palette, are refused.
QImage decodePng(const QByteArray& bytes, std::string* reason);

// BMP, read here, to premultiplied RGBA.
QImage decodeBmp(const QByteArray& bytes, std::string* reason);

// TIFF through libtiff: the sizes of its pages, and a page decoded to
// premultiplied RGBA in the order it is stored.
std::vector<QSize> tiffPixelSizes(const QByteArray& bytes);
QSize tiffPixelSize(const QByteArray& bytes, size_t index);
QImage decodeTiff(const QByteArray& bytes, size_t index, std::string* reason);
// The first page's size and layout, for the properties; none when its
// size cannot be read.
struct TiffLayout {
    QSize size;
    int depth = 8;
    std::string colorModel = "RGB";
    bool hasAlpha = false;
};
std::optional<TiffLayout> tiffLayout(const QByteArray& bytes);

// Four-component JPEG through libjpeg: inverted ink values where an Adobe
// segment says so (as such files are written), plain ones otherwise.
QImage decodeCmykJpeg(const QByteArray& bytes, bool adobeInverted, std::string* reason);

// JPEG 2000 through OpenCV's codec, 8- or 16-bit, one to four components.
QImage decodeJpeg2000(const QByteArray& bytes, const ImageHeader& header, std::string* reason);

// Encapsulated PostScript rendered by Ghostscript in a process of its own,
// in its safe mode (the PostScript opens no file and runs no command), at
// one pixel a point over the bounding box, on a clear ground. A program
// that runs past a time limit is stopped.
QImage decodeEps(const QByteArray& bytes, const ImageHeader& header, std::string* reason);

// A PICT file through GraphicsMagick's own reader for the format, with no
// other reader tried and no disk used.
QImage decodePict(const QByteArray& bytes, const ImageHeader& header, std::string* reason);

}  // namespace platform::imageio::decoders
