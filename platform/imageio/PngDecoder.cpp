// PNG through libpng: every colour type and bit depth to 8-bit RGBA, with
// the transparent-colour key and palette alphas as alpha; pictures without
// alpha, and palette ones, come out premultiplied already. Samples keep the
// values the file stores (no gamma is applied, no background is laid
// under them), as with the other formats. Image data whose compression
// fails its own check is refused like a cut one, though libpng would only
// warn.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/imageio/Decoders.h"

namespace platform::imageio::decoders {

namespace {

// Everything that changes while libpng may jump back lives here, in the
// caller's frame (see the JPEG reader).
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uchar* data = nullptr;
    size_t size = 0, at = 0;
    QImage out;
    std::vector<png_bytep> rows;
    std::string failure;
    std::string damage;  // the first warning about the image data itself
};

void pngFailed(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngRead*>(png_get_error_ptr(png));
    if (job->failure.empty()) job->failure = std::string("the PNG data is damaged (") + message + ")";
    png_longjmp(png, 1);
}

// Warnings about other chunks leave the picture whole; one about the image
// data (its chunk's name leads the text) means its pixels cannot be
// trusted, except where only data after the whole picture is extra.
void pngWarned(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngRead*>(png_get_error_ptr(png));
    const std::string text = message;
    if (job->damage.empty() && text.rfind("IDAT", 0) == 0 && text.find("Extra compressed data") == std::string::npos &&
        text.find("Too much image data") == std::string::npos)
        job->damage = text;
}

void pngBytes(png_structp png, png_bytep to, size_t n) {
    auto* job = static_cast<PngRead*>(png_get_io_ptr(png));
    if (n > job->size - job->at) {
        job->failure = "the file is truncated";
        png_error(png, "truncated");
    }
    std::memcpy(to, job->data + job->at, n);
    job->at += n;
}

// The palette's colours, premultiplied, in the byte order of RGBA8888.
// Each row holds one index a byte at its start; it is expanded in place
// from its end, where no index still to be read is overwritten. False
// (with the reason) for an index past the palette.
bool expandPalette(PngRead& job) {
    png_colorp colours = nullptr;
    int count = 0;
    if (!png_get_PLTE(job.png, job.info, &colours, &count) || count <= 0) {
        job.failure = "the PNG data is damaged (there is no palette)";
        return false;
    }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_get_tRNS(job.png, job.info, &alphas, &alphaCount, nullptr);
    uint32_t table[256];
    for (int i = 0; i < count && i < 256; ++i) {
        const uint32_t a = i < alphaCount && alphas ? alphas[i] : 255;
        auto premultiplied = [a](uint32_t c) {  // as Qt rounds it
            const uint32_t t = c * a;
            return (t + (t >> 8) + 128) >> 8;
        };
        const uchar rgba[4] = {uchar(premultiplied(colours[i].red)), uchar(premultiplied(colours[i].green)),
                               uchar(premultiplied(colours[i].blue)), uchar(a)};
        std::memcpy(&table[i], rgba, 4);
    }
    const int width = job.out.width();
    for (int y = 0; y < job.out.height(); ++y) {
        uchar* row = job.out.scanLine(y);
        for (int x = 0; x < width; ++x)
            if (row[x] >= count) {
                job.failure = "the PNG data is damaged (a pixel's palette index " + std::to_string(row[x]) +
                              " lies past the palette's " + std::to_string(count) + " colours)";
                return false;
            }
        for (int x = width - 1; x >= 0; --x) std::memcpy(row + 4 * size_t(x), &table[row[x]], 4);
    }
    return true;
}

bool readPng(PngRead& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job, pngBytes);
    png_set_user_limits(job.png, Image::kMaxSide, Image::kMaxSide);
    png_read_info(job.png, job.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!sizeAllowed(width, height, &job.failure)) return false;
    const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;
    // What has no alpha lands in the final premultiplied format at once:
    // its filler alpha is opaque, the same either way.
    const bool alpha = colorType == PNG_COLOR_TYPE_GRAY_ALPHA || colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
                       png_get_valid(job.png, job.info, PNG_INFO_tRNS);
    if (palette) {
        // Indices one a byte, checked against the palette and then looked up
        // here: libpng would give an index past the palette some colour.
        png_set_packing(job.png);
    } else {
        if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job.png);
        // The key is matched at the file's own depth, before 16-bit samples
        // are scaled down.
        if (png_get_valid(job.png, job.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job.png);
        if (depth == 16) png_set_scale_16(job.png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job.png);
        png_set_add_alpha(job.png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha yet
    }
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    if (png_get_rowbytes(job.png, job.info) != size_t(width) * (palette ? 1 : 4)) {
        job.failure = "a PNG layout this program does not read";
        return false;
    }
    job.out = QImage(int(width), int(height),
                     palette || !alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (job.out.isNull()) {
        job.failure = "not enough memory for the picture";
        return false;
    }
    adviseHugePages(job.out);
    job.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) job.rows[y] = job.out.scanLine(int(y));
    png_read_image(job.png, job.rows.data());
    if (palette && !expandPalette(job)) return false;
    // The rest of the data, with the compressed stream's own check.
    png_read_end(job.png, nullptr);
    if (!job.damage.empty()) {
        job.failure = "the PNG data is damaged (" + job.damage + ")";
        return false;
    }
    return true;
}

}  // namespace

QImage decodePng(const QByteArray& bytes, std::string* reason) {
    PngRead job;
    job.data = reinterpret_cast<const uchar*>(bytes.constData());
    job.size = size_t(bytes.size());
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngFailed, pngWarned);
    if (job.png) job.info = png_create_info_struct(job.png);
    const bool ok = job.info && readPng(job);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (ok) return std::move(job.out);
    if (reason) *reason = job.failure.empty() ? "the PNG data cannot be decoded" : job.failure;
    return {};
}

}  // namespace platform::imageio::decoders
