#pragma once
// The band tool of the horizontal (type 3) and vertical (any other type)
// modes: a feather band (outer rect) around a sharp band (inner rect),
// four bar handles (tags 1000/1001 the outer bars on the low and high
// side, 1002/1003 the inner bars) and an arrow marker (1007). Bars resize
// the bands across the band's axis: the sharp band narrows no further than
// its least extent, or than the width it was laid at when that is less,
// and, widening, keeps both its bars on the container and itself strictly
// inside it, as a move of the band does; the feather gap
// shrinks with it down to its least gap. An outer bar stops at the least
// gap from the sharp band and, widening, only as far as a move of the
// band can still bring an outer bar onto the container. The least sizes
// are 70 and 30 points, smaller on a narrow container (leastSizesAcross). A drag
// anywhere else moves both bands along the axis while the sharp band stays
// inside the container. Reports go to the delegate.
//
// The view covers the whole tool host and keeps that frame; setFrame()
// sets the outer rect instead. y up, host points.

#include <vector>

#include "platform/dispatch/DelayedPerform.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "tools/LineButton.h"

namespace tools {

class LineRectViewDelegate {
public:
    virtual ~LineRectViewDelegate() = default;
    // The band's rects may have changed: read them again.
    virtual void lineRectPositionChanged() = 0;
};

// The transform that turns by the angle (radians) about the point.
platform::AffineTransform rotationTransformAboutPoint(double radians, platform::Point point);

class LineRectView : public platform::ui::View, public LineBtnDelegate {
public:
    static constexpr int kHorizontal = 3;
    static constexpr int kArrowTag = 1007;
    static constexpr double kMinimumInnerExtent = 70;
    static constexpr double kMinimumFeatherGap = 30;
    static constexpr double kInnerBarThickness = 4;
    // The outer bars lie this far inside the feather band's edges.
    static constexpr double kOuterBarInset = 10;
    static constexpr double kOuterBarThickness = 3;
    // A feather gap this wide keeps an outer bar at least a bar's width
    // clear of the inner bar beside it.
    static constexpr double kBarsApartGap = kOuterBarInset + kInnerBarThickness + kOuterBarThickness;
    // The least band, 130 points across, with room beside it for its bars'
    // steps: on a container narrower than this the least sizes shrink in
    // proportion.
    static constexpr double kLeastSizesRoom = kMinimumInnerExtent + 2 * kMinimumFeatherGap + 2 * kOuterBarInset;
    static constexpr double kFirstReportDelay = 0.05;
    static constexpr double kSettleDelay = 1.0;
    // A report of the shape to its delegate is still to come.
    bool isReportPending() const { return firstReport_.isPending() || settleReport_.isPending(); }
    static constexpr const char* kArrowImageName = "up_down_arrow.png";

    struct LeastSizes {
        double inner, gap;
    };
    // The least sharp band and feather gap on a container of this extent
    // across the band; the gap never under kBarsApartGap.
    static LeastSizes leastSizesAcross(double containerExtent);

    explicit LineRectView(const platform::Rect& frame = {});

    // The outer rect, not the view's frame.
    void setFrame(const platform::Rect& rect) override;
    void setType(int type) { lineType_ = type; }
    void setLineType(int type) { lineType_ = type; }
    int lineType() const { return lineType_; }
    bool isHorizontal() const { return lineType_ == kHorizontal; }

    // Plain stores (no redraw, no handle move). Unusable rects (empty,
    // negative, non-finite) are ignored.
    void setOuterRectFrame(const platform::Rect& rect);
    void setInnerRectFrame(const platform::Rect& rect);
    void setCountainerFrame(const platform::Rect& rect);
    platform::Rect outerRectFrame() const { return outerRectFrame_; }
    // The sharp band as set or dragged; until then, half the feather band
    // across the axis (at least 5 points), centred in it.
    platform::Rect innerRectFrame() const;
    platform::Rect countainerFrame() const { return countainerFrame_; }
    LineRectViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(LineRectViewDelegate* delegate) { delegate_ = delegate; }

    // The bars and the marker in creation order; empty before the first layout.
    const std::vector<platform::ui::View*>& handles() const { return handles_; }
    // Creates the handles on the first call and re-frames them later; the
    // rects are not stored.
    void addbuttonsOnRect(const platform::Rect& outer, const platform::Rect& inner);
    void removebuttonsOnOval();
    // Turns the four bars to the angle (degrees) about their centres and
    // moves bar 1000's drawing origin to x = 500.
    void rotateViewWithAngle(double degrees);
    // Does nothing: a band's bars are laid out from its rects alone.
    void updateButtonsFrame(const platform::ui::View* handle, const platform::Rect& frameOvel);

    // A press takes, of the bars whose frames hold it, the one whose centre
    // line lies nearest; where two lines coincide, the press below the line
    // (left of it in a vertical band) takes the bar lower in the order
    // 1000, 1002, 1003, 1001 and the press above it the higher. Where bars
    // pile up, as on a short canvas, each thus keeps the part nearer to it,
    // its centre line among it. The drag and release go to it. The arrow
    // marker lies beneath the bars, so it never takes a press from one.
    void mouseDownOnLineWithEvent(const platform::ui::Event& event, LineButton* button) override;
    void mouseDragOnLineWithEvent(const platform::ui::Event& event, LineButton* button) override;
    void mouseUpOnLineWithEvent(const platform::ui::Event& event, LineButton* button) override;
    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void mouseEntered(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;
    void resetCursorRects() override;

private:
    void settled();
    void report();
    // Along the axis that drags act on: y and heights for a horizontal band.
    double low(const platform::Rect& r) const { return isHorizontal() ? r.y() : r.x(); }
    double extent(const platform::Rect& r) const { return isHorizontal() ? r.height() : r.width(); }
    double along(platform::Point p) const { return isHorizontal() ? p.y : p.x; }
    double containerExtent() const { return isHorizontal() ? countainerFrame_.height() : countainerFrame_.width(); }
    platform::Rect withAxis(const platform::Rect& r, double low, double extent) const;
    // Stores a dragged sharp band; a derived one is kept first as the band laid.
    void takeInner(const platform::Rect& rect);
    // The sharp band's extent as last set (or derived, until dragged).
    double laidInnerExtent() const;
    // Whether a body move the band would take puts the span [from, to]
    // across the band wholly on the container, with the sharp band as given.
    bool aBodyMoveCanShow(const platform::Rect& inner, double from, double to) const;

    platform::Rect outerRectFrame_, innerRectFrame_, countainerFrame_, laidInnerRect_;
    bool innerSet_ = false;
    int lineType_ = kHorizontal;
    LineRectViewDelegate* delegate_ = nullptr;
    std::vector<platform::ui::View*> handles_;
    platform::Point lastBarPoint_, lastBodyPoint_;
    int pressedTag_ = 0;
    platform::dispatch::DelayedPerform firstReport_, settleReport_;
};

}  // namespace tools
