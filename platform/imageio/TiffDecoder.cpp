// TIFF through libtiff's RGBA reader, which knows every layout the format
// has in common use: strips and tiles, one plane or several, 1 to 16 bits,
// grey either way round, palette, RGB with or without alpha, CMYK, YCbCr,
// and the compressions libtiff was built with. Its messages stay with the
// file they are about.

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/imageio/Decoders.h"

namespace platform::imageio::decoders {

namespace {

struct Memory {
    const char* data;
    toff_t size, at = 0;
    std::string error;
};

tmsize_t readBytes(thandle_t handle, void* to, tmsize_t n) {
    auto* m = static_cast<Memory*>(handle);
    const toff_t count = n <= 0 || m->at >= m->size ? 0 : std::min<toff_t>(toff_t(n), m->size - m->at);
    std::memcpy(to, m->data + m->at, size_t(count));
    m->at += count;
    return tmsize_t(count);
}
tmsize_t writeBytes(thandle_t, void*, tmsize_t) { return 0; }
toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(handle);
    const toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    if (offset > std::numeric_limits<toff_t>::max() - base) return toff_t(-1);
    m->at = base + offset;
    return m->at;
}
int closeNothing(thandle_t) { return 0; }
toff_t sizeOf(thandle_t handle) { return static_cast<Memory*>(handle)->size; }
// The bytes stand in for a mapped file: libtiff reads them in place, and
// never writes to a mapping it reads.
int mapBytes(thandle_t handle, void** base, toff_t* size) {
    auto* m = static_cast<Memory*>(handle);
    *base = const_cast<char*>(m->data);
    *size = m->size;
    return 1;
}
void unmapNothing(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto* m = static_cast<Memory*>(user);
    if (m->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        m->error = text;
    }
    return 1;
}
int dropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Closer {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

std::unique_ptr<TIFF, Closer> open(Memory& m) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &m);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropWarning, nullptr);
    // No single buffer of libtiff's own above a gigabyte, whatever a
    // damaged header claims.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 30);
    TIFF* t = TIFFClientOpenExt("TIFF", "r", &m, readBytes, writeBytes, seekTo, closeNothing, sizeOf, mapBytes,
                                unmapNothing, options);
    TIFFOpenOptionsFree(options);
    return std::unique_ptr<TIFF, Closer>(t);
}

Memory over(const QByteArray& bytes) { return {bytes.constData(), toff_t(bytes.size()), 0, {}}; }

QSize currentSize(TIFF* t) {
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) || w == 0 || h == 0 ||
        w > uint32_t(std::numeric_limits<int>::max()) || h > uint32_t(std::numeric_limits<int>::max()))
        return {};
    return {int(w), int(h)};
}

// libtiff's RGBA reader misplaces the rows of 16-bit grey tiles that the
// picture's right edge clips; such pages are read here, from their decoded
// tiles or strips.
bool isGrey16(TIFF* t) {
    uint16_t bits = 0, samples = 0, photometric = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    return bits == 16 && samples == 1 && TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) &&
           (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
}

bool readGrey16(TIFF* t, QImage& out) {
    uint16_t photometric = 0;
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    const uint32_t w = uint32_t(out.width()), h = uint32_t(out.height());
    const bool tiled = TIFFIsTiled(t);
    uint32_t bw = w, bh = 0;
    if (tiled) {
        TIFFGetField(t, TIFFTAG_TILEWIDTH, &bw);
        TIFFGetField(t, TIFFTAG_TILELENGTH, &bh);
    } else {
        TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &bh);
        bh = std::min(bh, h);
    }
    const tmsize_t blockSize = tiled ? TIFFTileSize(t) : TIFFStripSize(t);
    if (bw == 0 || bh == 0 || blockSize <= 0 || blockSize > (tmsize_t(1) << 30) ||
        uint64_t(blockSize) < uint64_t(bw) * bh * 2)
        return false;
    std::vector<uint16_t> block(size_t(blockSize) / 2);
    for (uint32_t y0 = 0; y0 < h; y0 += bh)
        for (uint32_t x0 = 0; x0 < w; x0 += bw) {
            const tmsize_t got =
                tiled ? TIFFReadEncodedTile(t, TIFFComputeTile(t, x0, y0, 0, 0), block.data(), blockSize)
                      : TIFFReadEncodedStrip(t, TIFFComputeStrip(t, y0, 0), block.data(), blockSize);
            const uint32_t rows = std::min(bh, h - y0), columns = std::min(bw, w - x0);
            if (got < 0 || uint64_t(got) < (uint64_t(rows - 1) * bw + columns) * 2) return false;
            for (uint32_t r = 0; r < rows; ++r) {
                uchar* d = out.scanLine(int(y0 + r)) + 4 * size_t(x0);
                const uint16_t* s = block.data() + size_t(r) * bw;
                for (uint32_t c = 0; c < columns; ++c) {
                    int g = (int(s[c]) * 255 + 32767) / 65535;
                    if (photometric == PHOTOMETRIC_MINISWHITE) g = 255 - g;
                    d[4 * c] = d[4 * c + 1] = d[4 * c + 2] = uchar(g);
                    d[4 * c + 3] = 255;
                }
            }
        }
    return true;
}

}  // namespace

std::vector<QSize> tiffPixelSizes(const QByteArray& bytes) {
    Memory m = over(bytes);
    auto t = open(m);
    std::vector<QSize> sizes;
    if (!t) return sizes;
    // libtiff refuses a chain of directories that loops back.
    do {
        const QSize size = currentSize(t.get());
        if (!size.isValid()) break;
        sizes.push_back(size);
    } while (TIFFReadDirectory(t.get()) == 1);
    return sizes;
}

QSize tiffPixelSize(const QByteArray& bytes, size_t index) {
    Memory m = over(bytes);
    auto t = open(m);
    if (!t || index > 65535 || !TIFFSetDirectory(t.get(), tdir_t(index))) return {};
    return currentSize(t.get());
}

std::optional<TiffLayout> tiffLayout(const QByteArray& bytes) {
    Memory m = over(bytes);
    auto t = open(m);
    if (!t) return std::nullopt;
    TiffLayout layout;
    layout.size = currentSize(t.get());
    if (!layout.size.isValid()) return std::nullopt;
    uint16_t bits = 0, samples = 0, photometric = 0, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(t.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // Grey of 1 bit (either way round), and black-is-zero grey of 8 or 16
    // bits, is grey at its depth; other grey, palette and ink come as 8-bit
    // RGB, 16-bit RGB samples as 16-bit RGB.
    if (samples == 1 && ((photometric == PHOTOMETRIC_MINISWHITE && bits == 1) ||
                         (photometric == PHOTOMETRIC_MINISBLACK && (bits == 1 || bits == 8 || bits == 16)))) {
        layout.colorModel = "Gray";
        layout.depth = bits;
        return layout;
    }
    layout.depth = photometric == PHOTOMETRIC_RGB && bits == 16 ? 16 : 8;
    // Alpha where the one extra sample says so.
    if (samples > 1 && TIFFGetField(t.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount == 1 && extra)
        layout.hasAlpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
    return layout;
}

QImage decodeTiff(const QByteArray& bytes, size_t index, std::string* reason) {
    Memory m = over(bytes);
    auto t = open(m);
    auto failed = [&](const std::string& why) {
        if (reason) *reason = m.error.empty() ? why : why + " (" + m.error + ")";
        return QImage();
    };
    if (!t) return failed("the TIFF data cannot be read");
    if (index > 65535 || !TIFFSetDirectory(t.get(), tdir_t(index)))
        return failed("the file has no image " + std::to_string(index));
    const QSize size = currentSize(t.get());
    if (!sizeAllowed(size.width(), size.height(), reason)) return {};
    char why[1024] = "";
    if (!TIFFRGBAImageOK(t.get(), why)) return failed(std::string("a TIFF layout this program does not read: ") + why);
    // The stored order, as every other format gives it: the orientation
    // tag is the loader's to apply, once.
    TIFFSetField(t.get(), TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    QImage out(size, QImage::Format_RGBA8888_Premultiplied);  // what libtiff's reader gives
    if (out.isNull()) return failed("not enough memory for the picture");
    adviseHugePages(out);
    if (isGrey16(t.get())) return readGrey16(t.get(), out) ? out : failed("the TIFF data cannot be decoded");
    if (!TIFFReadRGBAImageOriented(t.get(), uint32_t(size.width()), uint32_t(size.height()),
                                   reinterpret_cast<uint32_t*>(out.bits()), ORIENTATION_TOPLEFT, 1))
        return failed("the TIFF data cannot be decoded");
    return out;
}

}  // namespace platform::imageio::decoders
