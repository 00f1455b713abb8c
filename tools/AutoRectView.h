#pragma once
// The auto rectangle of the auto-rectangle mode: the rectangle that marks
// the object for foreground extraction, outlined twice, with four amber
// corner handles (tags 1008 bottom left, 1009 top left, 1010 bottom right,
// 1011 top right). A corner drag moves that corner with the opposite one
// fixed; a drag inside the rectangle moves it. Every change is reported to
// the delegate at once.
//
// A step takes effect only when the rectangle stays wider than 50 points,
// at least 20 points high (a drag cannot fold it over) and inside the view:
// x and y above 0, the right and top edges at most the view's width and
// height.
//
// The view covers the whole tool host and keeps that frame; setFrame()
// sets the rectangle instead. y up, host points.

#include <string>
#include <vector>

#include "platform/dispatch/DelayedPerform.h"
#include "tools/RectOverlayView.h"
#include "tools/PointButton.h"

namespace tools {

class autoRectViewDelegate {
public:
    virtual ~autoRectViewDelegate() = default;
    // The rectangle has changed: read it again.
    virtual void autoRectPositionChanged() = 0;
};

class AutoRectView : public RectOverlayView, public PointBtnDelegate {
public:
    static constexpr int kFirstHandleTag = 1008;  // 1008 to 1011
    static constexpr double kHandleSide = 15;
    // A step is taken only while the width stays above this (or no
    // smaller than it was: a frame laid narrower still moves and widens) ...
    static constexpr double kMinimumWidth = 50;
    // ... and the height at least this (or no smaller than it was).
    static constexpr double kMinimumHeight = 20;
    static constexpr double kFirstReportDelay = 0.05;

    explicit AutoRectView(const platform::Rect& frame = {});

    // Two thirds of the rectangle per axis (at least 5 points), centred,
    // worked out again whenever the rectangle changes or the view redraws;
    // nothing reads it.
    platform::Rect smallOvalFrame() const { return smallOvalFrame_; }
    void setSmallOvalFrame(const platform::Rect& rect) { smallOvalFrame_ = rect; }
    autoRectViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(autoRectViewDelegate* delegate) { delegate_ = delegate; }

    // Kept for callers that store them; the tool itself does not use them.
    platform::Rect theExtentRect() const { return theExtentRect_; }
    void setTheExtentRect(const platform::Rect& rect) { theExtentRect_ = rect; }
    const std::string& theKey() const { return theKey_; }
    void setTheKey(const std::string& key) { theKey_ = key; }
    platform::Rect pointContaner_frame() const { return pointContanerFrame_; }
    void setPointContaner_frame(const platform::Rect& rect) { pointContanerFrame_ = rect; }

    // The corner handles in creation order (1008 to 1011); empty before the first layout.
    const std::vector<PointButton*>& arrOvalPoints() const { return arrOvalPoints_; }
    // Creates the corner handles on the first call and re-frames them on
    // later ones, always from the rectangle.
    void addbuttonsOnOval(const platform::Rect& rect);
    void removebuttonsOnOval();

    void mouseDownOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseDragOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseUpOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    void layOutHandles() override;
    bool takesEffect(const platform::Rect& candidate) const;
    void report();

    platform::Rect theExtentRect_, pointContanerFrame_;
    std::string theKey_;
    autoRectViewDelegate* delegate_ = nullptr;
    platform::Rect smallOvalFrame_;
    std::vector<PointButton*> arrOvalPoints_;
    platform::Point lastDragPointOnBtn, lastDragPointOnOval;
    platform::dispatch::DelayedPerform firstReport_;
};

}  // namespace tools
