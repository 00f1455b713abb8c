/*
 * Writes one picture and its properties to a file that appears only once it is complete.
 * createWithFile opens a temporary file, addImage stores the picture and properties, and finalize
 * encodes them in memory, writes the bytes and commits. encode does the work between: it settles
 * orientation, reduces the pixels to what the format needs, calls the matching encoder and then
 * adds metadata to the finished bytes. The helpers read options from the property dictionary and
 * fall back to defaults when a value is missing or out of range.
 */
#include "platform/imageio/ImageDestination.h"

#include <QSaveFile>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <utility>

#include "platform/imageio/Encoders.h"
#include "platform/imageio/Metadata.h"
#include "platform/imageio/Orientation.h"

namespace platform::imageio {
namespace {

enum class Kind { None, JPEG, TIFF, BMP, GIF, PNG, JPEG2000 };

// Matches exact, case-sensitive identifiers; anything else is None, which createWithFile and
// encode refuse.
Kind kindOf(const std::string& type) {
    if (type == "public.jpeg") return Kind::JPEG;
    if (type == "public.tiff") return Kind::TIFF;
    if (type == "com.microsoft.bmp") return Kind::BMP;
    if (type == "com.compuserve.gif") return Kind::GIF;
    if (type == "public.png") return Kind::PNG;
    if (type == "public.jpeg-2000") return Kind::JPEG2000;
    return Kind::None;
}

int orientationOf(const PropertyDictionary* p) {
    if (!p) return 1;
    std::optional<double> o = p->number("Orientation");
    // A top-level value wins, and the TIFF dictionary is consulted only when there is none. A
    // top-level 9 therefore gives 1, whatever the dictionary holds.
    if (const PropertyDictionary* tiff = p->dictionary("{TIFF}"); !o && tiff) o = tiff->number("Orientation");
    const int v = o ? int(*o) : 1;
    return v >= 1 && v <= 8 ? v : 1;
}

// Formats without an alpha channel are answered without a scan. Others are brought to a layout
// with alpha in the fourth byte, and the scan stops at the first pixel below 255.
bool isOpaque(const QImage& image) {
    if (!image.hasAlphaChannel()) return true;
    const QImage rgba = image.format() == QImage::Format_RGBA8888_Premultiplied || image.format() == QImage::Format_RGBA8888
                            ? image
                            : image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (p[4 * x + 3] != 255) return false;
    }
    return true;
}

// The colour bytes without alpha (premultiplied colour is the picture over
// black). OpenCV drops the fourth byte of a large bitmap several times
// faster than a general conversion.
QImage rgbOf(const QImage& image) {
    const QImage::Format f = image.format();
    if (f != QImage::Format_RGBA8888_Premultiplied && f != QImage::Format_RGBA8888 && f != QImage::Format_RGBX8888)
        return image.convertToFormat(QImage::Format_RGB888);
    QImage rgb(image.size(), QImage::Format_RGB888);
    if (rgb.isNull()) return rgb;
    // Both Mats are views over the QImages' own memory. The strides are passed because Qt pads
    // rows to 4 bytes: 5 RGB pixels take 15 bytes in a row of 16.
    const cv::Mat from(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()), size_t(image.bytesPerLine()));
    cv::Mat to(rgb.height(), rgb.width(), CV_8UC3, rgb.bits(), size_t(rgb.bytesPerLine()));
    // The target already has the right size and type, so OpenCV writes into it; otherwise it would
    // allocate a new one and leave rgb unfilled.
    cv::cvtColor(from, to, cv::COLOR_RGBA2RGB);
    // A newly made QImage does not carry the source's resolution, which encode would otherwise
    // lose when the properties ask for none.
    rgb.setDotsPerMeterX(image.dotsPerMeterX());
    rgb.setDotsPerMeterY(image.dotsPerMeterY());
    return rgb;
}

// Opaque pictures are written without an alpha channel; grey ones stay grey.
QImage withoutNeedlessAlpha(const QImage& image) {
    if (image.format() == QImage::Format_Grayscale8 || !isOpaque(image)) return image;
    return rgbOf(image);
}

// The resolution the properties ask for, in dots per inch.
std::optional<std::pair<double, double>> requestedDpi(const PropertyDictionary* p) {
    if (!p) return std::nullopt;
    const std::optional<double> x = p->number("DPIWidth"), y = p->number("DPIHeight");
    // Both values are needed. NaN fails these comparisons, and the upper bound keeps the later
    // dots-per-metre value, at most about 39.4 million, within an int.
    if (x && y && *x > 0 && *y > 0 && *x < 1e6 && *y < 1e6) return std::pair(*x, *y);
    return std::nullopt;
}

void setResolution(QImage& image, const PropertyDictionary* p) {
    if (const auto dpi = requestedDpi(p)) {
        // QImage counts dots per metre: 300 dpi / 0.0254 rounds to 11811.
        image.setDotsPerMeterX(int(std::lround(dpi->first / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi->second / 0.0254)));
    }
}

// Maps 0..1 to 0..100, so 0.85 becomes 85 and 1.7 is clamped to 100. A missing or non-finite value
// gives -1, the encoder's default.
int jpegQuality(const PropertyDictionary* p) {
    const std::optional<double> q = p ? p->number(kLossyCompressionQuality) : std::nullopt;
    return q && std::isfinite(*q) ? int(std::lround(std::clamp(*q, 0.0, 1.0) * 100)) : -1;
}

int tiffCompression(const PropertyDictionary* p) {
    const PropertyDictionary* tiff = p ? p->dictionary("{TIFF}") : nullptr;
    const std::optional<double> c = tiff ? tiff->number("Compression") : std::nullopt;
    // In the TIFF tag 5 stands for LZW; any other value, or none, gives 0, uncompressed.
    return c && *c == 5 ? 1 : 0;  // Qt's TIFF writer: 1 is LZW
}

// Whether the properties hold metadata to write, beyond the options.
bool holdsMetadata(const PropertyDictionary& p) {
    // Presence alone counts here; the values are not examined.
    for (const char* key : {"{Exif}", "{GPS}", "{IPTC}", "ICCProfileData", "XMPPacket"})
        if (p.contains(key)) return true;
    if (const PropertyDictionary* tiff = p.dictionary("{TIFF}"))
        for (const auto& entry : *tiff)
            if (entry.first != "Compression") return true;
    // Orientation 1 is what readers assume anyway, so by itself it does not call for metadata.
    return orientationOf(&p) > 1;
}

}  // namespace

bool ImageDestination::isKnownType(const std::string& type) { return kindOf(type) != Kind::None; }

// Decides in encode whether the orientation is kept as a tag or applied to the pixels; PNG is
// among those turned, although it can hold other metadata.
bool ImageDestination::recordsOrientation(const std::string& type) {
    const Kind k = kindOf(type);
    return k == Kind::JPEG || k == Kind::TIFF;
}

QByteArray ImageDestination::encode(const std::string& type, const BitmapImage& image, const PropertyDictionary* p,
                                    bool* metadataLeftOut) {
    if (metadataLeftOut) *metadataLeftOut = false;
    const Kind kind = kindOf(type);
    if (kind == Kind::None || image.qImage().isNull()) return {};
    int orientation = orientationOf(p);
    QImage pixels = image.qImage();
    if (!recordsOrientation(type)) {
        pixels = applyTurn(pixels, uprightTurn(orientation));
        // The pixels are upright now, so the metadata must say 1, or a reader would turn them
        // again.
        orientation = 1;
    }
    QByteArray bytes;
    switch (kind) {
        case Kind::JPEG: {
            // Given straight to the encoder: setting it on the shared
            // pixels would copy them all.
            const auto dpi = requestedDpi(p).value_or(std::pair(pixels.dotsPerMeterX() * 0.0254, pixels.dotsPerMeterY() * 0.0254));
            // Without a requested resolution the picture's own is converted back: 2835 dots per
            // metre gives about 72 dpi.
            bytes = encoders::encodeJpeg(pixels, jpegQuality(p), dpi.first, dpi.second);
            break;
        }
        case Kind::PNG:
        case Kind::TIFF:
        case Kind::BMP:
            pixels = withoutNeedlessAlpha(pixels);
            // Comes after the alpha step so that a requested resolution replaces the one rgbOf
            // carried over.
            setResolution(pixels, p);
            bytes = encoders::encodeWithQt(pixels, kind == Kind::PNG ? "png" : kind == Kind::TIFF ? "tiff" : "bmp", -1,
                                           kind == Kind::TIFF ? tiffCompression(p) : 0);
            break;
        case Kind::GIF: bytes = encoders::encodeGif(pixels); break;
        case Kind::JPEG2000: bytes = encoders::encodeJpeg2000(pixels); break;
        case Kind::None: break;
    }
    const bool formatHoldsMetadata = kind == Kind::JPEG || kind == Kind::TIFF || kind == Kind::PNG;
    if (!bytes.isEmpty() && p && formatHoldsMetadata && holdsMetadata(*p)) {
        // The metadata goes into a copy, so if writing it fails the plain encoded picture is still
        // returned and only the flag tells of the loss. The size passed is that of the pixels
        // after any turn.
        QByteArray withMetadata = bytes;
        if (metadata::write(withMetadata, *p, pixels.size(), orientation))
            bytes = std::move(withMetadata);
        else if (metadataLeftOut)
            *metadataLeftOut = true;
    }
    return bytes;
}

std::unique_ptr<ImageDestination> ImageDestination::createWithFile(const std::string& path, const std::string& type) {
    if (!isKnownType(type) || path.empty()) return nullptr;
    // QSaveFile writes to a temporary file and puts it in place of the target on commit, so an
    // existing file stays intact until then.
    auto file = std::make_unique<QSaveFile>(QString::fromStdString(path));
    if (!file->open(QIODevice::WriteOnly)) return nullptr;
    return std::unique_ptr<ImageDestination>(new ImageDestination(std::move(file), type));
}

ImageDestination::ImageDestination(std::unique_ptr<QSaveFile> file, std::string type)
    : file_(std::move(file)), type_(std::move(type)) {}

// An unfinished destination discards its temporary file.
ImageDestination::~ImageDestination() = default;

// Holds a single picture: a second call replaces both the picture and its properties. The
// properties are copied, so the caller's dictionary need not outlive the call.
void ImageDestination::addImage(BitmapImageRef image, const PropertyDictionary* properties) {
    image_ = std::move(image);
    properties_ = properties ? std::optional(*properties) : std::nullopt;
}

ImageDestination::Result ImageDestination::finalize() {
    // Without a picture the file stays open, so one can still be added. After a full run file_ is
    // empty, and another call fails here.
    if (!file_ || !image_) return Result::Failed;
    bool metadataLeftOut = false;
    const QByteArray bytes = encode(type_, *image_, properties_ ? &*properties_ : nullptr, &metadataLeftOut);
    // Each step depends on the one before: an empty encoding is not written, and a short write is
    // not committed.
    const bool ok = !bytes.isEmpty() && file_->write(bytes) == bytes.size() && file_->commit();
    if (!ok) file_->cancelWriting();
    file_.reset();
    if (!ok) return Result::Failed;
    return metadataLeftOut ? Result::WrittenWithoutMetadata : Result::Written;
}

}  // namespace platform::imageio
