/*
 * Encodes a QImage into a complete file in memory, through Qt's writers, libjpeg, OpenJPEG or
 * giflib. Each encoder first brings the pixels into a layout its library accepts, then lets the
 * library write into a growing buffer. The libraries report failure differently, by longjmp, null
 * pointers or status codes, but callers see only an empty QByteArray, and partial output is
 * dropped. GIF output depends on quantizeColors for its palette and indices.
 */
#include "platform/imageio/Encoders.h"

#include <QBuffer>
#include <QImageWriter>

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/imageio/ColorQuantizer.h"

namespace platform::imageio::encoders {

QByteArray encodeWithQt(const QImage& image, const char* format, int quality, int compression) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setCompression(compression);
    if (!writer.write(image)) return {};
    return out;
}

namespace {

struct JpegErrors {
    // Must stay first, since jpegFail casts the manager's address back to JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's default, which ends the process. No message is kept, because the
// encoders report failure only as an empty result.
[[noreturn]] void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}

// Everything that changes while libjpeg may jump back lives here, in the
// caller's frame: after a longjmp the locals of the frame that called
// setjmp are not to be trusted.
struct JpegWrite {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    // Null makes jpeg_mem_dest allocate the buffer itself. It comes from malloc, so it is released
    // with std::free.
    unsigned char* memory = nullptr;
    unsigned long size = 0;
};

bool compressJpeg(JpegWrite& job, const QImage& image, J_COLOR_SPACE space, int components, int quality, double dpiX,
                  double dpiY) {
    job.info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = jpegFail;
    job.errors.manager.emit_message = jpegQuiet;
    // Any libjpeg error after this point returns here and gives false; encodeJpeg then destroys
    // the compressor.
    if (setjmp(job.errors.jump)) return false;
    jpeg_create_compress(&job.info);
    jpeg_mem_dest(&job.info, &job.memory, &job.size);
    job.info.image_width = JDIMENSION(image.width());
    job.info.image_height = JDIMENSION(image.height());
    job.info.input_components = components;
    job.info.in_color_space = space;
    // Needs the input colour space set above, and overwrites quality and density, so both are set
    // after it. A quality of -1 leaves the default set here.
    jpeg_set_defaults(&job.info);
    if (quality >= 0) jpeg_set_quality(&job.info, quality, TRUE);
    if (dpiX > 0 && dpiY > 0 && dpiX < 65536 && dpiY < 65536) {
        job.info.density_unit = 1;  // dots per inch
        // The file stores whole dots per inch: 72.009 is written as 72, and 0.3 as 1 rather than
        // 0.
        job.info.X_density = UINT16(std::max(1L, std::lround(dpiX)));
        job.info.Y_density = UINT16(std::max(1L, std::lround(dpiY)));
    }
    jpeg_start_compress(&job.info, TRUE);
    // Handing libjpeg a band of rows at a time saves its per-call work.
    JSAMPROW rows[32];
    while (job.info.next_scanline < job.info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which drives the loop. A picture 70 rows
        // high goes in bands of 32, 32 and 6.
        const JDIMENSION first = job.info.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(32, job.info.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = const_cast<JSAMPROW>(image.constScanLine(int(first + i)));
        jpeg_write_scanlines(&job.info, rows, count);
    }
    jpeg_finish_compress(&job.info);
    return true;
}

}  // namespace

QByteArray encodeJpeg(const QImage& source, int quality, double dpiX, double dpiY) {
    // 65500 is libjpeg's own limit for a side, a little below what the format's 16-bit fields
    // could hold.
    if (source.isNull() || source.width() > 65500 || source.height() > 65500) return {};
    QImage image = source;
    // A libjpeg-turbo colour space: four bytes a pixel, the last one ignored, so RGBA rows can be
    // passed without a copy.
    J_COLOR_SPACE space = JCS_EXT_RGBX;
    int components = 4;
    switch (image.format()) {
        case QImage::Format_Grayscale8: space = JCS_GRAYSCALE, components = 1; break;
        case QImage::Format_RGB888: space = JCS_RGB, components = 3; break;
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBX8888: break;
        default:
            // Pictures with alpha become premultiplied, so that dropping the fourth byte leaves
            // them over black instead of showing colours hidden under transparent pixels.
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied
                                                                  : QImage::Format_RGBX8888);
            if (image.isNull()) return {};
    }
    JpegWrite job;
    const bool ok = compressJpeg(job, image, space, components, quality, dpiX, dpiY);
    jpeg_destroy_compress(&job.info);
    QByteArray out;
    // QByteArray makes its own copy, so libjpeg's buffer can be freed right after.
    if (ok && job.memory && job.size > 0) out = QByteArray(reinterpret_cast<const char*>(job.memory), qsizetype(job.size));
    std::free(job.memory);
    return out;
}

namespace {

// A growing file in memory that OpenJPEG writes, skips and seeks in (the
// JP2 writer goes back to fill in box lengths).
struct MemoryStream {
    std::vector<char> bytes;
    // The write position, separate from the size: after a seek back it lies inside bytes, and
    // writing there replaces data without shortening the file.
    size_t at = 0;

    // Only grows the file; new bytes are zero until written.
    void reach(size_t end) {
        if (end > bytes.size()) bytes.resize(end);
    }
};

// With 100 bytes held and the position at 20, writing 4 bytes replaces 20 to 23 and the size stays
// 100.
OPJ_SIZE_T streamWrite(void* buffer, OPJ_SIZE_T length, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    s->reach(s->at + length);
    std::memcpy(s->bytes.data() + s->at, buffer, length);
    s->at += length;
    return length;
}

OPJ_OFF_T streamSkip(OPJ_OFF_T length, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // A skip may go back to the start but not past it: from position 10, -10 is accepted and -12
    // gives -1, OpenJPEG's sign of failure.
    if (length < 0 && size_t(-length) > s->at) return -1;
    s->at = size_t(OPJ_OFF_T(s->at) + length);
    s->reach(s->at);
    return length;
}

OPJ_BOOL streamSeek(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    if (to < 0) return OPJ_FALSE;
    s->at = size_t(to);
    s->reach(s->at);
    return OPJ_TRUE;
}

void openJpegQuiet(const char*, void*) {}

// Resolution levels: each halves the picture, and the smallest must keep
// a pixel, so a tiny picture gets fewer than the usual six.
OPJ_UINT32 resolutionLevels(int width, int height) {
    // A smaller side of 20 halves to 10, 5, 2 and 1, which gives 5 levels; a side of 1 gives 1,
    // and 32 or more reaches the cap of 6.
    OPJ_UINT32 levels = 1;
    while (levels < 6 && (std::min(width, height) >> levels) > 0) ++levels;
    return levels;
}

}  // namespace

QByteArray encodeJpeg2000(const QImage& source) {
    if (source.isNull()) return {};
    const bool grey = source.format() == QImage::Format_Grayscale8;
    // Converted to straight alpha, since the colour components are stored without
    // premultiplication.
    QImage image = grey ? source : source.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    const int w = image.width(), h = image.height();
    bool opaque = true;
    // Stops at the first pixel that is not opaque; an opaque picture is then stored with three
    // components and no alpha.
    for (int y = 0; !grey && opaque && y < h; ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            if (p[4 * x + 3] != 255) {
                opaque = false;
                break;
            }
    }
    const int count = grey ? 1 : opaque ? 3 : 4;

    opj_image_cmptparm_t layout[4];
    // Clears the fields not set below, among them the sign flag, so samples are unsigned.
    std::memset(layout, 0, sizeof layout);
    for (int c = 0; c < count; ++c) {
        layout[c].dx = layout[c].dy = 1;
        layout[c].w = OPJ_UINT32(w);
        layout[c].h = OPJ_UINT32(h);
        layout[c].prec = 8;
    }
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> picture(
        opj_image_create(OPJ_UINT32(count), layout, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB), opj_image_destroy);
    if (!picture) return {};
    // opj_image_create sizes the components but leaves the picture's own area to the caller, and
    // the encoder works from that area.
    picture->x0 = picture->y0 = 0;
    picture->x1 = OPJ_UINT32(w);
    picture->y1 = OPJ_UINT32(h);
    // Marks the fourth component as opacity, so that readers do not take it for another colour.
    if (count == 4) picture->comps[3].alpha = 1;
    const int step = grey ? 1 : 4;
    for (int y = 0; y < h; ++y) {
        const uchar* p = image.constScanLine(y);
        for (int c = 0; c < count; ++c) {
            // OpenJPEG wants one plane of 32-bit samples for each component, while the QImage
            // interleaves bytes: with a step of 4, green of pixel 2 is byte 9.
            OPJ_INT32* d = picture->comps[c].data + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) d[x] = p[step * x + c];
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.numresolution = int(resolutionLevels(w, h));
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;  // lossless
    parameters.cp_disto_alloc = 1;
    // The colour transform mixes the first three components, so it is off for grey.
    parameters.tcp_mct = count >= 3 ? 1 : 0;

    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(OPJ_CODEC_JP2), opj_destroy_codec);
    if (!codec) return {};
    opj_set_error_handler(codec.get(), openJpegQuiet, nullptr);
    opj_set_warning_handler(codec.get(), openJpegQuiet, nullptr);
    opj_set_info_handler(codec.get(), openJpegQuiet, nullptr);
    if (!opj_setup_encoder(codec.get(), &parameters, picture.get())) return {};

    // Declared before the stream, which holds a pointer to it, so that it is destroyed after it.
    MemoryStream memory;
    std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE),
                                                                  opj_stream_destroy);
    if (!stream) return {};
    opj_stream_set_write_function(stream.get(), streamWrite);
    opj_stream_set_skip_function(stream.get(), streamSkip);
    opj_stream_set_seek_function(stream.get(), streamSeek);
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    // The three steps must run in this order; the first failure skips the rest.
    const bool ok = opj_start_compress(codec.get(), picture.get(), stream.get()) && opj_encode(codec.get(), stream.get()) &&
                    opj_end_compress(codec.get(), stream.get());
    stream.reset();
    if (!ok || memory.bytes.empty()) return {};
    return QByteArray(memory.bytes.data(), qsizetype(memory.bytes.size()));
}

namespace {

// giflib takes any count other than the requested length as a write error. UserData is the pointer
// given to EGifOpen.
int appendToBuffer(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

}  // namespace

QByteArray encodeGif(const QImage& image) {
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) return {};
    const IndexedImage indexed = quantizeColors(image);
    // GIF palettes have a power-of-two size of at least 2, and GifMakeMapObject refuses others: 5
    // colours need 3 bits and 8 entries.
    int bits = 1;
    while ((1 << bits) < int(indexed.palette.size())) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return {};
    for (size_t i = 0; i < indexed.palette.size(); ++i)
        map->Colors[i] = {GifByteType(qRed(indexed.palette[i])), GifByteType(qGreen(indexed.palette[i])),
                          GifByteType(qBlue(indexed.palette[i]))};

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToBuffer, &error);
    // giflib copies the map here, so the one made above still belongs to this function and is
    // freed at the end.
    bool ok = gif && EGifPutScreenDesc(gif, indexed.width, indexed.height, bits, 0, map) == GIF_OK;
    // The graphics control block applies to the image that follows, so it must precede the image
    // descriptor.
    if (ok && indexed.transparentIndex >= 0) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, indexed.transparentIndex};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    // No local palette is given, so the indices refer to the one in the screen descriptor.
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width, indexed.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.indices.data() + size_t(y) * size_t(indexed.width)),
                         indexed.width) == GIF_OK;
    // Closing writes the trailer and frees gif, so it runs even after an earlier failure, and its
    // own failure also voids the output.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

}  // namespace platform::imageio::encoders
