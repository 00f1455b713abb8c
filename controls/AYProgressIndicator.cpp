/*
 * Paints a two-colour bar over whatever the base class has drawn. The split is worked out afresh
 * from range, value and width on each drawRect, so only the colours are kept here, and changing
 * one asks for a redraw.
 */
#include "controls/AYProgressIndicator.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace controls {

using namespace platform;

AYProgressIndicator::AYProgressIndicator(const Rect& frame) : ProgressIndicator(frame) {}

AYProgressIndicator::AYProgressIndicator(const Rect& frame, const Color& progressColor, const Color& emptyColor,
                                         double minValue, double maxValue, double currentValue)
    : ProgressIndicator(frame), progressColor_(progressColor), emptyColor_(emptyColor) {
    setMinValue(minValue);
    setMaxValue(maxValue);
    setDoubleValue(currentValue);
}

void AYProgressIndicator::setProgressColor(const Color& color) {
    progressColor_ = color;
    setNeedsDisplay();
}

void AYProgressIndicator::setEmptyColor(const Color& color) {
    emptyColor_ = color;
    setNeedsDisplay();
}

void AYProgressIndicator::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    ProgressIndicator::drawRect(context, dirtyRect);
    const Rect bar = bounds();
    // An empty range (or values that are not numbers) shows no progress.
    const double span = maxValue() - minValue();
    // A span that is zero, negative or not a number fails the test, so nothing is divided by it.
    const double fraction = span > 0 ? (doubleValue() - minValue()) / span : 0;
    // Rounded down: range 0 to 100, value 33 and width 250 give 82.5, so 82. An infinite result
    // counts as 0, not as full.
    double filled = std::isfinite(fraction) ? std::floor(fraction * bar.width()) : 0;
    filled = std::clamp(filled, 0.0, bar.width());
    // With ordinary blending a clear emptyColor_ would change nothing and the base class's drawing
    // would stay visible.
    context.setCompositeOperation(CompositeOperation::Copy);
    context.setFillColor(progressColor_);
    context.fillRect(Rect(bar.minX(), bar.minY(), filled, bar.height()));
    context.setFillColor(emptyColor_);
    context.fillRect(Rect(bar.minX() + filled, bar.minY(), bar.width() - filled, bar.height()));
}

}  // namespace controls
