#pragma once
// Views and cells that interface files may name: the slider drawn as the
// gradient slider cell, the dimming view, the header strip drawn from its
// three images, and the clip view that keeps a small document centred.

#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/TextField.h"

namespace controls {

using platform::Point;
using platform::Rect;
using platform::Size;

// A 5-point bar in black at 0.5, its part up to the value in stone grey at
// 0.5, and an 11-point stone knob with a half-strong rim. An empty range
// shows no part filled.
class GradientSliderCell : public platform::ui::Slider {
public:
    using Slider::Slider;
    // The filled part's width for the control's width.
    double filledWidth() const;
    void drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) override;
};

// A scroller over a dark strip (clear for tag 101) with a faint rounded
// knob inset by 3 points; the platform has no overlay style to hand it to.
class CustomScroll : public platform::ui::Scroller {
public:
    using Scroller::Scroller;
    void drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) override;
};

// Black at 0.8 over whatever is behind it.
class BlackView : public platform::ui::View {
public:
    using View::View;
    void drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) override;
};

// "header_bg_left", "header_bg_mid" and "header_bg_right" across its bounds.
class CustomHeaderView : public platform::ui::View {
public:
    using View::View;
    void drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) override;
};

// A clip view that hangs from the top: when its superview is resized
// taller than it, it moves up to the superview's top edge; otherwise its
// frame stays as it is.
class CustomClipView : public platform::ui::ClipView {
public:
    using ClipView::ClipView;
    bool isFlipped() const override { return true; }
    void resizeWithOldSuperviewSize(Size oldSize) override;
};

// A split view with 6-point dividers drawn as two black lines about a
// light grey one, with a black grip and bar across their middle.
class CustomizedSplitView : public platform::ui::SplitView {
public:
    using SplitView::SplitView;
    double dividerThickness() const override { return 6; }
    void drawDividerInRect(platform::GraphicsContext& context, const Rect& rect) override;
};

// A text field whose text is centred on its height, whether or not it fits.
class CustomTextFieldCell : public platform::ui::TextField {
public:
    using TextField::TextField;
    Rect titleRectForBounds(const Rect& bounds) const override;
};

// Keeps a document smaller than itself centred, and the same part of a
// larger one in view across resizes. lookingAt is the centre of the view
// as a fraction of the document's size; an empty document leaves it alone.
class VMCenteringClipView : public platform::ui::ClipView {
public:
    using ClipView::ClipView;

    Point lookingAt() const { return lookingAt_; }
    // The proposed scroll point kept in range on each axis, centring the
    // document where the view is larger; rounded to whole points.
    Point constrainScrollPoint(Point proposed);
    void centerDocument();
    void setFrame(const Rect& frame) override;

protected:
    // After the document view's frame or bounds change the same part stays
    // in view (or a small document centred).
    void viewFrameChanged(const platform::ui::Notification& notification) override;
    void viewBoundsChanged(const platform::ui::Notification& notification) override;

private:
    Point lookingAt_{0.5, 0.5};
};

}  // namespace controls
