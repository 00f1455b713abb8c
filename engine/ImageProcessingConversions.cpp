#include "engine/ImageProcessing.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::ImageRef;

namespace {

// The bitmap's bytes as a matrix when the image has one pixel per point in
// the working format: premultiplied colour is already the colour drawn over
// black. Empty otherwise.
cv::Mat directPixels(const platform::Image& image) {
    const double w = image.size().width, h = image.size().height;
    const int cols = int(w), rows = int(h);
    const QImage& bitmap = image.bitmap();
    if (cols < 1 || rows < 1 || w != cols || h != rows || bitmap.width() != cols || bitmap.height() != rows ||
        bitmap.format() != platform::Image::kFormat)
        return {};
    return cv::Mat(rows, cols, CV_8UC4, const_cast<uchar*>(bitmap.constBits()), size_t(bitmap.bytesPerLine()));
}

}  // namespace

cv::Mat ImageProcessing::cvMatChannelFromNSImage(const ImageRef& image, int channel) {
    if (!image || !image->isValid()) return {};
    cv::Mat src = directPixels(*image);
    if (src.empty()) src = cvMatFromNSImage(image);
    if (src.empty()) return {};
    if (channel < 0 || channel >= src.channels()) return {};
    // Row by row across the cores: a full-size mask is tens of megabytes.
    cv::Mat plane(src.rows, src.cols, CV_8UC1);
    const int step = src.channels();
    platform::dispatch::parallelRows(src.rows, src.cols, [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const uchar* in = src.ptr<uchar>(y) + channel;
            uchar* out = plane.ptr<uchar>(y);
            for (int x = 0; x < src.cols; ++x) out[x] = in[step * x];
        }
    });
    return plane;
}

cv::Mat ImageProcessing::cvMatFromNSImage(const ImageRef& image) {
    if (!image || !image->isValid()) return {};
    const double w = image->size().width, h = image->size().height;
    const int cols = int(w), rows = int(h);
    if (cols < 1 || rows < 1) return {};
    if (const cv::Mat src = directPixels(*image); !src.empty()) {
        // The bytes are copied and the fourth set to 255.
        cv::Mat mat(rows, cols, CV_8UC4, cv::Scalar::all(255));
        const int fromTo[] = {0, 0, 1, 1, 2, 2};
        cv::mixChannels(&src, 1, &mat, 1, fromTo, 3);
        return mat;
    }
    // Zeroed first: the drawing composites over black and leaves the fourth
    // byte at 255, so no byte of the result is uninitialised.
    cv::Mat mat(rows, cols, CV_8UC4, cv::Scalar::all(0));
    {
        platform::GraphicsContext ctx(mat.data, cols, rows, int(mat.step), platform::BitmapFormat::RGBX8888);
        ctx.setInterpolationQuality(platform::InterpolationQuality::High);
        ctx.drawImage(*image, platform::Rect(0, 0, w, h));
    }
    return mat;
}

ImageRef ImageProcessing::NSImageFromCVMat(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U || mat.dims != 2) return nullptr;
    cv::Mat src = mat.isContinuous() ? mat : mat.clone();
    QImage pixels;
    switch (src.channels()) {
        case 1:
            pixels = QImage(src.data, src.cols, src.rows, int(src.step), QImage::Format_Grayscale8).copy();
            break;
        case 3:
            pixels = QImage(src.data, src.cols, src.rows, int(src.step), QImage::Format_RGB888).copy();
            break;
        case 4: {
            // The fourth byte is not alpha: an opaque image, which is already
            // in the premultiplied working format once that byte is 255.
            pixels = QImage(src.cols, src.rows, platform::Image::kFormat);
            if (pixels.isNull()) return nullptr;
            cv::Mat opaque(src.rows, src.cols, CV_8UC4, pixels.bits(), size_t(pixels.bytesPerLine()));
            const int fromTo[] = {0, 0, 1, 1, 2, 2};
            opaque.setTo(cv::Scalar::all(255));
            cv::mixChannels(&src, 1, &opaque, 1, fromTo, 3);
            break;
        }
        default:
            return nullptr;
    }
    return platform::Image::fromQImage(pixels, platform::Size(src.cols, src.rows));
}

}  // namespace engine
