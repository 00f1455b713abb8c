/*
 * Paints a slider, a scroller, a dimming view, a header strip and split view dividers, and places
 * text fields and clip views. The drawing methods work from the current bounds, value or given
 * rect and keep nothing between redraws. The centring clip view does keep state:
 * constrainScrollPoint records which fraction of the document lies at the view's centre, and
 * centerDocument turns that fraction back into a scroll origin after a resize or document change.
 */
#include "controls/StyledViews.h"

#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextDrawing.h"
#include "resources/ImageResources.h"

namespace controls {

using namespace platform;
using namespace platform::ui;

namespace {

const Color kStone(167 / 255.0, 166 / 255.0, 165 / 255.0);

}  // namespace

double GradientSliderCell::filledWidth() const {
    const double span = maxValue() - minValue();
    const double fraction = span > 0 ? (doubleValue() - minValue()) / span : 0;
    // The bar is taken as 8 points narrower than the control: halfway through the range at width
    // 108 gives 0.5 * 100 = 50. Values below the minimum, and results that are not finite, fill
    // nothing.
    return std::isfinite(fraction) ? std::max(0.0, fraction * (bounds().width() - 8)) : 0;
}

void GradientSliderCell::drawRect(GraphicsContext& context, const Rect&) {
    // Radii below zero round nothing: the bars keep square corners.
    const Rect bar = barRect();
    context.setFillColor(Color::black(0.5));
    context.fillPath(BezierPath::roundedRect(bar, -2, -2));
    context.setFillColor(kStone.withAlpha(0.5));
    context.fillPath(BezierPath::roundedRect(Rect(bar.minX(), bar.minY(), filledWidth(), 5), -2, -2));
    // 4.5 in from the knob box's left and 5.5 down from its top.
    const Rect box = knobRect();
    // The y axis points up here, so the circle's own height is subtracted as well to get from its
    // top edge to its origin.
    const Rect circle(box.minX() + 4.5, box.maxY() - 5.5 - 11, 11, 11);
    context.setFillColor(kStone);
    context.fillEllipse(circle);
    context.setStrokeColor(kStone.withAlpha(0.5));
    context.setLineWidth(2);
    context.strokeEllipse(circle);
}

void CustomScroll::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    // Copy replaces the pixels already there; with blending, the clear colour of tag 101 would
    // leave them unchanged. SourceOver is restored so that the faint knob mixes with the strip.
    context.setCompositeOperation(CompositeOperation::Copy);
    context.setFillColor(tag() == 101 ? Color::clear() : Color::gray(9 / 255.0, 0.7));
    context.fillRect(dirtyRect);
    context.setCompositeOperation(CompositeOperation::SourceOver);
    const Rect knob = knobRect().insetBy(3, 3);
    // The inset takes 6 points off each dimension, so a knob that small or smaller is not drawn.
    if (knob.width() <= 0 || knob.height() <= 0) return;
    context.setFillColor(Color::gray(133 / 255.0, 0.3));
    context.fillPath(BezierPath::roundedRect(knob, 3, 3));
}

void BlackView::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    context.setFillColor(Color::black(0.8));
    context.fillRect(dirtyRect);
}

void CustomHeaderView::drawRect(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    ImageRef left = resources::imageNamed("header_bg_left"), middle = resources::imageNamed("header_bg_mid"),
             right = resources::imageNamed("header_bg_right");
    // A missing cap counts as zero wide, so the middle reaches that edge. With caps of 10 and 12
    // in a width of 100, the middle gets 78.
    const double l = left ? left->size().width : 0, r = right ? right->size().width : 0;
    if (left) context.drawImage(*left, Rect(b.minX(), b.minY(), l, b.height()));
    if (middle && b.width() > l + r) context.drawImage(*middle, Rect(b.minX() + l, b.minY(), b.width() - l - r, b.height()));
    if (right) context.drawImage(*right, Rect(b.maxX() - r, b.minY(), r, b.height()));
}

void CustomClipView::resizeWithOldSuperviewSize(Size) {
    const View* s = superview();
    if (!s || !(s->frame().height() > frame().height())) return;
    // With the superview 300 high and this view 200, the origin goes to y = 100, which puts the
    // top edges together.
    setFrameOrigin(Point(frame().x(), s->frame().height() - frame().height()));
}

void CustomizedSplitView::drawDividerInRect(GraphicsContext& context, const Rect& rect) {
    const double x = rect.x(), h = rect.height();
    context.setFillColor(Color::black());
    // From x, the lines cover 1 to 2 in black, 2 to 4 in grey and 4 to 5 in black; only the short
    // bar uses the full 6 points. At height 100 the grip spans 40 to 60 and the bar 49 to 51.
    context.fillRect(Rect(x + 1, 0, 1, h));
    context.setFillColor(Color::gray(2.0 / 3));  // light grey
    context.fillRect(Rect(x + 2, 0, 2, h));
    context.setFillColor(Color::black());
    context.fillRect(Rect(x + 4, 0, 1, h));
    context.fillRect(Rect(x + 1, h / 2 - 10, 4, 20));
    context.fillRect(Rect(x, h / 2 - 1, 6, 2));
}

Rect CustomTextFieldCell::titleRectForBounds(const Rect& b) const {
    const Rect base = TextField::titleRectForBounds(b);
    const double textHeight = sizeOfText(stringValue(), font()).height;
    // Text taller than the bounds gets a negative offset and so overflows equally above and below.
    return Rect(base.x(), b.y() + (b.height() - textHeight) / 2, base.width(), textHeight);
}

Point VMCenteringClipView::constrainScrollPoint(Point proposed) {
    View* document = documentView();
    if (!document) return proposed;
    const Size D = document->frame().size, C = frame().size;
    auto axis = [](double point, double d, double c) {
        const double limit = float(d - c);
        // A view larger than the document gets a negative origin: 100 in 300 gives -200 / 2 =
        // -100. Testing this first also keeps std::clamp from receiving an upper limit below its
        // lower one.
        const double v = c > d ? limit / 2 : std::clamp(point, 0.0, limit);
        return std::isfinite(v) ? std::round(v) : 0.0;
    };
    Point p(axis(proposed.x, D.width, C.width), axis(proposed.y, D.height, C.height));
    // Where the document has no size there is nothing to look at, so the
    // fraction keeps its value rather than becoming a division by zero.
    if (D.width > 0) lookingAt_.x = (p.x + C.width / 2) / D.width;
    // For example, a document of 1000 in a view of 200 scrolled to 300 stores (300 + 100) / 1000 =
    // 0.4.
    if (D.height > 0) lookingAt_.y = (p.y + C.height / 2) / D.height;
    return p;
}

void VMCenteringClipView::centerDocument() {
    View* document = documentView();
    if (!document) return;
    const Size D = document->frame().size, C = frame().size;
    // The inverse of the stored fraction: 1000 * 0.4 - 100 = 300. The result still goes through
    // constrainScrollPoint, which limits and rounds it and updates lookingAt_ to match what is
    // shown.
    auto axis = [](double d, double c, double looking) { return d < c ? (d - c) / 2 : d * looking - c / 2; };
    Point p = constrainScrollPoint(Point(axis(D.width, C.width, lookingAt_.x), axis(D.height, C.height, lookingAt_.y)));
    setBoundsOrigin(p);
}

void VMCenteringClipView::setFrame(const Rect& frame) {
    // The base must take the new frame first, since centerDocument reads the view's size from it.
    ClipView::setFrame(frame);
    centerDocument();
}

// Where the document now lies decides the origin; the base's clamping of
// the old origin would be overwritten at once.
void VMCenteringClipView::viewFrameChanged(const Notification&) { centerDocument(); }
void VMCenteringClipView::viewBoundsChanged(const Notification&) { centerDocument(); }

}  // namespace controls
