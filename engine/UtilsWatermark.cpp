/*
 * Burns a text watermark into a copy of an image and picks font sizes that fit text to an area.
 * Placement is worked out first, as plain numbers from the record's fractions and the image size,
 * and the drawing then uses those numbers without further layout. The source image is not drawn
 * on.
 */
#include "engine/Utils.h"
#include "engine/WatermarkPlacement.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextDrawing.h"

namespace engine {

using platform::Rect;
using platform::Size;

WatermarkPlacement placeWatermark(const AddWatermarkObject& w, Size image) {
    const double W = image.width, H = image.height;
    const Rect& b = w.boundedRect;
    WatermarkPlacement p;
    p.textBox = Rect(b.x() * W + 11, b.y() * H, std::max(0.0, b.width() * W - 8), b.height() * H);
    p.radians = platform::degreesToRadians(w.angle);
    const double tw = p.textBox.width(), th = p.textBox.height();
    // Centred on zero because the drawing moves the origin to the middle of textBox before it
    // turns; a 200 by 40 box becomes (-100, -20, 200, 40).
    p.textRect = Rect(-tw / 2, -th / 2, tw, th);
    const float dx = float(W) * 8 / 1000, dy = float(H) * 2 / 1000;
    p.backgroundRect = Rect(-tw / 2 - dx, -th / 2 - dy, tw + 2 * dx, th + 2 * dy);
    // A size that truncates to 0 (or is no number) draws at one point.
    const double size = std::trunc(double(w.fontSize) * H);
    // With an image height of 1000, a fraction of 0.05 gives 50 points; 0.0005 gives 0.5,
    // truncates to 0 and becomes 1.
    p.fontSize = size >= 1 ? size : 1;
    return p;
}

platform::ImageRef Utils::addWaterMarkToImage(const platform::ImageRef& image, const std::string& /*imageURL*/,
                                              const AddWatermarkObject& w) {
    if (!image || !(image->size().width > 0 && image->size().height > 0)) return image;
    const Size size = image->size();
    platform::ImageRef out = platform::Image::make(size);
    if (!out) return image;
    const WatermarkPlacement p = placeWatermark(w, size);

    platform::TextAttributes text;
    text.font = platform::Font::named(w.fontName, p.fontSize);
    text.foregroundColor = w.color.withAlpha(w.alpha);
    // Filled and outlined; without a stroke colour, filled only.
    text.strokeColor = w.strokeColor;
    text.strokeWidth = w.strokeColor ? -2 : 0;
    text.alignment = platform::textAlignmentFromCode(w.alignment);

    platform::GraphicsContext ctx(*out);
    // The picture goes down before the origin moves and turns, so only the background and text are
    // rotated.
    ctx.drawImage(*image, Rect(platform::PointZero, size));
    ctx.translate(p.textBox.midX(), p.textBox.midY());
    ctx.rotate(p.radians);
    ctx.setFillColor(w.bgColor);
    ctx.fillRect(p.backgroundRect);
    platform::drawText(ctx, w.txtStr, p.textRect, text);
    return out;
}

platform::Font Utils::fontSizedForAreaSize(Size area, const std::string& text, const platform::Font& font) {
    const double reference = 12;
    const Size measured = platform::sizeOfText(text, font.withSize(reference));
    if (measured.isEmpty()) return font;
    // Measured at 12 points and scaled in proportion: a fit scale of 2 gives 24 points.
    return font.withSize(double(scaleToAspectFit(measured, area, 0)) * reference);
}

}  // namespace engine
