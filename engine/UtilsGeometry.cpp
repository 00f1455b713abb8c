#include <opencv2/core.hpp>

#include <cmath>

#include "engine/ImageProcessing.h"
#include "engine/Utils.h"
#include "platform/graphics/GraphicsContext.h"

namespace engine {

using platform::CompositeOperation;
using platform::GraphicsContext;
using platform::Image;
using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::Size;

ImageRef Utils::scaleImage(const ImageRef& image, Size newSize) {
    if (!image || !image->isValid()) return nullptr;
    ImageRef out = Image::make(newSize);
    image->setSize(newSize);  // documented side effect
    if (!out) return nullptr;
    GraphicsContext ctx(*out);
    ctx.setInterpolationQuality(platform::InterpolationQuality::High);
    ctx.drawImage(*image, Rect(platform::PointZero, newSize), {}, CompositeOperation::Copy);
    return out;
}

ImageRef Utils::cropImage_toRect(const ImageRef& image, const Rect& rect) {
    if (!image || !image->isValid()) return image;
    const Size size = rect.size;
    // An empty rectangle crops to an image of its size with nothing in it.
    if (!(size.width > 0 && size.height > 0)) return std::make_shared<Image>(QImage(), size);
    // Whole pixels inside the picture are copied as they are (y up: the
    // rectangle's top is the bitmap's row H − maxY).
    const Size own = image->size();
    const auto whole = [](double v) { return v == std::floor(v); };
    if (whole(rect.x()) && whole(rect.y()) && whole(size.width) && whole(size.height) && rect.x() >= 0 &&
        rect.y() >= 0 && rect.maxX() <= own.width && rect.maxY() <= own.height) {
        const cv::Rect part(int(rect.x()), int(own.height - rect.maxY()), int(size.width), int(size.height));
        if (ImageRef out = ImageProcessing::movedPixels(image, size, [&](const cv::Mat& from, cv::Mat& to) {
                from(part).copyTo(to);
            }))
            return out;
    }
    // A rectangle whose picture cannot be made gives none: the uncropped
    // picture would pass for the crop.
    ImageRef out = Image::make(size);
    if (!out) return nullptr;
    GraphicsContext(*out).drawImage(*image, Rect(0, 0, rect.width(), rect.height()), rect, CompositeOperation::Copy);
    return out;
}

// Every step narrows to 32-bit floats, as the callers' figures expect
// (1000×200 into 300×50 gives 249.99997×50, not 250×50).
Size Utils::getAspectFitModeSizeWithsize(Size size, Size box) {
    const float w = float(size.width), h = float(size.height);
    const float bw = float(box.width), bh = float(box.height);
    const float f = w > h ? bw / w : bh / h;
    Size result{float(w * f), float(h * f)};
    if (result.width > bw) result = aspectFitSizeWithMaxSize(result, bw);
    if (result.height > bh) result = aspectFitSizeWithMaxHeight(result, bh);
    return result;
}

Size Utils::aspectFitSizeWithMaxSize(Size size, double scaledWidth) {
    const float f = float(scaledWidth) / float(size.width);
    return {float(float(size.width) * f), float(float(size.height) * f)};
}

Size Utils::aspectFitSizeWithMaxHeight(Size size, double scaledHeight) {
    const float f = float(scaledHeight) / float(size.height);
    return {float(float(size.width) * f), float(float(size.height) * f)};
}

float Utils::scaleToAspectFit(Size size, Size into, float padding) {
    const double p = padding;
    return float(std::min((into.width - p) / size.width, (into.height - p) / size.height));
}

Rect Utils::convertedRectToFrameBase(const Rect& r, Size c) {
    return {r.x() * c.width, r.y() * c.height, r.width() * c.width, r.height() * c.height};
}

Rect Utils::convertedRectToPercentBase(const Rect& r, Size c) {
    return {r.x() / c.width, r.y() / c.height, r.width() / c.width, r.height() / c.height};
}

Point Utils::convertedPointToFrameBase(Point p, Size c) { return {p.x * c.width, p.y * c.height}; }

Point Utils::convertedPointToPercentBase(Point p, Size c) { return {p.x / c.width, p.y / c.height}; }

ImageRef Utils::applyRotateAndFlipFilterOnimage(const ImageRef& image, const RotateObject& t) {
    ImageRef out = image;
    if (t.isFlipH) out = ImageProcessing::flipImageHorizontally(out);
    if (t.isFlipV) out = ImageProcessing::flipImageVertically(out);
    if (t.angle <= 0 && t.variationAngle == 0) return out;
    float a = (360.0f - t.angle) + t.variationAngle;
    if (a < 0) a += 360.0f;
    return rotateImagedByDegreesWithoutChangingSize(a, out);
}

ImageRef Utils::applyRotateAndFlipFilterOnimageWithoutChangingSize(const ImageRef& image, const RotateObject& t) {
    return applyRotateAndFlipFilterOnimage(image, t);
}

namespace {

// Turned bounds carry rounding noise (cos 90° is not 0 in doubles); a side
// within a hair of a whole number is that number.
double snap(double v) {
    double r = std::round(v);
    return std::abs(v - r) < 1e-9 ? r : v;
}

}  // namespace

ImageRef Utils::rotateImagedByDegreesWithoutChangingSize(double degrees, const ImageRef& image) {
    if (!image) return image;
    const double w = image->size().width, h = image->size().height;
    if (w <= 0 || h <= 0 || degrees == 0) return image;
    // A quarter turn of whole pixels moves them as they are; the painter
    // would resample them (a level off, neighbours bleeding in).
    const double turn = std::fmod(std::fmod(degrees, 360) + 360, 360);
    if (turn == 90 || turn == 180 || turn == 270) {
        const int code = turn == 90 ? cv::ROTATE_90_CLOCKWISE : turn == 180 ? cv::ROTATE_180 : cv::ROTATE_90_COUNTERCLOCKWISE;
        const Size turned = turn == 180 ? Size(w, h) : Size(h, w);
        if (ImageRef out = ImageProcessing::movedPixels(image, turned, [&](const cv::Mat& from, cv::Mat& to) {
                cv::rotate(from, to, code);
            }))
            return out;
    }
    const double radians = platform::degreesToRadians(-degrees);
    Rect bounds = platform::AffineTransform::makeRotation(radians).apply(Rect(0, 0, w, h));
    const double bw = snap(bounds.width()), bh = snap(bounds.height());
    ImageRef out = Image::make(Size(bw, bh));
    if (!out) return image;
    GraphicsContext ctx(*out);
    ctx.translate(bw / 2, bh / 2);
    ctx.rotate(radians);
    ctx.translate(-bw / 2, -bh / 2);
    ctx.drawImage(*image, Rect((bw - w) / 2, (bh - h) / 2, w, h), Rect(0, 0, w, h), CompositeOperation::SourceOver);
    return out;
}

// The path fill and the rectangle fill of the same colour on a clear canvas
// give the same pixels: one routine serves both.
ImageRef Utils::getTansparentImageWithSize(Size size, const platform::Color& color) {
    return getTransparentImageWithSize(size, color);
}

ImageRef Utils::getTransparentImageWithSize(Size size, const platform::Color& color) {
    ImageRef out = Image::make(size);
    if (!out) return nullptr;
    GraphicsContext ctx(*out);
    ctx.setFillColor(color);
    ctx.fillRect(Rect(platform::PointZero, size));
    return out;
}

ImageRef Utils::getTransparentImageFromImage(const ImageRef& image, float factor) {
    if (!image || !(image->size().width > 0 && image->size().height > 0)) return image;
    ImageRef out = Image::make(image->size());
    if (!out) return image;
    Rect all(platform::PointZero, image->size());
    GraphicsContext(*out).drawImage(*image, all, all, CompositeOperation::SourceOver, factor);
    return out;
}

}  // namespace engine
