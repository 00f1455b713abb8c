#pragma once
// The base of the overlays that lay one rectangle over the tool host (the
// oval, the crop frame, the auto rectangle). The view covers the whole host
// and keeps that frame; setFrame() sets the overlay's rectangle, kept with
// the container that bounds it. Unusable rects (empty, negative,
// non-finite) are ignored.

#include "platform/graphics/GraphicsPath.h"
#include "platform/ui/View.h"

namespace tools {

// The four corner handles of the rectangle tools, tags 1008 to 1011:
// 1008 bottom left, 1009 top left, 1010 bottom right, 1011 top right.
inline bool isLeftCornerTag(int tag) { return tag == 1008 || tag == 1009; }
inline bool isBottomCornerTag(int tag) { return tag == 1008 || tag == 1010; }

class RectOverlayView : public platform::ui::View {
public:
    explicit RectOverlayView(const platform::Rect& frame = {}) : View(frame) {}

    void setFrame(const platform::Rect& rect, const platform::Rect& containerFrame);
    // The overlay's rectangle, not the view's frame; the handles follow it.
    void setFrame(const platform::Rect& rect) override;

    platform::Rect rectFrame() const { return rectFrame_; }
    // The rectangle alone: no redraw, no handles.
    void setRectFrame(const platform::Rect& rect);
    platform::Rect containerFrame() const { return containerFrame_; }
    void setContainerFrame(const platform::Rect& rect);

    // The path for the 2-D drawing: its elements in order, closed at the end
    // when it does not end with a close; none for an empty path.
    static platform::GraphicsPathRef cgPathWithBezierPath(const platform::BezierPath& path);
    // Given handle 1000 or 1002, centres handles 1000 and 1002 on the rect's
    // left and right edges; given 1001 or 1003, handles 1001 and 1003 on its
    // bottom and top edges. Each keeps its size and its place along the edge.
    void updateButtonsFrame(const platform::ui::View* handle, const platform::Rect& frameOvel);
    // The press area of corner handle `tag`: a side x side square centred on
    // its corner, cut at the rectangle's middle where the rectangle is
    // narrower or lower than the side, so that no corner lies under another.
    static platform::Rect cornerHandleFrame(const platform::Rect& rect, int tag, double side);

protected:
    // Puts the handles on the rectangle just set.
    virtual void layOutHandles() = 0;
    // Whether a drag step to the candidate is taken: it lies strictly inside
    // a w × h view and is at least the minimum size, or no smaller than the
    // rectangle laid now (the screen's first frame for some ratios, or one
    // scaled with a smaller window, is laid under the minimum). An edge the
    // step leaves in place may lie on the view's low edge.
    bool stepTakesEffect(const platform::Rect& candidate, double w, double h, double minimumWidth,
                         double minimumHeight) const;

    platform::Rect rectFrame_, containerFrame_;
};

}  // namespace tools
