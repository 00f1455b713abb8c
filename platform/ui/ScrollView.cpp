/*
 * Scrolling is a change of the clip view's bounds origin, and ClipView::scrollToPoint clamps each
 * one to the document. Wheel and code scrolling move the clip view first and then update the knob
 * through reflectScrolledClipView. A knob drag runs the other way: the scroller sends its action
 * and ScrollView::tryToPerform turns the knob's value into an origin. The two conversions must
 * stay inverses of each other, including the reversal for y-up documents.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {
namespace {

constexpr const char* kScrollerAction = "scrollerMoved:";

}  // namespace

void ClipView::setDocumentView(View* view) {
    if (view == documentView_) return;
    // The observations of the old document go before it is deleted, so its teardown is not handled
    // here.
    documentFrameChanges_.reset();
    documentBoundsChanges_.reset();
    delete documentView_;
    documentView_ = view;
    if (view) {
        addSubview(view);
        view->setPostsFrameChangedNotifications(true);
        view->setPostsBoundsChangedNotifications(true);
        auto fromDocument = [this](const Notification& n) {
            // The observers are registered by name alone, so the sender is compared here. The
            // pointer form of any_cast yields null for another type instead of throwing.
            View* const* from = std::any_cast<View*>(&n.object);
            return from && *from == documentView_;
        };
        NotificationCenter& center = NotificationCenter::defaultCenter();
        documentFrameChanges_ = center.addObserver(kViewFrameDidChangeNotification, [this, fromDocument](const Notification& n) {
            if (fromDocument(n)) viewFrameChanged(n);
        });
        documentBoundsChanges_ = center.addObserver(kViewBoundsDidChangeNotification, [this, fromDocument](const Notification& n) {
            if (fromDocument(n)) viewBoundsChanged(n);
        });
    }
    // The old origin may lie outside the new document, so it is clamped again; without a document
    // it becomes zero.
    scrollToPoint(bounds().origin);
}

void ClipView::viewFrameChanged(const Notification&) { scrollToPoint(bounds().origin); }
void ClipView::viewBoundsChanged(const Notification&) { scrollToPoint(bounds().origin); }

Point ClipView::constrainScrollPoint(Point p) const {
    if (!documentView_) return PointZero;
    Rect d = documentView_->frame();
    // A document 500 long at 0 in a clip of 200 allows origins 0 to 300. A document shorter than
    // the clip allows only the low end.
    auto axis = [](double v, double low, double docLength, double clipLength) {
        return std::clamp(v, low, low + std::max(0.0, docLength - clipLength));
    };
    // A y-up document shorter than the clip view hangs from its top, as a
    // flipped one does, rather than sitting at its bottom.
    const double shortBy = std::max(0.0, frame().height() - d.height());
    // A y-up document 100 high in a clip of 300 is short by 200, so the only origin is -200 and
    // the view spans -200 to 100, with the document's top at its upper edge.
    const double lowY = isFlipped() ? d.minY() : d.minY() - shortBy;
    return {axis(p.x, d.minX(), d.width(), frame().width()), axis(p.y, lowY, d.height() + shortBy, frame().height())};
}

void ClipView::scrollToPoint(Point point) { setBoundsOrigin(constrainScrollPoint(point)); }

Rect ClipView::documentVisibleRect() const {
    if (!documentView_) return {};
    return documentView_->convertRectFromView(bounds(), this);
}

void Scroller::setFloatValue(double value) {
    value_ = std::clamp(value, 0.0, 1.0);
    setNeedsDisplay();
}

void Scroller::setKnobProportion(double proportion) {
    proportion_ = std::clamp(proportion, 0.0, 1.0);
    setNeedsDisplay();
}

Rect Scroller::knobRect() const {
    // The knob never gets shorter than 12 points, however long the document. With height 200,
    // proportion 0.25 and value 0.5 it is 50 high and starts 75 below the top.
    double h = bounds().height(), knob = std::max(12.0, h * proportion_);
    double top = (h - knob) * value_;  // from the top edge
    return Rect(1, h - top - knob, bounds().width() - 2, knob);
}

void Scroller::mouseDown(const Event& event) {
    Point p = convertPointFromView(event.locationInWindow, nullptr);
    Rect k = knobRect();
    // A press on the knob keeps its distance from the knob's top, so the knob does not jump. A
    // press elsewhere centres the knob on the pointer.
    grab_ = k.contains(p) ? k.maxY() - p.y : k.height() / 2;
    dragTo(event);
}

void Scroller::mouseDragged(const Event& event) { dragTo(event); }

void Scroller::dragTo(const Event& event) {
    Point p = convertPointFromView(event.locationInWindow, nullptr);
    double h = bounds().height(), knob = knobRect().height();
    // A knob filling the track has no travel, and the division below would be by zero or less.
    if (h <= knob) return;
    // With height 200, knob 50, grab 25 and the pointer at y 100, top is 75 and the value 75 / 150
    // = 0.5.
    double top = h - (p.y + grab_);
    setFloatValue(top / (h - knob));
    // Only dragging sends the action; setFloatValue does not, so updating the knob from the clip
    // view causes no loop.
    sendAction();
}

void Scroller::drawRect(GraphicsContext& context, const Rect&) {
    // Nothing is drawn when the whole document is in view.
    if (proportion_ >= 1) return;
    context.setFillColor(Color::gray(0.52, 0.5));
    context.fillPath(BezierPath::roundedRect(knobRect(), 3, 3));
}

ScrollView::ScrollView(const Rect& frame) : View(frame), clip_(new ClipView(Rect(PointZero, frame.size))) {
    addSubview(clip_);
}

void ScrollView::setDocumentView(View* view) {
    clip_->setDocumentView(view);
    reflectScrolledClipView();
}

void ScrollView::setHasVerticalScroller(bool has) {
    if (has == hasVerticalScroller()) return;
    if (!has) {
        delete scroller_;
        scroller_ = nullptr;
        return;
    }
    scroller_ = new Scroller();
    scroller_->setTarget(this);
    scroller_->setAction(kScrollerAction);
    // Added after the clip view so that it lies above it.
    addSubview(scroller_);
    tile();
}

void ScrollView::tile() {
    // A y-up document keeps the distance of its part in view from its top,
    // as a flipped one does by keeping its origin: a scroll view grown or
    // shrunk goes on showing what it showed at the top.
    Point origin = clip_->bounds().origin;
    // This must be worked out before the clip view takes its new frame. With origin 300 and height
    // growing from 200 to 250, the origin becomes 250 and the top in view stays at 500.
    if (documentView() && !clip_->isFlipped())
        origin.y += clip_->frame().height() - frame().height();
    clip_->setFrame(Rect(PointZero, frame().size));
    if (scroller_)
        scroller_->setFrame(Rect(frame().width() - Scroller::kWidth, 0, Scroller::kWidth, frame().height()));
    clip_->scrollToPoint(origin);
    reflectScrolledClipView();
}

void ScrollView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    if (clip_) tile();
}

void ScrollView::reflectScrolledClipView() {
    View* doc = documentView();
    if (!scroller_ || !doc) return;
    double docH = doc->frame().height(), clipH = contentSize().height;
    double range = docH - clipH;
    scroller_->setKnobProportion(docH > 0 ? clipH / docH : 1);
    // The share t counts from the document's lowest y, while the scroller counts from its top. For
    // a y-up document of 500, a clip of 200 and origin 300, t is 1 and the knob value 0.
    double t = range > 0 ? (clip_->bounds().origin.y - doc->frame().minY()) / range : 0;
    scroller_->setFloatValue(clip_->isFlipped() || range <= 0 ? t : 1 - t);
}

void ScrollView::scrollToPoint(Point point) {
    clip_->scrollToPoint(point);
    reflectScrolledClipView();
}

// The knob's position becomes the clip view's.
bool ScrollView::tryToPerform(std::string_view action, Object* sender) {
    if (action != kScrollerAction || sender != scroller_) return false;
    if (View* doc = documentView()) {
        double range = std::max(0.0, doc->frame().height() - contentSize().height);
        double t = clip_->isFlipped() ? scroller_->floatValue() : 1 - scroller_->floatValue();
        // Moves the clip view directly, leaving the knob where the drag put it. For a y-up
        // document with range 300, a value of 0.25 gives t 0.75 and an origin 225 above the
        // document's lowest y.
        clip_->scrollToPoint({clip_->bounds().origin.x, doc->frame().minY() + range * t});
    }
    return true;
}

void ScrollView::scrollWheel(const Event& event) {
    // Turning the wheel away shows what lies above.
    Point o = clip_->bounds().origin;
    // A vertical delta of 1 moves 20 points toward the top, which is a smaller y in a flipped
    // document and a larger one otherwise. Overshoot is clamped by the clip view.
    double up = event.scrollingDeltaY * kLineScroll;
    scrollToPoint({o.x - event.scrollingDeltaX * kLineScroll, clip_->isFlipped() ? o.y - up : o.y + up});
}

}  // namespace platform::ui
