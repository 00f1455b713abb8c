#pragma once
// What the first bytes of an image file tell before any decoder runs: the
// format from its signature, and for the formats whose decoders hide it the
// colour layout, resolution and whether the data is all there. Every read
// is bounds-checked; a damaged header just tells less.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::imageio {

enum class ImageType { Unknown, JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG2000, EPS, PICT };

// The type identifier of a format ("public.jpeg", ...); empty for Unknown.
std::string typeIdentifier(ImageType type);

struct ImageHeader {
    ImageType type = ImageType::Unknown;
    // Pixel size where this header states it (JPEG, PNG, BMP, GIF, JPEG 2000
    // codestream); -1 elsewhere.
    int64_t width = -1;
    int64_t height = -1;
    int components = 0;        // JPEG colour components; JPEG 2000 too
    std::string colorModel;    // "Gray", "RGB", "CMYK" where the header says
    int depth = 0;             // bits per component, where the header says
    bool hasAlpha = false;     // PNG colour type or transparency chunk
    bool adobeMarker = false;  // JPEG: an Adobe segment (inverted CMYK)
    // False when the data visibly stops early: a JPEG without an end marker
    // after its first scan, a PNG without its end chunk, a GIF cut inside its
    // first image, an uncompressed BMP shorter than its pixels.
    bool complete = true;
    // JPEG: fewer bits of coded data than any coding of its frame takes,
    // as where a damaged header claims a far larger picture than the data
    // holds (see readJpeg).
    bool codedDataShort = false;
    std::optional<double> dpiWidth, dpiHeight;  // JFIF, PNG pHYs, BMP
    // EPS: where the PostScript lies in the data (all of it, or the section a
    // binary header names) and its bounding box's lower-left corner, in
    // points. Its size in points (one pixel a point) is width × height.
    size_t postScriptOffset = 0, postScriptLength = 0;
    double boundingX = 0, boundingY = 0;
};

ImageHeader readImageHeader(const uint8_t* data, size_t size);

}  // namespace platform::imageio
