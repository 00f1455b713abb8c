#pragma once
// A callout: a borderless child window that hosts a given view next to an
// anchor point of a parent window, on a given side at a given distance,
// with its own background and border colours, an optional arrow pointing at
// the anchor, an optional shadow and a corner radius.
//
// The hosted view is borrowed: the callout shows it while it lives and hands
// it back (detached, not deleted) when it is destroyed, so the view can be
// shown again in the next callout.

#include <QPainterPath>
#include <QPointer>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ui/Window.h"

namespace platform::ui {

// Where the callout lies relative to its anchor.
enum class AttachedWindowPosition {
    Below,          // centred under the anchor
    Above,          // centred over the anchor
    LeftBottom,     // left of the anchor, reaching downward from it
    LeftTop,        // left of the anchor, reaching upward from it
    RightBottom,
    RightTop,
};

class AttachedWindow : public Window {
public:
    // point: the anchor in the parent window's coordinates (y-up). The
    // callout is placed at once and stays where it was put.
    AttachedWindow(View* view, Point point, Window* parent, AttachedWindowPosition side, double distance);
    ~AttachedWindow() override;

    View* hostedView() const { return hosted_; }
    Window* parentWindow() const { return parent_; }
    Point anchorOnScreen() const { return anchor_; }
    AttachedWindowPosition side() const { return side_; }

    void setBorderColor(const Color& color);
    Color borderColor() const { return borderColor_; }
    void setBorderWidth(double width);
    // The callout's own background (the hosted view draws over it).
    void setCalloutBackgroundColor(const Color& color);
    Color calloutBackgroundColor() const { return background_; }
    void setHasArrow(bool arrow);
    bool hasArrow() const { return hasArrow_; }
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }
    // Kept and drawn as a dark rim; a soft shadow is the window manager's.
    void setCalloutShadow(bool shadow);
    bool calloutShadow() const { return shadow_; }

    // The arrow's height and base width when shown.
    static constexpr double kArrowHeight = 12, kArrowBase = 20;
    // How far the arrow of a side placement lies from the end it reaches from.
    static constexpr double kArrowInset = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    // The outline in Qt's top-left coordinates of the window.
    QPainterPath outline() const;

    QPointer<View> hosted_;
    QPointer<Window> parent_;
    Point anchor_;  // on the screen, y-up
    AttachedWindowPosition side_;
    double distance_;
    Color borderColor_ = Color::clear();
    double borderWidth_ = 1;
    Color background_ = Color::gray(0.1);
    bool hasArrow_ = true;
    double cornerRadius_ = 8;
    bool shadow_ = false;
};

}  // namespace platform::ui
