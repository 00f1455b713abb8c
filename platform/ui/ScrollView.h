#pragma once
// A scroll view: a clip view showing part of a larger document view, and an
// optional vertical scroller laid over its right edge. Scrolling moves the
// clip view's bounds origin over the document. The clip view is flipped
// when its document is: a flipped document (a table) hangs from the top and
// shows its top at origin y 0; a y-up one shows its top when the origin's y
// is document height − clip height (below 0 for one shorter than the clip,
// which hangs from the top too). The scroll wheel and dragging the
// scroller's knob scroll.

#include "platform/ui/Control.h"
#include "platform/ui/NotificationCenter.h"

namespace platform::ui {

class ScrollView;

class ClipView : public View {
public:
    using View::View;

    bool isFlipped() const override { return documentView_ && documentView_->isFlipped(); }
    View* documentView() const { return documentView_; }
    // The clip view owns its document view; setting another deletes the old one.
    void setDocumentView(View* view);
    // Moves the origin, kept where the document covers the clip view.
    void scrollToPoint(Point point);
    Point constrainScrollPoint(Point point) const;
    // The document's part in view, in the document's coordinates.
    Rect documentVisibleRect() const;

protected:
    // The document view's frame or bounds changed: the origin is kept where
    // the document covers the clip view.
    virtual void viewFrameChanged(const Notification& notification);
    virtual void viewBoundsChanged(const Notification& notification);

private:
    View* documentView_ = nullptr;
    Observation documentFrameChanges_, documentBoundsChanges_;
};

// The knob of a scroll view: floatValue 0 is the document's top, 1 its
// bottom; knobProportion is the visible share of the document.
class Scroller : public Control {
public:
    using Control::Control;

    double floatValue() const { return value_; }
    void setFloatValue(double value);
    double knobProportion() const { return proportion_; }
    void setKnobProportion(double proportion);
    Rect knobRect() const;

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

    static constexpr double kWidth = 10;

private:
    void dragTo(const Event& event);
    double value_ = 0, proportion_ = 1;
    double grab_ = 0;  // pointer's distance from the knob's top when pressed
};

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});

    ClipView* contentView() const { return clip_; }
    View* documentView() const { return clip_->documentView(); }
    void setDocumentView(View* view);
    Size contentSize() const { return clip_->frame().size; }

    bool hasVerticalScroller() const { return scroller_ != nullptr; }
    void setHasVerticalScroller(bool has);
    Scroller* verticalScroller() const { return scroller_; }
    // Puts the scroller in step with the clip view's position.
    void reflectScrolledClipView();
    // Scrolls the clip view and reflects it.
    void scrollToPoint(Point point);

    void setFrame(const Rect& frame) override;
    void scrollWheel(const Event& event) override;
    bool tryToPerform(std::string_view action, Object* sender) override;

    // Points a wheel step scrolls.
    static constexpr double kLineScroll = 20;

private:
    void tile();
    ClipView* clip_;
    Scroller* scroller_ = nullptr;
};

}  // namespace platform::ui
