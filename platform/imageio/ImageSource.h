#pragma once
// An image source: the images and properties of one image file or of bytes
// in memory. The format comes from the bytes themselves, never from a file
// name, so a file with the wrong extension still reads. Encapsulated
// PostScript and picture (PICT) files are the exception: they are read only
// from files named with their own extensions ("eps"; "pict", "pct"; in any
// letter case), never from bytes alone.
//
// Decoding gives 8-bit RGBA (premultiplied) bitmaps as the pixels are
// stored; the orientation tag is not applied here (see Thumbnail.h for
// upright pictures). Pictures above 65,535 pixels a side or one gigapixel
// are refused before anything is allocated, and so are visibly truncated
// files.
//
// Properties of image 0 (PropertyDictionary):
//   "PixelWidth", "PixelHeight"  stored pixel size
//   "Depth"                      bits per component
//   "ColorModel"                 "RGB", "Gray" or "CMYK"
//   "HasAlpha"                   1 or 0
//   "DPIWidth", "DPIHeight"      when the file states a resolution
//   "Orientation"                the EXIF orientation, when present
//   "ProfileName"                the ICC profile's description
//   "ICCProfileData", "XMPPacket"  the profile's bytes, the XMP text
//   "{TIFF}", "{Exif}", "{GPS}", "{IPTC}", "{ExifAux}"  as exiv2 reads them

#include <QByteArray>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/BitmapImage.h"
#include "platform/imageio/ImageHeader.h"
#include "platform/imageio/PropertyDictionary.h"

class QFile;

namespace platform::imageio {

class ImageSource {
public:
    // None when the path is not a readable regular file (missing, a folder,
    // a device, no permission) or the file is empty.
    static std::shared_ptr<ImageSource> createWithFile(const std::string& path);
    // None for empty data.
    static std::shared_ptr<ImageSource> createWithData(QByteArray data);
    ~ImageSource();

    ImageType type() const { return header_.type; }
    // "public.jpeg", ...; empty when the bytes are no format read here.
    std::string typeIdentifier() const { return imageio::typeIdentifier(header_.type); }
    // The stored pixel size of an image; invalid when it cannot be read.
    QSize pixelSize(size_t index) const;
    // The sizes of every image in the file, read in one pass (TIFF pages; a
    // GIF counts as its one composed picture); empty when none can be read.
    std::vector<QSize> pixelSizes() const;
    // The properties of image 0; none when its header cannot be read.
    std::shared_ptr<PropertyDictionary> copyProperties() const;
    // The "Orientation" property alone, read without the rest; none when
    // the file has none.
    std::optional<int> orientation() const;
    // The decoded image; none when it cannot be made, with the reason.
    BitmapImageRef createImage(size_t index, std::string* reason = nullptr) const;

private:
    ImageSource(QByteArray bytes, std::unique_ptr<QFile> file, const std::string& extension);
    // Formats decoded outside Qt whose one picture's size the header states:
    // PNG, BMP, JPEG 2000, four-component JPEG, EPS, PICT.
    bool decodedByHeader() const;

    std::unique_ptr<QFile> file_;  // keeps a mapped file's bytes alive
    QByteArray bytes_;
    ImageHeader header_;
};

}  // namespace platform::imageio
