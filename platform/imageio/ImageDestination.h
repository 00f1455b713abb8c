#pragma once
// An image destination: one image written to a file in a format chosen by
// type identifier ("public.jpeg", "public.tiff", "com.microsoft.bmp",
// "com.compuserve.gif", "public.png", "public.jpeg-2000").
//
// The properties given with the image hold both options and metadata:
//   kLossyCompressionQuality  0..1, JPEG quality (Qt's default when absent)
//   "{TIFF}" "Compression"    5 for LZW in a TIFF (uncompressed otherwise)
//   "DPIWidth", "DPIHeight"   the resolution to record
//   "{TIFF}", "{Exif}", "{GPS}", "{IPTC}", "ICCProfileData", "XMPPacket"
//                             written as metadata into JPEG, TIFF and PNG
//   "Orientation" (or "{TIFF}" "Orientation")  how the pixels are to be shown
//
// The file shows the picture as the properties describe it: JPEG and TIFF
// keep the pixels as given with their orientation tag; the other formats
// cannot record one reliably, so their pixels are turned upright and any
// metadata they hold says orientation 1. Written metadata is made true of
// the written pixels (their size, no embedded thumbnail). Metadata the
// format cannot carry (exiv2 refuses it, say an EXIF block beyond a JPEG
// segment's 64 KB) is left out of the file, and finalize() says so.
//
// Nothing reaches the path until finalize() succeeds: the file is written
// to a temporary file in the same folder and renamed over the path, so a
// failed save leaves whatever was there untouched.

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/BitmapImage.h"
#include "platform/imageio/PropertyDictionary.h"

class QSaveFile;

namespace platform::imageio {

inline constexpr const char* kLossyCompressionQuality = "LossyCompressionQuality";

class ImageDestination {
public:
    // None for an unknown type, or when no file can be made beside the path
    // (the folder is missing or not writable, the path is a folder).
    static std::unique_ptr<ImageDestination> createWithFile(const std::string& path, const std::string& typeIdentifier);
    ~ImageDestination();

    // Sets the one image and its properties (copied).
    void addImage(BitmapImageRef image, const PropertyDictionary* properties = nullptr);
    enum class Result {
        Failed,                  // nothing written, the path untouched
        Written,                 // the picture with everything asked for
        WrittenWithoutMetadata,  // the picture, but its metadata could not be written
    };
    // Encodes and writes. Failed when there is no image or encoding or
    // writing fails.
    [[nodiscard]] Result finalize();

    // The file's bytes for an image of the type; empty when it cannot be
    // encoded. Metadata that cannot be written is left out, and
    // metadataLeftOut (when given) is set to whether that happened.
    static QByteArray encode(const std::string& typeIdentifier, const BitmapImage& image,
                             const PropertyDictionary* properties, bool* metadataLeftOut = nullptr);
    static bool isKnownType(const std::string& typeIdentifier);
    // True for the types whose files carry an orientation tag (JPEG, TIFF).
    static bool recordsOrientation(const std::string& typeIdentifier);

private:
    ImageDestination(std::unique_ptr<QSaveFile> file, std::string typeIdentifier);

    std::unique_ptr<QSaveFile> file_;
    std::string type_;
    BitmapImageRef image_;
    std::optional<PropertyDictionary> properties_;
};

}  // namespace platform::imageio
