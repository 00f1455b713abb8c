/*
 * Sizes, places, shapes and paints a callout around a borrowed view. The constructor fixes the
 * anchor on the screen, and relayout() derives the frame, the view's origin and the window mask
 * from it, in that order. Changes to the arrow or the corners run relayout() again, while colours,
 * border and shadow only repaint. Mask and painting share one outline, so they agree in shape.
 * Frames are y-up, but the outline is y-down.
 */
#include "platform/ui/AttachedWindow.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "platform/QtBridge.h"

namespace platform::ui {
namespace {

// Here the arrow sits on the top or bottom edge and adds to the window's height; on the other
// sides it adds to the width.
bool isVertical(AttachedWindowPosition side) {
    return side == AttachedWindowPosition::Below || side == AttachedWindowPosition::Above;
}

}  // namespace

AttachedWindow::AttachedWindow(View* view, Point point, Window* parent, AttachedWindowPosition side, double distance)
    : Window(Rect(0, 0, 10, 10), BorderlessWindowMask), hosted_(view), parent_(parent), side_(side),
      distance_(distance) {
    // The 10 by 10 frame given to the base class is only a start; relayout() replaces it below.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setHasShadow(false);
    const Rect pf = parent ? parent->frame() : Rect();
    // Worked out once, so the anchor does not follow a parent that moves later. A parent at (100,
    // 200) and a point (30, 40) give (130, 240).
    anchor_ = Point(pf.x() + point.x, pf.y() + point.y);
    if (view) {
        view->removeFromSuperview();
        contentView()->addSubview(view);
        view->setHidden(false);
    }
    relayout();
}

// A view that has since moved to another callout has a different superview and is left there. If
// the view was deleted first, hosted_ is already null.
AttachedWindow::~AttachedWindow() {
    // The hosted view belongs to whoever lent it.
    if (hosted_ && hosted_->superview() == contentView()) hosted_->removeFromSuperview();
}

void AttachedWindow::setBorderColor(const Color& color) {
    borderColor_ = color;
    update();
}

void AttachedWindow::setBorderWidth(double width) {
    // The border is drawn along the outline and takes no room of its own, so no new layout is
    // needed.
    borderWidth_ = width;
    update();
}

void AttachedWindow::setCalloutBackgroundColor(const Color& color) {
    background_ = color;
    setBackgroundColor(color);
    update();
}

void AttachedWindow::setHasArrow(bool arrow) {
    hasArrow_ = arrow;
    relayout();
}

void AttachedWindow::setCornerRadius(double radius) {
    // A negative radius counts as square corners. The mask depends on the radius, hence the new
    // layout.
    cornerRadius_ = std::max(0.0, radius);
    relayout();
}

void AttachedWindow::setCalloutShadow(bool shadow) {
    shadow_ = shadow;
    setHasShadow(shadow);
    update();
}

void AttachedWindow::relayout() {
    const Size v = hosted_ ? hosted_->frame().size : Size(0, 0);
    const double arrow = hasArrow_ ? kArrowHeight : 0;
    const bool vertical = isVertical(side_);
    const Size size = vertical ? Size(v.width, v.height + arrow) : Size(v.width + arrow, v.height);
    // Where the arrow's middle sits along a side placement, from the end it reaches from.
    const double reach = std::min(kArrowInset + kArrowBase / 2, size.height / 2);
    // For a 200 by 100 view below the anchor (300, 400) at distance 5, the arrow makes the size
    // 200 by 112 and the frame starts at (200, 283). Its top edge is then 395, 5 under the anchor.
    Rect f;
    switch (side_) {
        case AttachedWindowPosition::Below:
            f = Rect(anchor_.x - size.width / 2, anchor_.y - distance_ - size.height, size.width, size.height);
            break;
        case AttachedWindowPosition::Above:
            f = Rect(anchor_.x - size.width / 2, anchor_.y + distance_, size.width, size.height);
            break;
        // The top edge lies reach above the anchor, so the body extends downward. At height 100
        // reach is min(30, 50) = 30; at height 40 it is 20, which centres the arrow.
        case AttachedWindowPosition::LeftBottom:
            f = Rect(anchor_.x - distance_ - size.width, anchor_.y + reach - size.height, size.width, size.height);
            break;
        case AttachedWindowPosition::LeftTop:
            f = Rect(anchor_.x - distance_ - size.width, anchor_.y - reach, size.width, size.height);
            break;
        case AttachedWindowPosition::RightBottom:
            f = Rect(anchor_.x + distance_, anchor_.y + reach - size.height, size.width, size.height);
            break;
        case AttachedWindowPosition::RightTop:
            f = Rect(anchor_.x + distance_, anchor_.y - reach, size.width, size.height);
            break;
    }
    setFrame(f, true);
    if (hosted_) {
        // The view's origin is its lower left corner, so it has to move only when the arrow takes
        // up the bottom or the left edge.
        const bool shifted = side_ == AttachedWindowPosition::Above || side_ == AttachedWindowPosition::RightBottom ||
                             side_ == AttachedWindowPosition::RightTop;
        const Point origin = !shifted ? PointZero : vertical ? Point(0, arrow) : Point(arrow, 0);
        hosted_->setFrameOrigin(origin);
    }
    // Without a compositor a shaped window is the only way to round it.
    const QPainterPath path = outline();
    // outline() reads the window's size and frame, so this has to follow setFrame().
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    update();
}

QPainterPath AttachedWindow::outline() const {
    const double W = width(), H = height();
    const double arrow = hasArrow_ ? kArrowHeight : 0;
    QRectF body(0, 0, W, H);
    // The arrow's tip, in Qt's top-left coordinates of the window.
    const QPointF anchorLocal(anchor_.x - frame().x(), H - (anchor_.y - frame().y()));
    QPolygonF tip;
    const double half = kArrowBase / 2;
    switch (side_) {
        // Only the position along the edge comes from the anchor; the tip itself ends at the
        // window's edge. In the example of relayout() the anchor is at (100, -5) here, and the tip
        // is drawn at (100, 0), leaving the distance as a gap.
        case AttachedWindowPosition::Below:
            body.setTop(arrow);
            tip << QPointF(anchorLocal.x() - half, arrow) << QPointF(anchorLocal.x(), 0)
                << QPointF(anchorLocal.x() + half, arrow);
            break;
        case AttachedWindowPosition::Above:
            body.setBottom(H - arrow);
            tip << QPointF(anchorLocal.x() - half, H - arrow) << QPointF(anchorLocal.x(), H)
                << QPointF(anchorLocal.x() + half, H - arrow);
            break;
        case AttachedWindowPosition::LeftBottom:
        case AttachedWindowPosition::LeftTop:
            body.setRight(W - arrow);
            tip << QPointF(W - arrow, anchorLocal.y() - half) << QPointF(W, anchorLocal.y())
                << QPointF(W - arrow, anchorLocal.y() + half);
            break;
        case AttachedWindowPosition::RightBottom:
        case AttachedWindowPosition::RightTop:
            body.setLeft(arrow);
            tip << QPointF(arrow, anchorLocal.y() - half) << QPointF(0, anchorLocal.y())
                << QPointF(arrow, anchorLocal.y() + half);
            break;
    }
    QPainterPath path;
    path.addRoundedRect(body, cornerRadius_, cornerRadius_);
    if (hasArrow_) {
        QPainterPath arrowPath;
        arrowPath.addPolygon(tip);
        arrowPath.closeSubpath();
        // United into one shape, so that a border runs around the arrow and not across its base.
        path = path.united(arrowPath);
    }
    return path;
}

void AttachedWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    // The alpha of the colour is ignored: the body is filled opaque.
    painter.fillPath(path, toQt(background_.withAlpha(1)));
    if (shadow_) painter.strokePath(path, QPen(QColor(0, 0, 0, 110), 2));
    // Drawn last, over the rim. A width of 0 must be skipped, since Qt draws such a pen as a line
    // one pixel wide.
    if (borderColor_.alpha > 0 && borderWidth_ > 0) painter.strokePath(path, QPen(toQt(borderColor_), borderWidth_));
}

}  // namespace platform::ui
