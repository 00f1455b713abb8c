#include "engine/ImageProcessing.h"

#include <opencv2/core.hpp>

#include <cmath>

#include "platform/filters/PixelBuffers.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::ImageRef;

namespace {

ImageRef drawThrough(const ImageRef& image, const platform::AffineTransform& t) {
    if (!image || !image->isValid()) return image;
    ImageRef out = platform::Image::make(image->size());
    if (!out) return image;
    platform::GraphicsContext ctx(*out);
    ctx.concat(t);
    platform::Rect all(platform::PointZero, image->size());
    ctx.drawImage(*image, all, all, platform::CompositeOperation::Copy);
    return out;
}

}  // namespace

// The painter resamples even a mirror image, which moves colours by a level
// and lets neighbours bleed into each other: a picture of whole pixels is
// flipped as it is.
ImageRef ImageProcessing::flipImageVertically(const ImageRef& image) {
    if (!image || !image->isValid()) return image;
    if (ImageRef out = movedPixels(image, image->size(), [](const cv::Mat& from, cv::Mat& to) { cv::flip(from, to, 0); }))
        return out;
    return drawThrough(image, {1, 0, 0, -1, 0, image->size().height});
}

ImageRef ImageProcessing::flipImageHorizontally(const ImageRef& image) {
    if (!image || !image->isValid()) return image;
    if (ImageRef out = movedPixels(image, image->size(), [](const cv::Mat& from, cv::Mat& to) { cv::flip(from, to, 1); }))
        return out;
    return drawThrough(image, {-1, 0, 0, 1, image->size().width, 0});
}

ImageRef ImageProcessing::movedPixels(const ImageRef& image, platform::Size size,
                                      const std::function<void(const cv::Mat& from, cv::Mat& to)>& move) {
    if (!image || !image->isValid()) return nullptr;
    const platform::Size own = image->size();
    const auto whole = [](double v) { return v >= 1 && v == std::floor(v); };
    if (!whole(own.width) || !whole(own.height) || !whole(size.width) || !whole(size.height) ||
        image->pixelsWide() != int(own.width) || image->pixelsHigh() != int(own.height))
        return nullptr;
    // A new bitmap, as the painter's canvas would be, so the picture carries
    // nothing of the source's but its pixels; the move fills all of it.
    const QSize px = platform::pixelSizeForPoints(size);
    if (px != QSize(int(size.width), int(size.height))) return nullptr;
    QImage bits = platform::filters::newBitmap(px.width(), px.height(), platform::Image::kFormat);
    if (bits.isNull()) return nullptr;
    const QImage& in = image->bitmap();
    const cv::Mat from(in.height(), in.width(), CV_8UC4, const_cast<uchar*>(in.constBits()), size_t(in.bytesPerLine()));
    cv::Mat to(bits.height(), bits.width(), CV_8UC4, bits.bits(), size_t(bits.bytesPerLine()));
    const uchar* const data = to.data;
    try {
        move(from, to);
    } catch (const cv::Exception&) {
        return nullptr;
    }
    // A move that did not fill the new bitmap in place left it unset.
    if (to.data != data || to.size() != cv::Size(bits.width(), bits.height())) return nullptr;
    return std::make_shared<platform::Image>(std::move(bits), size);
}

}  // namespace engine
