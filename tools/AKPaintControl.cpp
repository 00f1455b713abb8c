/*
 * Keeps the brush settings and forwards them to a canvas when one is connected; without one the
 * values are just stored. Alpha, hardness and width changes also hand over a newly looked-up brush
 * image, which depends on the hardness alone.
 */
#include "tools/AKPaintControl.h"

#include <cmath>
#include <string>

#include "resources/BrushImages.h"
#include "tools/AKPaintView.h"

namespace tools {

using platform::Color;
using platform::ImageRef;

AKPaintControl::AKPaintControl(AKPaintView* paintView) : paintView_(paintView) { loadDefaults(); }

// The width goes last because its point size is computed from the stored hardness; set earlier, it
// would use the previous one.
void AKPaintControl::loadDefaults() {
    setEraser(false);
    setColor(Color::clear());
    setAlpha(0.5f);
    setHardness(0.5f);
    setLineWidth(50);
}

void AKPaintControl::setEraser(bool eraser) {
    eraser_ = eraser;
    if (paintView_) paintView_->setEraser(eraser);
}

void AKPaintControl::setColor(const Color& color) {
    color_ = color;
    if (paintView_) paintView_->setBrushColor(color);
}

void AKPaintControl::setAlpha(float alpha) {
    alpha_ = alpha;
    if (!paintView_) return;
    paintView_->setPointAlpha(alpha);
    paintView_->setBrush(brushImage());
}

void AKPaintControl::setHardness(float hardness) {
    hardness_ = hardness;
    if (!paintView_) return;
    paintView_->setHardness(hardness);
    paintView_->setBrush(brushImage());
}

void AKPaintControl::setLineWidth(float width) {
    lineWidth_ = width;
    if (!paintView_) return;
    // With the defaults, (0.5 × 0.6 + 1.02) × 50 = 66, and the dab spacing is 6.6.
    const double pointSize = ((1 - double(hardness_)) * 0.6 + 1.02) * double(width);
    paintView_->setPointSize(float(pointSize));
    paintView_->setBrushPixelStep(float(pointSize * 0.1));
    paintView_->setBrush(brushImage());
}

ImageRef AKPaintControl::brushImage() const { return brushImageWithHardness(hardness_, eraser_, alpha_); }

ImageRef AKPaintControl::brushImageWithHardness(float hardness, bool, float) {
    const float percent = hardness * 100.0f;
    // Outside int's range (or not a number) there is no such image anyway.
    if (std::isfinite(percent) && std::abs(percent) < 1e6f) {
        // Hardness 0.5 gives 50 and so "Brush_hardness_50".
        const long n = std::lroundf(percent);
        if (ImageRef image = resources::brushImage("Brush_hardness_" + std::to_string(n), "png")) return image;
    }
    return resources::brushImage("Brush_hardness_100", "png");
}

void AKPaintControl::setOutlet(std::string_view name, platform::ui::Object* value) {
    if (name != "paintView") return;
    // An object of another type casts to null, which disconnects the canvas; the defaults are then
    // only stored.
    paintView_ = dynamic_cast<AKPaintView*>(value);
    awakeFromNib();
}

}  // namespace tools
