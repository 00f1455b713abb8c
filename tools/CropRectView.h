#pragma once
// The crop frame of the crop mode: the crop rect over the preview with
// everything outside it dimmed, white corner marks, a thirds grid and four
// clear corner handles (tags 1008 bottom left, 1009 top left, 1010 bottom
// right, 1011 top right). A corner drag resizes the rect with the opposite
// corner fixed, keeping the crop settings' ratio when one is chosen; a drag
// inside the rect moves it. Every change is reported to the delegate at once.
//
// A step takes effect only when the rect stays wider than 50 points, at
// least 20 points high (a free drag cannot fold it over; on a preview too
// small for those at the ratio, half the largest frame it holds) and
// strictly inside the preview: the crop settings' container, never past the
// view itself.
// Without crop settings (or with no usable container in them) the drag is
// free and the container is the view, so the frame can still be dragged.
//
// The view covers the whole tool host and keeps that frame; setFrame()
// sets the crop rect instead. y up, host points.

#include <vector>

#include "platform/dispatch/DelayedPerform.h"
#include "tools/RectOverlayView.h"
#include "tools/PointButton.h"

namespace engine {
struct CropObject;
}

namespace tools {

class CropRectViewDelegate {
public:
    virtual ~CropRectViewDelegate() = default;
    // The crop rect has changed: read it again.
    virtual void cropRectPositionChanged() = 0;
};

class CropRectView : public RectOverlayView, public PointBtnDelegate {
public:
    static constexpr int kFirstHandleTag = 1008;  // 1008 to 1011
    static constexpr double kHandleSide = 30;
    // A step is taken only while the width stays above this (or no
    // smaller than it was: a frame laid narrower still moves and widens) ...
    static constexpr double kMinimumWidth = 50;
    // ... and the height at least this (or no smaller than it was).
    static constexpr double kMinimumHeight = 20;
    static constexpr double kFirstReportDelay = 0.05;

    explicit CropRectView(const platform::Rect& frame = {});

    CropRectViewDelegate* delegate() const { return delegate_; }
    // Non-owning.
    void setDelegate(CropRectViewDelegate* delegate) { delegate_ = delegate; }

    // The corner handles in creation order (1008 to 1011); empty before the first layout.
    const std::vector<PointButton*>& handles() const { return handles_; }
    // Creates the corner handles on the first call and re-frames them on
    // later ones, always from the crop rect.
    void addbuttonsOnOval(const platform::Rect& rect);
    void removebuttonsOnOval();

    void mouseDownOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseDragOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseUpOnPointWithEvent(const platform::ui::Event& event, PointButton* button) override;
    void mouseDown(const platform::ui::Event& event) override;
    void mouseDragged(const platform::ui::Event& event) override;
    void mouseUp(const platform::ui::Event& event) override;
    void resetCursorRects() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    void layOutHandles() override { addbuttonsOnOval(rectFrame_); }
    // The crop settings a drag step works with, defaults filled in.
    engine::CropObject dragSettings() const;
    // heightPerWidth: the ratio a corner step keeps, 0 for a free one.
    bool takesEffect(const platform::Rect& candidate, platform::Size container, double heightPerWidth) const;
    void report();

    CropRectViewDelegate* delegate_ = nullptr;
    std::vector<PointButton*> handles_;
    platform::Point lastHandlePoint_, lastBodyPoint_;
    platform::dispatch::DelayedPerform firstReport_;
};

}  // namespace tools
