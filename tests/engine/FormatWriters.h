#pragma once
// Image files of every variant the readers meet, written at test time by
// the formats' own libraries (libpng, libtiff, libjpeg, giflib, libwebp,
// OpenJPEG, GraphicsMagick) or, for BMP, byte by byte. Each comes with the
// picture it holds, premultiplied RGBA8888, as a reader must give it back.

#include <QByteArray>
#include <QImage>

#include <string>

namespace format_writers {

struct Written {
    QByteArray bytes;  // empty when the writer failed; `error` says why
    QImage expected;   // Format_RGBA8888_Premultiplied
    std::string error;
};

// PNG: colour type 0, 2, 3, 4 or 6 at a bit depth it allows; `key` adds a
// transparent-colour key (types 0 and 2) or palette alphas (type 3).
struct PngVariant {
    int colorType, depth;
    bool key = false, interlaced = false, gammaAndBackground = false;
};
Written pngFile(const PngVariant& v, int width, int height);

// BMP: the info header's size (12, 40, 108 or 124), bits per pixel,
// compression (0 none, 1 RLE8, 2 RLE4, 3 bit fields), rows from the top,
// and for bit fields whether an alpha mask is given (V4 and V5 only) or
// the 16-bit fields are 5-6-5.
struct BmpVariant {
    int headerSize, bits, compression = 0;
    bool topDown = false, alphaMask = false, fields565 = false;
};
Written bmpFile(const BmpVariant& v, int width, int height);

// TIFF: photometric ("grey", "white" for min-is-white, "palette", "rgb",
// "rgba" unassociated, "rgba-premultiplied", "cmyk"), bits per sample (32:
// floating-point), libtiff's compression number, tiles or strips, separate
// planes, the horizontal predictor.
struct TiffVariant {
    std::string photometric;
    int bits, compression;
    bool tiled = false, planar = false, predictor = false;
};
Written tiffFile(const TiffVariant& v, int width, int height);

// JPEG: 1, 3 or 4 components (4: CMYK, with or without Adobe's segment, or
// YCCK), the luma's sampling factors, progressive or baseline.
struct JpegVariant {
    int components;
    int hSampling = 1, vSampling = 1;
    bool progressive = false, adobe = true, ycck = false;
};
Written jpegFile(const JpegVariant& v, int width, int height);

// GIF: a palette of `colors` (2 to 256), interlaced, one entry transparent.
struct GifVariant {
    int colors;
    bool interlaced = false, transparent = false;
};
Written gifFile(const GifVariant& v, int width, int height);

// WebP: lossy or lossless, with or without alpha.
struct WebpVariant {
    bool lossless, alpha;
};
Written webpFile(const WebpVariant& v, int width, int height);

// JPEG 2000: 1, 3 or 4 (alpha) components of 8 or 16 bits, in a JP2 file
// or a bare codestream, reversible (lossless) or not.
struct Jpeg2000Variant {
    int components, bits;
    bool codestream = false, lossless = true;
};
Written jpeg2000File(const Jpeg2000Variant& v, int width, int height);

// PICT written by GraphicsMagick: "rgb", "rgba" or "palette".
Written pictFile(const std::string& kind, int width, int height);

}  // namespace format_writers
