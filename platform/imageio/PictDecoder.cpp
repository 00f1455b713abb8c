// PICT files through GraphicsMagick's reader for the format alone: the
// format is named, so the bytes never reach another of its readers (nor the
// programs some of them start), and it may use no disk for its pixels. Its
// reader holds about 30 bytes a pixel while it works, so pictures are read
// up to 32 megapixels, a limit of their own below the other formats'.

#include <magick/api.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/Image.h"
#include "platform/imageio/Decoders.h"

namespace platform::imageio::decoders {

namespace {

constexpr int64_t kMaxPictPixels = 32'000'000;

void startMagick() {
    static std::once_flag once;
    std::call_once(once, [] {
        ExceptionInfo exception;
        GetExceptionInfo(&exception);
        // The program's own signal handling stays as it is.
        InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
        DestroyExceptionInfo(&exception);
        // Pixels in memory only, and at most a gigabyte of them, which a
        // picture of the limit fits: one whose drawing claims more fails at
        // once instead of filling the machine.
        SetMagickResourceLimit(DiskResource, 0);
        SetMagickResourceLimit(MapResource, 0);
        SetMagickResourceLimit(MemoryResource, magick_int64_t(1) << 30);
        SetMagickResourceLimit(WidthResource, Image::kMaxSide);
        SetMagickResourceLimit(HeightResource, Image::kMaxSide);
        SetMagickResourceLimit(PixelsResource, kMaxPictPixels);
    });
}

}  // namespace

QImage decodePict(const QByteArray& bytes, const ImageHeader& header, std::string* reason) {
    if (header.width <= 0 || header.height <= 0) return refused(reason, "the picture states no frame");
    if (!sizeAllowed(header.width, header.height, reason)) return {};
    if (header.width * header.height > kMaxPictPixels) {
        if (reason)
            *reason = "the picture is too large (" + std::to_string(header.width) + " x " + std::to_string(header.height) +
                      " pixels; PICT pictures are read up to 32 megapixels)";
        return {};
    }
    startMagick();
    ImageInfo* info = CloneImageInfo(nullptr);
    std::strncpy(info->magick, "PICT", sizeof info->magick - 1);
    std::strncpy(info->filename, "PICT:", sizeof info->filename - 1);
    info->affirm = MagickTrue;
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    ::Image* picture = BlobToImage(info, bytes.constData(), size_t(bytes.size()), &exception);
    QImage out;
    if (picture && picture->columns > 0 && picture->rows > 0 &&
        sizeAllowed(int64_t(picture->columns), int64_t(picture->rows), reason) &&
        int64_t(picture->columns) * int64_t(picture->rows) <= kMaxPictPixels) {
        // Opaque, as the picture is drawn: where the file has no fourth
        // channel the library leaves its opacity as its memory happened to
        // be, and a 32-bit pixmap's fourth byte was padding to the programs
        // that drew it.
        QImage pixels(int(picture->columns), int(picture->rows), QImage::Format_RGB888);
        bool read = !pixels.isNull();
        for (int y = 0; read && y < pixels.height(); ++y)
            read = DispatchImage(picture, 0, y, picture->columns, 1, "RGB", CharPixel, pixels.scanLine(y), &exception) ==
                   MagickPass;
        if (read) out = std::move(pixels);
    }
    if (out.isNull() && reason && reason->empty()) {
        *reason = "the picture could not be read";
        if (exception.severity != UndefinedException && exception.reason)
            *reason += std::string(" (") + exception.reason + (exception.description ? std::string(": ") + exception.description : "") + ")";
    }
    if (picture) DestroyImage(picture);
    DestroyExceptionInfo(&exception);
    DestroyImageInfo(info);
    return out;
}

}  // namespace platform::imageio::decoders
