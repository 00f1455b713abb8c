/*
 * Draws the turned shape onto a picture and derives the mask and the overlay from it.
 * renderPictures starts from white, has drawShape scale, turn and lay the shape there, then blends
 * the tint with a clear picture through that mask. drawShape takes the grown box from
 * getRotatedRectForImageByDegrees and passes its size to rotateImageWithangle, so the turned
 * corners have room. Its angle comes in as an argument, so a queued render need not read the view;
 * the two member forms pass the view's own.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/NSImageFilters.h"
#include "engine/Utils.h"
#include "platform/filters/Filter.h"
#include "platform/graphics/GraphicsContext.h"
#include "tools/ImageWatermarkView.h"
#include "tools/ToolLook.h"

namespace tools {

using namespace platform;

float RadiansToDegrees(float radians) { return radians * 180.0f / std::numbers::pi_v<float>; }

Rect ImageWatermarkView::getRotatedRectForImageByDegrees(double degrees, Size boundSize) {
    // Absolute values let one formula serve every quadrant: 100 by 50 turned 90 degrees gives 50
    // by 100 at (25, -25).
    const double t = degrees * std::numbers::pi / 180, c = std::abs(std::cos(t)), s = std::abs(std::sin(t));
    const double w = boundSize.width * c + boundSize.height * s, h = boundSize.width * s + boundSize.height * c;
    return Rect((boundSize.width - w) / 2, (boundSize.height - h) / 2, w, h);
}

ImageRef ImageWatermarkView::rotateImageWithangle(double angle, const ImageRef& image, Size boundSize) {
    ImageRef out = Image::make(boundSize);
    if (!out || !image || !image->isValid()) return out;
    GraphicsContext c(*out);
    c.setInterpolationQuality(InterpolationQuality::High);
    // The origin moves to the centre for the turn and back again; without this pair the image
    // would swing about the corner.
    c.translate(boundSize.width / 2, boundSize.height / 2);
    c.rotate(angle * std::numbers::pi / 180);
    c.translate(-boundSize.width / 2, -boundSize.height / 2);
    const Size own = image->size();
    // Drawn at its own size and centred, not stretched to boundSize, which may be larger to hold
    // the turned corners.
    c.drawImage(*image, Rect((boundSize.width - own.width) / 2, (boundSize.height - own.height) / 2, own.width,
                             own.height));
    return out;
}

ImageRef ImageWatermarkView::drawShape(const ImageRef& background, const ImageRef& upimage, const Rect& rect,
                                       float rotateAngle) {
    if (!background || !background->isValid()) return background;
    ImageRef out = Image::make(background->size());
    if (!out) return nullptr;
    GraphicsContext c(*out);
    c.drawImage(*background, Rect(PointZero, background->size()));
    const double s = std::min(rect.width(), rect.height());
    // Without a usable shape or a square of at least one point, the result is the background
    // alone; written as a negation, the test also catches NaN.
    if (!upimage || !upimage->isValid() || !isUsableRect(rect) || !(s >= 1)) return out;
    // Turning by -a is the same turn as rotateAngle: 45 gives a = 315, and -315 lands at 45. Only
    // an angle of exactly 360 skips the turn; 0 makes a full one.
    const double a = 360.0 - double(rotateAngle);
    // Scaling resizes the image it is given; this one is ours alone.
    auto own = std::make_shared<Image>(upimage->bitmap(), upimage->size());
    ImageRef shape = engine::Utils::sharedUtils().scaleImage(own, Size(s, s));
    if (!shape) return out;
    const Rect box = getRotatedRectForImageByDegrees(-a, Size(s, s));
    if (a != 0) shape = rotateImageWithangle(-a, shape, box.size);
    if (!shape) return out;
    // The offset is cut toward zero to whole points and the side follows from it, keeping the
    // centre: s = 100 at 45 degrees has a box of 141.42, so ox is -20 and the side 140.
    const double ox = std::trunc((s - box.width()) / 2), oy = std::trunc((s - box.height()) / 2);
    const double side = s - 2 * ox;
    c.setInterpolationQuality(InterpolationQuality::High);
    c.drawImage(*shape, Rect(rect.x() + ox, rect.y() + oy, side, side));
    return out;
}

ImageRef ImageWatermarkView::addImageToBackgroundImage(const ImageRef& background, const ImageRef& upimage,
                                                       const Rect& rect) {
    return drawShape(background, upimage, rect, rotateAngle_);
}

ImageWatermarkView::Pictures ImageWatermarkView::renderPictures(const RenderInput& input) {
    engine::Utils& utils = engine::Utils::sharedUtils();
    ImageRef white = Image::make(input.size, Color::white());
    if (!white) return {};
    Pictures out;
    out.mask = drawShape(white, input.shape, input.rect, input.rotateAngle);
    ImageRef tint = utils.getTansparentImageWithSize(input.size, input.tint);
    ImageRef clear = utils.getTansparentImageWithSize(input.size, Color::white(0));
    if (out.mask && tint && clear) out.overlay = engine::NSImageFilters::blendWithAlphaMask(tint, 20.0f, clear, out.mask);
    // Both pictures or neither: a mask without its overlay is not handed back.
    if (!out.overlay) return {};
    return out;
}

ImageRef ImageWatermarkView::getRotatedImage(const ImageRef& image, const Rect& rect) {
    return drawShape(Image::make(bounds().size), image, rect, rotateAngle_);
}

ImageRef ImageWatermarkView::changeNonWhiteColorToBlack(const ImageRef& image) {
    if (!image || !image->isValid()) return nullptr;
    ImageRef out = image->copy();
    QImage& bits = out->bitmap();
    for (int y = 0; y < bits.height(); ++y) {
        auto* row = reinterpret_cast<uchar*>(bits.scanLine(y));
        for (int x = 0; x < bits.width(); ++x) {
            uchar* px = row + 4 * x;
            // Only alpha decides, so an opaque white pixel turns black too, and an alpha of 1
            // counts as much as 255.
            const uchar v = px[3] != 0 ? 0 : 255;
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    }
    return out;
}

ImageRef ImageWatermarkView::inverseColoredImage(const ImageRef& image) {
    if (!image || !image->isValid()) return nullptr;
    filters::FilterImageRef input = engine::Utils::getCIImageFromNSImage(image);
    if (!input) return nullptr;
    filters::FilterRef filter = filters::Filter::filterWithName("CIColorInvert");
    filter->setValue(input, filters::kCIInputImageKey);
    return engine::NSImageFilters::imageFromContext(image, filters::FilterContext(), filter);
}

}  // namespace tools
