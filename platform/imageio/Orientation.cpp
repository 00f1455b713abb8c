/*
 * Turns and mirrors images by working out, for each output pixel, which source pixel to copy. The
 * mapping is built by turnAndMirror(), chosen per EXIF orientation by storedTurn() and inverted by
 * uprightTurn(). applyTurn() settles the pixel format, allocates the output and passes both images
 * to moveAll(), which splits the output into bands of rows for moveBand(). Bands write separate
 * rows and only read the source, so their order does not matter.
 */
#include "platform/imageio/Orientation.h"

#include <QColorSpace>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dispatch/Dispatch.h"

namespace platform::imageio {

PixelTurn turnAndMirror(bool quarterTurn, bool mirrorLeftRight, bool mirrorTopBottom) {
    // Counter-clockwise: output (x, y) reads source (W-1-y, x).
    PixelTurn t{quarterTurn, quarterTurn, false};
    // A mirror of the output's columns falls on whichever source axis they
    // come from.
    if (mirrorLeftRight) (t.transpose ? t.flipY : t.flipX) ^= true;
    // Toggled rather than set, because a quarter turn already has flipX on: adding a top-bottom
    // mirror clears it and leaves a plain transpose, as orientation 5 needs.
    if (mirrorTopBottom) (t.transpose ? t.flipX : t.flipY) ^= true;
    return t;
}

PixelTurn storedTurn(int orientation) {
    switch (orientation) {
        case 2: return turnAndMirror(false, true, false);
        case 3: return turnAndMirror(false, true, true);
        case 4: return turnAndMirror(false, false, true);
        case 5: return turnAndMirror(true, false, true);
        case 6: return turnAndMirror(true, false, false);
        case 7: return turnAndMirror(true, true, false);
        case 8: return turnAndMirror(true, true, true);
        default: return {};
    }
}

// For orientation 6 the stored move is transpose with flipX; its inverse is transpose with flipY,
// so output (x, y) reads source (y, H-1-x), a clockwise turn.
PixelTurn uprightTurn(int orientation) { return storedTurn(orientation).inverse(); }

namespace {

constexpr int kTile = 64;

template <typename Pixel>
void moveBand(const QImage& src, QImage& dst, PixelTurn t, int y0, int y1) {
    const int sw = src.width(), sh = src.height(), dw = dst.width();
    const qsizetype sbpl = src.bytesPerLine();
    const uchar* base = src.constBits();
    // Runs stop at 64 pixels because a transposed one moves a whole source row per pixel; the next
    // output row then reads near the same places while they are likely still cached.
    for (int tx = 0; tx < dw; tx += kTile) {
        const int x1 = std::min(dw, tx + kTile);
        for (int y = y0; y < y1; ++y) {
            // Source of the first output pixel of this run, and the step
            // from one output pixel to the next.
            int u = t.transpose ? y : tx, v = t.transpose ? tx : y;
            int sx = t.flipX ? sw - 1 - u : u, sy = t.flipY ? sh - 1 - v : v;
            qsizetype step = t.transpose ? (t.flipY ? -sbpl : sbpl) : (t.flipX ? -qsizetype(sizeof(Pixel)) : qsizetype(sizeof(Pixel)));
            const uchar* p = base + sy * sbpl + qsizetype(sx) * qsizetype(sizeof(Pixel));
            Pixel* d = reinterpret_cast<Pixel*>(dst.scanLine(y)) + tx;
            for (int x = tx; x < x1; ++x, p += step) std::memcpy(d++, p, sizeof(Pixel));
        }
    }
}

template <typename Pixel>
void moveAll(const QImage& src, QImage& dst, PixelTurn t) {
    const int h = dst.height();
    // Rounded up to keep a short last band: height 130 gives 3 bands, ending before rows 64, 128
    // and 130.
    const size_t bands = size_t((h + kTile - 1) / kTile);
    const auto band = [&](size_t i) {
        const int y0 = int(i) * kTile;
        moveBand<Pixel>(src, dst, t, y0, std::min(h, y0 + kTile));
    };
    if (qsizetype(dst.width()) * h < 256 * 256) {
        for (size_t i = 0; i < bands; ++i) band(i);
    } else {
        dispatch::apply(bands, band);
    }
}

}  // namespace

QImage applyTurn(const QImage& image, PixelTurn turn) {
    if (image.isNull() || turn.isIdentity()) return image;
    QImage src = image;
    // Pixels are moved whole as one or four bytes, so other depths, such as 24-bit RGB, are
    // converted first.
    if (src.depth() != 8 && src.depth() != 32) src = src.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const bool swap = turn.transpose;
    QImage dst(swap ? src.height() : src.width(), swap ? src.width() : src.height(), src.format());
    if (dst.isNull()) return {};
    if (src.format() == QImage::Format_Indexed8) dst.setColorTable(src.colorTable());
    dst.setColorSpace(src.colorSpace());
    dst.setDotsPerMeterX(swap ? src.dotsPerMeterY() : src.dotsPerMeterX());
    dst.setDotsPerMeterY(swap ? src.dotsPerMeterX() : src.dotsPerMeterY());
    if (src.depth() == 8)
        moveAll<uint8_t>(src, dst, turn);
    else
        moveAll<uint32_t>(src, dst, turn);
    return dst;
}

}  // namespace platform::imageio
