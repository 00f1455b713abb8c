#pragma once
// The oval tool of the circular mode: an oval over the preview with guide
// lines through its centre, an inner oval of half its size and eight
// handles (tags 1000-1003 on the oval's left, bottom, right and top edges,
// 1004-1007 on the inner oval's). A handle drag resizes the oval about its
// centre (a step that would shrink the dragged size to 50 points or less,
// or grow it past four containers, is refused whole); a drag inside the oval's
// rect moves it, its centre kept inside the container. It reports the
// settled oval to its delegate.
//
// The view covers the whole tool host and keeps that frame; setFrame()
// sets the oval's rect instead. y up, host points.

#include <vector>

#include "platform/dispatch/DelayedPerform.h"
#include "tools/RectOverlayView.h"
#include "tools/PointButton.h"

namespace tools {

class OvalViewDelegate {
public:
    virtual ~OvalViewDelegate() = default;
    // The oval has settled: read it again.
    virtual void ovalPositionChanged() = 0;
};

class OvelView : public RectOverlayView, public PointBtnDelegate {
public:
    static constexpr int kFirstHandleTag = 1000;
    static constexpr double kHandleSide = 15;
    // A shrinking handle step is taken only while the dragged size stays above this.
    static constexpr double kMinimumSize = 50;
    // A growing step is taken only while the dragged size stays within this
    // many containers on its axis: the inner handles lie a quarter of the
    // size from the centre, so one of them can still be taken with the
    // centre somewhere on the canvas, and the oval made smaller again.
    static constexpr double kMaximumSizeInContainers = 4;
    static constexpr double kFirstReportDelay = 0.05;
    static constexpr double kSettleDelay = 1.0;
    // A report of the shape to its delegate is still to come.
    bool isReportPending() const { return firstReport_.isPending() || settleReport_.isPending(); }

    explicit OvelView(const platform::Rect& frame = {});

    // The focus oval: two thirds of the oval's rect per axis (at least 5
    // points), centred; worked out again whenever the rect changes or the
    // view redraws. The mask is drawn from the rect itself.
    platform::Rect smallOvalFrame() const { return smallOvalFrame_; }
    void setSmallOvalFrame(const platform::Rect& rect) { smallOvalFrame_ = rect; }
    // The inner oval shown on screen: half the oval per axis, at least 5 points.
    platform::Rect innerOvalFrame() const;
    OvalViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(OvalViewDelegate* delegate) { delegate_ = delegate; }

    // The handles in creation order (tags 1000 to 1007); empty before the first layout.
    const std::vector<PointButton*>& arrOvalPoints() const { return arrOvalPoints_; }
    // Creates the handles on the first call and re-frames them later.
    void addbuttonsOnOval(const platform::Rect& rect);
    void removebuttonsOnOval();

    // A press takes, of the handles whose frames hold it, the one whose
    // centre lies nearest (the later made on a tie): where handles overlap,
    // as the inner and outer ones do on a short oval, each keeps the part
    // nearer to it, its centre among it. The drag and release go to it.
    void mouseDownOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseDragOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseUpOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void mouseExited(const platform::ui::Event& event) override;
    void resetCursorRects() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

    // The delayed report after the last body drag.
    void callAfterSomeTime();

private:
    void settled();
    void layOutHandles() override;

    OvalViewDelegate* delegate_ = nullptr;
    platform::Rect smallOvalFrame_;
    std::vector<PointButton*> arrOvalPoints_;
    PointButton* pressed_ = nullptr;
    platform::Point lastDragPointOnBtn, lastDragPointOnOval;
    platform::dispatch::DelayedPerform firstReport_, settleReport_;
};

}  // namespace tools
