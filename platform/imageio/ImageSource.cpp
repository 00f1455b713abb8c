/*
 * Turns a file or an in-memory block of bytes into an object that can report image sizes,
 * properties and orientation, and decode one picture. The constructor parses the header once, and
 * the other methods choose their route from that stored result and the retained bytes. Some
 * formats take their size straight from the header, while TIFF and the rest ask their decoders
 * each time. Decoding first turns away what the header already rules out, then converts whatever
 * the chosen decoder returns to one pixel format.
 */
#include "platform/imageio/ImageSource.h"

#include <QColorSpace>
#include <QFile>
#include <QPixelFormat>

#include <sys/stat.h>

#include <climits>
#include <optional>

#include "platform/TextCase.h"
#include "platform/imageio/Decoders.h"
#include "platform/imageio/Metadata.h"

namespace platform::imageio {

std::shared_ptr<ImageSource> ImageSource::createWithFile(const std::string& path) {
    // Only regular files: opening a FIFO or a device could block or never end.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes. An empty file is refused
    // here, before it is opened.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
    auto file = std::make_unique<QFile>(QString::fromStdString(path));
    if (!file->open(QIODevice::ReadOnly)) return nullptr;
    // The size is asked again of the open file, because the path may have changed since stat and
    // the mapping must match what was opened.
    const qint64 size = file->size();
    // Mapped bytes are borrowed, not copied: fromRawData only points at them, so the QFile must
    // live as long as the array. When mapping fails, readAll gives an array that owns its bytes.
    uchar* mapped = size > 0 ? file->map(0, size) : nullptr;
    QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size))
                              : file->readAll();
    if (bytes.isEmpty()) return nullptr;
    // A dot counts only after the last slash: "/pics/scan.eps" gives "eps", while "/a.b/scan" has
    // its dot at 2 and its slash at 4 and gives no extension.
    const size_t dot = path.rfind('.'), slash = path.rfind('/');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
    // Moving the unique_ptr leaves the QFile object where it is, so the mapping stays valid.
    return std::shared_ptr<ImageSource>(new ImageSource(std::move(bytes), std::move(file), extension));
}

std::shared_ptr<ImageSource> ImageSource::createWithData(QByteArray data) {
    if (data.isEmpty()) return nullptr;
    return std::shared_ptr<ImageSource>(new ImageSource(std::move(data), nullptr, ""));
}

// The header is read from the member bytes_, since the parameter of nearly the same name has
// already been moved from.
ImageSource::ImageSource(QByteArray bytes, std::unique_ptr<QFile> file, const std::string& extension)
    : file_(std::move(file)),
      bytes_(std::move(bytes)),
      header_(readImageHeader(reinterpret_cast<const uint8_t*>(bytes_.constData()), size_t(bytes_.size()))) {
    // PostScript and picture files are read only under the names that say
    // what they are, in any letter case.
    const std::string name = lowercase(extension);
    const bool named = header_.type == ImageType::EPS    ? name == "eps"
                       : header_.type == ImageType::PICT ? name == "pict" || name == "pct"
                                                         : true;
    // A fresh header has type Unknown and width -1, so a misnamed file yields no sizes, no
    // properties and no image.
    if (!named) header_ = ImageHeader();
}

// Members go in reverse order: the bytes before the file that maps them.
ImageSource::~ImageSource() = default;

// True for the formats whose size is taken from header_ and which count as holding a single image.
// A JPEG belongs here only with four components; others go through Qt.
bool ImageSource::decodedByHeader() const {
    return header_.type == ImageType::JPEG2000 || header_.type == ImageType::EPS || header_.type == ImageType::PICT ||
           header_.type == ImageType::PNG || header_.type == ImageType::BMP ||
           (header_.type == ImageType::JPEG && header_.components == 4);
}

std::vector<QSize> ImageSource::pixelSizes() const {
    if (header_.type == ImageType::Unknown) return {};
    if (header_.type == ImageType::TIFF) return decoders::tiffPixelSizes(bytes_);
    if (decodedByHeader()) {
        const QSize size = pixelSize(0);
        return size.isValid() ? std::vector<QSize>{size} : std::vector<QSize>{};
    }
    return decoders::qtPixelSizes(bytes_, header_.type);
}

QSize ImageSource::pixelSize(size_t index) const {
    if (header_.type == ImageType::Unknown) return {};
    if (header_.type == ImageType::TIFF) return decoders::tiffPixelSize(bytes_, index);
    if (decodedByHeader()) {
        // QSize holds ints, so a wider header value must be stopped before the cast: 4294967295
        // would otherwise turn into -1.
        if (index > 0 || header_.width <= 0 || header_.height <= 0 || header_.width > INT_MAX || header_.height > INT_MAX)
            return {};
        return {int(header_.width), int(header_.height)};
    }
    return decoders::qtPixelSize(bytes_, header_.type, index);
}

std::shared_ptr<PropertyDictionary> ImageSource::copyProperties() const {
    // A TIFF's size and layout come from one read of its first directory,
    // by the same reader that decodes it.
    const std::optional<decoders::TiffLayout> tiff =
        header_.type == ImageType::TIFF ? decoders::tiffLayout(bytes_) : std::nullopt;
    // A TIFF whose layout cannot be read gets an invalid size here, and so no properties, rather
    // than a second attempt through pixelSize().
    const QSize size = tiff ? tiff->size : header_.type == ImageType::TIFF ? QSize() : pixelSize(0);
    // isValid() accepts a zero width or height; isEmpty() is what rejects it.
    if (!size.isValid() || size.isEmpty()) return nullptr;
    auto p = std::make_shared<PropertyDictionary>();
    p->set("PixelWidth", size.width());
    p->set("PixelHeight", size.height());
    if (tiff) {
        p->set("Depth", tiff->depth);
        p->set("ColorModel", tiff->colorModel);
        p->set("HasAlpha", tiff->hasAlpha ? 1 : 0);
    } else if (!header_.colorModel.empty()) {
        p->set("Depth", header_.depth);
        p->set("ColorModel", header_.colorModel);
        p->set("HasAlpha", header_.hasAlpha ? 1 : 0);
    } else {
        // WebP comes this way, as its header is recognised but not parsed. The layout is then
        // derived from the QImage format Qt reports.
        const QImage::Format f = decoders::qtImageFormat(bytes_, header_.type);
        const QPixelFormat pf = QImage::toPixelFormat(f);
        const bool gray = f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16 ||
                          f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
        // Depth is per channel: a 64-bit pixel is four channels of 16, a 32-bit one gives 8, and
        // the mono formats give 1.
        const int depth = f == QImage::Format_Mono || f == QImage::Format_MonoLSB ? 1
                          : (f == QImage::Format_Grayscale16 || pf.bitsPerPixel() == 64) ? 16 : 8;
        p->set("Depth", depth);
        p->set("ColorModel", gray ? "Gray" : "RGB");
        p->set("HasAlpha", pf.alphaUsage() == QPixelFormat::UsesAlpha ? 1 : 0);
    }
    // Resolution is set only as a pair. A PNG storing 11811 pixels per metre arrives as 11811 ×
    // 0.0254 = 299.9994.
    if (header_.dpiWidth && header_.dpiHeight) {
        p->set("DPIWidth", *header_.dpiWidth);
        p->set("DPIHeight", *header_.dpiHeight);
    }
    metadata::read(reinterpret_cast<const uint8_t*>(bytes_.constData()), size_t(bytes_.size()), *p);
    return p;
}

std::optional<int> ImageSource::orientation() const {
    if (header_.type == ImageType::Unknown) return std::nullopt;
    return metadata::orientation(reinterpret_cast<const uint8_t*>(bytes_.constData()), size_t(bytes_.size()));
}

// Returns null on failure; reason may be null, so each message is guarded. The checks run from
// header facts alone, before any decoder is called.
BitmapImageRef ImageSource::createImage(size_t index, std::string* reason) const {
    if (header_.type == ImageType::Unknown) {
        if (reason) *reason = "the data is not in an image format this program reads";
        return nullptr;
    }
    // The size the file's own header states is checked too, whatever a
    // decoder makes of it.
    if (header_.width >= 0 && !decoders::sizeAllowed(header_.width, header_.height, reason)) return nullptr;
    // For example, a 100 x 100 BMP at 24 bits has 300-byte rows; with 29999 bytes after the pixel
    // offset only 99 whole rows fit, so it is refused.
    if (!header_.complete) {
        if (reason) *reason = "the file is truncated";
        return nullptr;
    }
    // Refused before the picture is allocated: the decoder would fill all
    // of it, from data that holds a small part.
    if (header_.codedDataShort) {
        // A one-component Huffman JPEG of 8000 x 8000 has 1000000 blocks, so fewer than 125000
        // coded bytes bring it here.
        if (reason)
            *reason = "the JPEG data is far too short for its picture (" + std::to_string(header_.width) + " x " +
                      std::to_string(header_.height) + " pixels)";
        return nullptr;
    }
    // Single-image formats are checked here because their decoders are not passed the index; the
    // TIFF and Qt decoders receive it.
    if (decodedByHeader() && index > 0) {
        if (reason) *reason = "the file has no image " + std::to_string(index);
        return nullptr;
    }
    // The order of the tests matters: once the named types are handled, decodedByHeader() can only
    // mean a four-component JPEG.
    QImage image;
    if (header_.type == ImageType::JPEG2000)
        image = decoders::decodeJpeg2000(bytes_, header_, reason);
    else if (header_.type == ImageType::EPS)
        image = decoders::decodeEps(bytes_, header_, reason);
    else if (header_.type == ImageType::PICT)
        image = decoders::decodePict(bytes_, header_, reason);
    else if (header_.type == ImageType::PNG)
        image = decoders::decodePng(bytes_, reason);
    else if (header_.type == ImageType::BMP)
        image = decoders::decodeBmp(bytes_, reason);
    else if (header_.type == ImageType::TIFF)
        image = decoders::decodeTiff(bytes_, index, reason);
    else if (decodedByHeader())
        image = decoders::decodeCmykJpeg(bytes_, header_.adobeMarker, reason);
    else
        image = decoders::decodeWithQt(bytes_, header_.type, index, reason);
    if (image.isNull()) return nullptr;
    // Pixels keep the values the file stores; its profile travels in the
    // properties.
    image.setColorSpace(QColorSpace());
    // A decoder that gives the final format already costs no pass here.
    if (image.format() != QImage::Format_RGBA8888_Premultiplied) image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    return std::make_shared<BitmapImage>(std::move(image));
}

}  // namespace platform::imageio
