/*
 * Draws the pictures tests feed to the program, encodes them as file bytes, and reads such bytes
 * back for checking. The painters use no random source, so the same arguments give the same
 * pixels. Bytes come by one of two routes: Qt encodes and exiv2 then rewrites the result with
 * metadata, or GraphicsMagick encodes a PICT. Storing the bytes on disk is a separate step. The
 * metadata queries parse the bytes afresh at each call; the only state kept between calls is
 * GraphicsMagick's one-time set-up.
 */
#include "tests/support/ImageFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <exiv2/exiv2.hpp>
#include <magick/api.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/TemporaryDirectory.h"

namespace testing_support {

QImage markedImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(2835);  // 72 dpi
    image.setDotsPerMeterY(2835);
    image.fill(Qt::blue);
    QPainter p(&image);
    // Each block keeps at least one pixel when a side is under 4. At 100 × 60 the red block is 25
    // × 15 from x = 0 and the green one starts at x = 75.
    p.fillRect(0, 0, std::max(1, w / 4), std::max(1, h / 4), Qt::red);
    p.fillRect(w - std::max(1, w / 4), 0, std::max(1, w / 4), std::max(1, h / 4), Qt::green);
    return image;
}

QByteArray pictFileBytes(const QImage& image) {
    static std::once_flag once;
    // GraphicsMagick must be set up before its first use and only once per process; the option
    // keeps it from installing signal handlers over the program's own.
    std::call_once(once, [] {
        ExceptionInfo e;
        GetExceptionInfo(&e);
        InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &e);
        DestroyExceptionInfo(&e);
    });
    // The library's picture has a transparency channel only where the
    // image has one, and a palette where the image has one.
    const bool palette = image.format() == QImage::Format_Indexed8;
    const QImage pixels = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGBA8888)
                                                  : image.convertToFormat(QImage::Format_RGB888);
    const char* map = image.hasAlphaChannel() ? "RGBA" : "RGB";
    const size_t bytesPerPixel = std::strlen(map);
    std::vector<uchar> packed(size_t(pixels.width()) * pixels.height() * bytesPerPixel);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * pixels.width() * bytesPerPixel, pixels.constScanLine(y),
                    size_t(pixels.width()) * bytesPerPixel);
    ExceptionInfo e;
    GetExceptionInfo(&e);
    ::Image* picture = ConstituteImage(pixels.width(), pixels.height(), map, CharPixel, packed.data(), &e);
    QByteArray bytes;
    if (picture) {
        // Reduces the picture to a colour table again, since it was built from full-colour pixels.
        if (palette) SetImageType(picture, PaletteType);
        ImageInfo* info = CloneImageInfo(nullptr);
        // With no file name to take an extension from, the format must be named here for
        // ImageToBlob to write a PICT.
        std::strcpy(info->magick, "PICT");
        std::strcpy(picture->magick, "PICT");
        size_t length = 0;
        if (void* blob = ImageToBlob(info, picture, &length, &e)) {
            // QByteArray copies the data, so the library's block can be freed right after.
            bytes = QByteArray(static_cast<const char*>(blob), qsizetype(length));
            MagickFree(blob);
        }
        DestroyImageInfo(info);
        DestroyImage(picture);
    }
    DestroyExceptionInfo(&e);
    return bytes;
}

QImage discImage(int w, int h, int radius) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = std::hypot(x - w / 2.0, y - h / 2.0) < radius;
            // The remainder is 0 to 8, so the grain runs from -4 to 4 and no channel leaves 0 to
            // 255: the highest is 210 + 4. That is why nothing is clamped here.
            const int grain = ((x * 7 + y * 13) % 9) - 4;
            image.setPixel(x, y, inside ? qRgb(210 + grain, 70 + grain, 40) : qRgb(40, 120 + grain, 200 + grain));
        }
    return image;
}

QImage texturedImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    const double radius = std::min(w, h) / 3.0;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Grain in cells of 2 pixels, from a hash of the cell.
            unsigned v = unsigned(x / 2) * 73856093u ^ unsigned(y / 2) * 19349663u;
            // Unsigned arithmetic wraps on overflow, so the hash is well defined and repeats from
            // run to run.
            v = (v ^ (v >> 13)) * 1274126177u;
            // The top byte modulo 61 is 0 to 60, which gives a grain of -30 to 30.
            const int grain = int((v >> 24) % 61) - 30;
            const int band = int(40 * std::sin(x / 97.0) + 30 * std::cos(y / 61.0));
            const bool inside = std::hypot(x - w / 2.0, y - h / 2.0) < radius;
            // Band and grain together can leave the range of a byte: the blue of the ground
            // reaches 170 + 70 + 30 = 270 at the extreme, and its red can fall to 60 - 70 - 30 =
            // -40.
            auto level = [](int c) { return std::clamp(c, 0, 255); };
            row[x] = inside ? qRgb(level(200 + grain), level(90 + grain / 2 + band / 2), level(50 + grain / 2))
                            : qRgb(level(60 + band + grain), level(120 + grain), level(170 - band + grain));
        }
    }
    return image;
}

QByteArray imageFileBytes(const QImage& image, const char* format, const Tags& tags, bool withThumbnail) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    // Without tags or thumbnail the result is exactly what Qt wrote. This is also what ends the
    // recursive call for the thumbnail after one level.
    if (tags.empty() && !withThumbnail) return bytes;

    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    file->readMetadata();
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    for (const auto& [key, value] : tags) {
        // The key's prefix picks the metadata block. IPTC entries are added, so a repeated key
        // keeps its values, while assignment through the XMP and Exif maps replaces an earlier
        // value of the same key.
        if (key.rfind("Iptc.", 0) == 0) {
            Exiv2::Iptcdatum d{Exiv2::IptcKey(key)};
            d.setValue(value);
            iptc.add(d);
        } else if (key.rfind("Xmp.", 0) == 0) {
            xmp[key] = value;
        } else {
            exif[key] = value;
        }
    }
    if (withThumbnail) {
        // The scaling ignores the aspect ratio, so the thumbnail is 16 × 16 whatever the picture's
        // shape.
        QByteArray thumb = imageFileBytes(image.scaled(16, 16), "jpeg");
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()), long(thumb.size()));
    }
    file->setExifData(exif);
    file->setIptcData(iptc);
    // Exif and IPTC replace whatever was read from the file even when empty; XMP is replaced only
    // when a tag asks for it.
    if (!xmp.empty()) file->setXmpData(xmp);
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    // writeMetadata changed the in-memory file, not the bytes Qt wrote, so the result is read back
    // from its start.
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf out = io.read(io.size());
    return QByteArray(reinterpret_cast<const char*>(out.pData_), out.size_);
}

void writeFile(const std::string& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    // Truncating drops the old content of a longer file. The file is closed when f goes out of
    // scope, so a caller can read the path as soon as this returns.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

std::string writeTempFile(const std::string& name, const QByteArray& bytes) {
    const std::string path = platform::temporaryFilePath(name);
    writeFile(path, bytes);
    return path;
}

QByteArray readFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

namespace {
// Parses the bytes and loads their metadata. The caller keeps the bytes alive while it uses the
// image.
std::unique_ptr<Exiv2::Image> opened(const QByteArray& bytes) {
    std::unique_ptr<Exiv2::Image> file(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size())).release());
    file->readMetadata();
    return file;
}
}  // namespace

// Chooses the block by the same prefixes as imageFileBytes, so a tag set there is found here. For
// a repeated IPTC key the first match is returned.
std::string exivValue(const QByteArray& fileBytes, const std::string& key) {
    auto file = opened(fileBytes);
    if (key.rfind("Iptc.", 0) == 0) {
        auto it = file->iptcData().findKey(Exiv2::IptcKey(key));
        return it == file->iptcData().end() ? "" : it->toString();
    }
    if (key.rfind("Xmp.", 0) == 0) {
        auto it = file->xmpData().findKey(Exiv2::XmpKey(key));
        return it == file->xmpData().end() ? "" : it->toString();
    }
    auto it = file->exifData().findKey(Exiv2::ExifKey(key));
    return it == file->exifData().end() ? "" : it->toString();
}

bool hasExifThumbnail(const QByteArray& fileBytes) {
    auto file = opened(fileBytes);
    return Exiv2::ExifThumbC(file->exifData()).copy().size_ > 0;
}

}  // namespace testing_support
