// PICT files through GraphicsMagick's reader for the format alone: the
// format is named, so the bytes never reach another of its readers (nor the
// programs some of them start), and it may use no disk for its pixels.

#include <magick/api.h>

#include <cstring>
#include <mutex>

#include "platform/Image.h"
#include "platform/imageio/Decoders.h"

namespace platform::imageio::decoders {

namespace {

void startMagick() {
    static std::once_flag once;
    std::call_once(once, [] {
        ExceptionInfo exception;
        GetExceptionInfo(&exception);
        // The program's own signal handling stays as it is.
        InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
        DestroyExceptionInfo(&exception);
        // Pixels in memory only, and at most a gigabyte of them: a frame
        // that claims more fails at once instead of filling the machine.
        SetMagickResourceLimit(DiskResource, 0);
        SetMagickResourceLimit(MapResource, 0);
        SetMagickResourceLimit(MemoryResource, magick_int64_t(1) << 30);
        SetMagickResourceLimit(WidthResource, 65535);
        SetMagickResourceLimit(HeightResource, 65535);
        SetMagickResourceLimit(PixelsResource, magick_int64_t(Image::kMaxPixels));
    });
}

}  // namespace

QImage decodePict(const QByteArray& bytes, const ImageHeader& header, std::string* reason) {
    if (header.width <= 0 || header.height <= 0) return refused(reason, "the picture states no frame");
    if (!sizeAllowed(header.width, header.height, reason)) return {};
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
        sizeAllowed(int64_t(picture->columns), int64_t(picture->rows), reason)) {
        QImage pixels(int(picture->columns), int(picture->rows), QImage::Format_RGBA8888);
        if (!pixels.isNull() &&
            DispatchImage(picture, 0, 0, picture->columns, picture->rows, "RGBA", CharPixel, pixels.bits(),
                          &exception) == MagickPass)
            out = std::move(pixels);
    }
    if (picture) DestroyImage(picture);
    DestroyExceptionInfo(&exception);
    DestroyImageInfo(info);
    if (out.isNull() && reason && reason->empty()) *reason = "the picture could not be read";
    return out;
}

}  // namespace platform::imageio::decoders
