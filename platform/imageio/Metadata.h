#pragma once
// EXIF, IPTC, XMP and ICC metadata between image files and property
// dictionaries, through exiv2. Internal to the image I/O module.

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/imageio/PropertyDictionary.h"

namespace platform::imageio::metadata {

// The camera's maker note (as exiv2 decodes it) and the interoperability
// directory, as the data of a small EXIF block.
inline constexpr const char* kMakerNoteAndInteropData = "MakerNoteAndInteropData";

// Adds what the file's metadata holds: "{TIFF}" (the first image's tags),
// "{Exif}", "{GPS}", "{IPTC}", "{ExifAux}" (lens and body details), top-level
// "Orientation", "ProfileName", "ICCProfileData" (the profile's bytes),
// "XMPPacket" (the packet's text), kMakerNoteAndInteropData, and DPI from the EXIF resolution when
// the dictionary has none. Damaged metadata adds nothing; embedded
// thumbnails are left out.
void read(const uint8_t* data, size_t size, PropertyDictionary& into);
// The EXIF orientation alone, as read() gives it; none when there is none.
std::optional<int> orientation(const uint8_t* data, size_t size);

// Rewrites encoded JPEG, PNG or TIFF bytes with the dictionary's metadata,
// made true of the written pixels: their size, the given orientation, no
// thumbnail. An ICC profile goes only where it describes RGB data. False
// (the bytes untouched) when exiv2 cannot write the file.
bool write(QByteArray& encoded, const PropertyDictionary& properties, QSize pixels, int orientation);

}  // namespace platform::imageio::metadata
