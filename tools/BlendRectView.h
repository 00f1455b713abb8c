#pragma once
// The blend band of the top/bottom blend (type 9): a horizontal band whose
// lower part is the soft step between the top and the bottom picture. Three
// bar handles: 1000 on the bottom edge, 1001 on the top edge (both narrow or
// widen the band about its centre line; it narrows no lower than its three
// bars need to lie apart and, widening, keeps both bars on the container)
// and 1004 on the centre line (a marker only; dragging it changes
// nothing). A drag anywhere else moves the band, up and down while it stays
// inside the container's height, sideways while it stays inside its width.
// The delegate hears of the band on every release and once, 0.05 s after
// the bars are first made; never during a drag.
//
// The view covers the whole tool host and keeps that frame; setFrame()
// sets the band instead. y up, host points.

#include <QPointer>

#include <vector>

#include "platform/dispatch/DelayedPerform.h"
#include "platform/ui/View.h"
#include "tools/LineButton.h"

namespace tools {

class BlendRectViewDelegate {
public:
    virtual ~BlendRectViewDelegate() = default;
    // The band may have moved or changed its height: read it again.
    virtual void blendRectPositionChanged() = 0;
};

class BlendRectView : public platform::ui::View, public LineBtnDelegate {
public:
    static constexpr int kHorizontal = 9;
    static constexpr int kBottomBarTag = 1000;
    static constexpr int kTopBarTag = 1001;
    static constexpr int kMiddleBarTag = 1004;
    static constexpr double kBarThickness = 3;
    // The band stays at least this tall, so its three bars lie apart and
    // each takes the presses on it.
    static constexpr double kMinimumHeight = 3 * kBarThickness;
    static constexpr double kFirstReportDelay = 0.05;

    explicit BlendRectView(const platform::Rect& frame = {});

    // The band, not the view's frame; lays out the bars when there are none.
    void setFrame(const platform::Rect& rect) override;
    void setType(int type) { lineType_ = type; }
    void setLineType(int type) { lineType_ = type; }
    int lineType() const { return lineType_; }

    // Plain stores (no redraw, no bar move). Unusable rects (empty,
    // negative, non-finite) are ignored.
    void setOuterRectFrame(const platform::Rect& rect);
    void setCountainerFrame(const platform::Rect& rect);
    platform::Rect outerRectFrame() const { return outerRectFrame_; }
    // Only its width and height are read.
    platform::Rect countainerFrame() const { return countainerFrame_; }
    BlendRectViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(BlendRectViewDelegate* delegate) { delegate_ = delegate; }

    // The bars in creation order (1000, 1001, 1004); empty before the first layout.
    const std::vector<platform::ui::View*>& handles() const { return handles_; }
    // Creates the bars on the first call and re-frames them later; the rect
    // is not stored.
    void addbuttonsOnRect(const platform::Rect& rect);
    void removebuttonsOnOval();
    // Turns the band's second view by 90 degrees, whatever the angle, and
    // takes that view's frame as the band. Nothing sets a second view, so
    // this changes nothing.
    void rotateViewWithAnglea(double angle);
    // Does nothing: the bars are laid out from the band alone.
    void updateButtonsFrame(const platform::ui::View* handle, const platform::Rect& frameOvel);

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
    bool isHorizontal() const { return lineType_ == kHorizontal; }
    void report();
    // Stores an accepted band and moves the bars onto it.
    void take(const platform::Rect& band);

    platform::Rect outerRectFrame_, countainerFrame_;
    int lineType_ = kHorizontal;
    BlendRectViewDelegate* delegate_ = nullptr;
    std::vector<platform::ui::View*> handles_;
    platform::Point lastBarPoint_, lastBodyPoint_;
    platform::dispatch::DelayedPerform firstReport_;
    QPointer<platform::ui::View> rotatingView_;  // the second view; never set
};

}  // namespace tools
