#include "platform/imageio/Encoders.h"

#include <QBuffer>
#include <QImageWriter>

#include <gif_lib.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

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

QByteArray encodeJpeg2000(const QImage& image) {
    // OpenCV's encoder uses six resolution levels, which need 32 pixels a
    // side; it refuses anything smaller.
    if (image.width() < 32 || image.height() < 32) return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage rgba = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const cv::Mat view(rgba.height(), rgba.width(), alpha ? CV_8UC4 : CV_8UC3, const_cast<uchar*>(rgba.constBits()),
                       size_t(rgba.bytesPerLine()));
    std::vector<uchar> bytes;
    try {
        cv::Mat bgr;
        cv::cvtColor(view, bgr, alpha ? cv::COLOR_RGBA2BGRA : cv::COLOR_RGB2BGR);
        if (!cv::imencode(".jp2", bgr, bytes)) return {};
    } catch (const cv::Exception&) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

namespace {

int appendToBuffer(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

}  // namespace

QByteArray encodeGif(const QImage& image) {
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) return {};
    const IndexedImage indexed = quantizeColors(image);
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
    bool ok = gif && EGifPutScreenDesc(gif, indexed.width, indexed.height, bits, 0, map) == GIF_OK;
    if (ok && indexed.transparentIndex >= 0) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, indexed.transparentIndex};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width, indexed.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.indices.data() + size_t(y) * size_t(indexed.width)),
                         indexed.width) == GIF_OK;
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

}  // namespace platform::imageio::encoders
