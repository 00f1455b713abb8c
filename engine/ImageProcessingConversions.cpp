#include "engine/ImageProcessing.h"

#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::ImageRef;

cv::Mat ImageProcessing::cvMatFromNSImage(const ImageRef& image) {
    if (!image || !image->isValid()) return {};
    const double w = image->size().width, h = image->size().height;
    const int cols = int(w), rows = int(h);
    if (cols < 1 || rows < 1) return {};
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
    QImage::Format format;
    switch (src.channels()) {
        case 1: format = QImage::Format_Grayscale8; break;
        case 3: format = QImage::Format_RGB888; break;
        case 4: format = QImage::Format_RGBX8888; break;
        default: return nullptr;
    }
    // The wrapper does not own the matrix memory; copy() does.
    QImage pixels = QImage(src.data, src.cols, src.rows, int(src.step), format).copy();
    if (format == QImage::Format_RGBX8888) {
        // The fourth byte is not alpha: the image is opaque.
        for (int y = 0; y < pixels.height(); ++y) {
            uchar* row = pixels.scanLine(y);
            for (int x = 0; x < pixels.width(); ++x) row[4 * x + 3] = 255;
        }
    }
    return platform::Image::fromQImage(pixels, platform::Size(src.cols, src.rows));
}

}  // namespace engine
