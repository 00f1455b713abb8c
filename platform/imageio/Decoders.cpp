/*
 * Decodes JPEG, GIF, WebP and similar bytes through Qt, and four-component JPEG and JPEG 2000
 * through libjpeg and OpenCV. The Qt functions each build a short-lived Reader over the bytes,
 * step to the wanted image and ask for its size, format or pixels. Before any pixels are decoded,
 * the stated size goes through sizeAllowed, which also words the refusal. The two other decoders
 * fill a premultiplied RGBA picture themselves and turn their library's errors, a longjmp or an
 * exception, into a null picture and a reason.
 */
#include "platform/imageio/Decoders.h"

#include <QBuffer>
#include <QImageReader>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <jpeglib.h>
#include <sys/mman.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Image.h"
#include "platform/filters/PixelBuffers.h"

namespace platform::imageio::decoders {

QImage refused(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return {};
}

// Only whole 2 MiB pages inside the buffer are advised, so the start is rounded up and the end
// down. A 10 MiB buffer starting at 5 MiB gives the range 6 to 14 MiB. Pictures under 8 MiB are
// left alone, and the result of madvise is ignored because a refusal changes nothing in the
// pixels.
void adviseHugePages(QImage& image) {
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (image.isNull() || size_t(image.sizeInBytes()) < 4 * kHuge) return;
    const auto begin = reinterpret_cast<uintptr_t>(image.bits());
    const uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (begin + size_t(image.sizeInBytes())) & ~(kHuge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

bool sizeAllowed(int64_t width, int64_t height, std::string* reason) {
    auto refuse = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (width <= 0 || height <= 0) return refuse("the picture's size cannot be read");
    // The sides are tested first, so the product is formed only from bounded values and cannot
    // overflow 64 bits. The message spells the limits out as text and must follow any change to
    // the constants.
    if (width > Image::kMaxSide || height > Image::kMaxSide || width * height > Image::kMaxPixels)
        return refuse("the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; the limit is 65535 a side and one gigapixel)");
    return true;
}

namespace {

const char* qtFormat(ImageType type) {
    switch (type) {
        case ImageType::JPEG: return "jpeg";
        case ImageType::PNG: return "png";
        case ImageType::TIFF: return "tiff";
        case ImageType::BMP: return "bmp";
        case ImageType::GIF: return "gif";
        case ImageType::WebP: return "webp";
        default: return "";
    }
}

// A reader over the bytes (shared, not copied). Qt's own allocation limit
// is raised once to what our size limit allows (a gigapixel of 16-bit
// RGBA), since sizes are checked before any read.
struct Reader {
    // The order of these members matters: the buffer points at data and the reader at the buffer,
    // so they are built in this order and destroyed in reverse.
    QByteArray data;
    QBuffer buffer;
    QImageReader reader;

    Reader(const QByteArray& bytes, ImageType type) : data(bytes), buffer(&data) {
        static std::once_flag once;
        // The limit is process-wide and counted in megabytes: a gigapixel at 8 bytes each needs
        // 8192.
        std::call_once(once, [] { QImageReader::setAllocationLimit(8192); });
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(qtFormat(type));
        // With detection off, only the handler for the given type sees the bytes. With the
        // automatic transform off, sizes and pixels stay as stored, and orientation is left to the
        // caller.
        reader.setDecideFormatFromContent(false);
        reader.setAutoTransform(false);
    }
};

}  // namespace

QSize qtPixelSize(const QByteArray& bytes, ImageType type, size_t index) {
    Reader r(bytes, type);
    // Image 0 is read without a jump, because a handler without random access refuses every jump,
    // even to the first image.
    if (index > 0 && !r.reader.jumpToImage(int(index))) return {};
    return r.reader.size();
}

// The walk ends at the first size that cannot be read or when there is no next image, so an
// unreadable first image gives an empty list.
std::vector<QSize> qtPixelSizes(const QByteArray& bytes, ImageType type) {
    Reader r(bytes, type);
    std::vector<QSize> sizes;
    // Moving on page by page keeps a long TIFF linear; frames of a GIF are
    // not separate pictures.
    for (QSize size = r.reader.size(); size.isValid(); size = r.reader.size()) {
        sizes.push_back(size);
        if (type == ImageType::GIF) break;
        r.buffer.seek(0);  // Qt's TIFF reader reopens from where reading the size left the device
        if (!r.reader.jumpToNextImage()) break;
    }
    return sizes;
}

QImage::Format qtImageFormat(const QByteArray& bytes, ImageType type) {
    Reader r(bytes, type);
    return r.reader.imageFormat();
}

QImage decodeWithQt(const QByteArray& bytes, ImageType type, size_t index, std::string* reason) {
    Reader r(bytes, type);
    if (index > 0 && !r.reader.jumpToImage(int(index))) {
        if (reason) *reason = "the file has no image " + std::to_string(index);
        return {};
    }
    const QSize size = r.reader.size();
    // An unreadable size comes back as -1 x -1 and is refused here too, before newBitmap or the
    // reader allocates anything.
    if (!sizeAllowed(size.width(), size.height(), reason)) return {};
    // The JPEG reader fills a picture of the size and format it decodes to
    // when given one, every pixel of it: a large one then lies in huge pages.
    QImage image = type == ImageType::JPEG ? filters::newBitmap(size.width(), size.height(), r.reader.imageFormat()) : QImage();
    if (!r.reader.read(&image) && reason) *reason = r.reader.errorString().toStdString();
    return image;
}

namespace {

struct JpegErrors {
    // Must stay the first member: jpegFail gets a pointer to the manager and casts it back to the
    // whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would end the process. The message is formatted before
// the jump, while the state it describes is still at hand.
[[noreturn]] void jpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are dropped, and decoding goes on after them.
void jpegQuiet(j_common_ptr, int) {}

// Everything that changes while libjpeg may jump back lives here, in the
// caller's frame: after a longjmp the locals of the frame that called
// setjmp are not to be trusted.
struct CmykRead {
    // Zeroed so that jpeg_destroy_decompress finds nothing to free if creating the decompressor
    // itself fails.
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    QImage out;
    std::vector<JSAMPLE> row;
    std::string failure;
};

bool readCmyk(CmykRead& job, const QByteArray& bytes, bool adobeInverted) {
    job.info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = jpegFail;
    job.errors.manager.emit_message = jpegQuiet;
    // Set before the first libjpeg call that can fail. A later error lands here a second time with
    // a nonzero value, and the caller then frees the decompressor.
    if (setjmp(job.errors.jump)) {
        job.failure = job.errors.message;
        return false;
    }
    jpeg_create_decompress(&job.info);
    jpeg_mem_src(&job.info, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&job.info, TRUE);
    if (job.info.num_components != 4) {
        job.failure = "not a four-component JPEG";
        return false;
    }
    if (!sizeAllowed(job.info.image_width, job.info.image_height, &job.failure)) return false;
    // Reading the header sets a default output space, so this comes after it and before the start.
    // libjpeg then converts YCCK files to CMYK and passes CMYK ones through.
    job.info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&job.info);
    const int w = int(job.info.output_width), h = int(job.info.output_height);
    job.out = QImage(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (job.out.isNull()) {
        job.failure = "not enough memory for the picture";
        return false;
    }
    job.row.resize(size_t(w) * 4);
    while (job.info.output_scanline < job.info.output_height) {
        JSAMPROW rows[1] = {job.row.data()};
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = int(job.info.output_scanline);
        jpeg_read_scanlines(&job.info, rows, 1);
        const JSAMPLE* s = job.row.data();
        uchar* d = job.out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // What is left of the white paper under the ink, per channel.
            int c = s[4 * x], m = s[4 * x + 1], ye = s[4 * x + 2], k = s[4 * x + 3];
            // From here on 255 means no ink, so plain ink values are flipped and inverted ones are
            // used as they are.
            if (!adobeInverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
            // The light left by the colour ink is scaled by that left by black, rounded to
            // nearest: c = 200 and k = 128 give (25600 + 127) / 255 = 100. Alpha is 255, so the
            // result already counts as premultiplied.
            d[4 * x] = uchar((c * k + 127) / 255);
            d[4 * x + 1] = uchar((m * k + 127) / 255);
            d[4 * x + 2] = uchar((ye * k + 127) / 255);
            d[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&job.info);
    return true;
}

}  // namespace

QImage decodeCmykJpeg(const QByteArray& bytes, bool adobeInverted, std::string* reason) {
    CmykRead job;
    const bool ok = readCmyk(job, bytes, adobeInverted);
    // Runs on every outcome, since readCmyk returns early without cleaning up. A half-filled
    // picture stays in job and is not handed out.
    jpeg_destroy_decompress(&job.info);
    if (ok) return std::move(job.out);
    if (reason) *reason = job.failure;
    return {};
}

QImage decodeJpeg2000(const QByteArray& bytes, const ImageHeader& header, std::string* reason) {
    if (!sizeAllowed(header.width, header.height, reason)) return {};
    if (header.components < 1 || header.components > 4) {
        if (reason) *reason = "a JPEG 2000 layout this program does not read";
        return {};
    }
    cv::Mat decoded;
    try {
        // The Mat only borrows the bytes, and the const_cast serves its constructor, as imdecode
        // just reads them.
        const cv::Mat raw(1, int(bytes.size()), CV_8U, const_cast<char*>(bytes.constData()));
        decoded = cv::imdecode(raw, cv::IMREAD_UNCHANGED);
        // 65535 / 257 is exactly 255, so full scale stays full scale, and 32896 becomes 128.
        if (decoded.depth() == CV_16U) decoded.convertTo(decoded, CV_8U, 1.0 / 257.0);
        if (!decoded.empty() && decoded.depth() == CV_8U) {
            // Indexed by channel count; the zeros at 0 and 2 are placeholders that the test below
            // keeps from being used.
            static const int toRgba[] = {0, cv::COLOR_GRAY2RGBA, 0, cv::COLOR_BGR2RGBA, cv::COLOR_BGRA2RGBA};
            if (decoded.channels() == 1 || decoded.channels() == 3 || decoded.channels() == 4)
                cv::cvtColor(decoded, decoded, toRgba[decoded.channels()]);
            if (decoded.channels() == 4) cv::cvtColor(decoded, decoded, cv::COLOR_RGBA2mRGBA);
        }
    } catch (const cv::Exception&) {
        decoded.release();
    }
    // Whatever did not become four 8-bit channels ends here: failed decodes, caught exceptions,
    // other depths and two-channel pictures.
    if (decoded.empty() || decoded.type() != CV_8UC4) {
        if (reason) *reason = "the JPEG 2000 data cannot be decoded";
        return {};
    }
    QImage out(decoded.cols, decoded.rows, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) return {};
    for (int y = 0; y < decoded.rows; ++y) std::memcpy(out.scanLine(y), decoded.ptr(y), size_t(decoded.cols) * 4);
    return out;
}

}  // namespace platform::imageio::decoders
