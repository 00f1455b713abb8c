/*
 * Lays out, paints and feeds events to a tree of views that are Qt widgets underneath. Frames,
 * bounds and rotation are kept in the layer's own coordinates, and each change ends in
 * placeWidget(), which works out the Qt geometry from them and from the superview. Qt events are
 * turned into Event values and handed to virtual handlers through deliver(); a handler left at its
 * default marks the event as passed on, so Qt offers it to the parent widget. Enter and exit
 * reports come from comparing the pointer with stored inside flags, driven by the view's own Qt
 * events or by an application-wide filter. Painting goes background, own drawing, border, then the
 * subviews' shadows.
 */
#include "platform/ui/View.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

#include "platform/QtBridge.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform::ui {

Qt::CursorShape qtCursorShape(Cursor::Shape shape);  // Cursor.cpp

namespace {

uint32_t modifierFlagsFromQt(Qt::KeyboardModifiers m) {
    uint32_t flags = 0;
    if (m & Qt::ShiftModifier) flags |= ShiftKeyMask;
    if (m & Qt::ControlModifier) flags |= ControlKeyMask;
    if (m & Qt::AltModifier) flags |= AlternateKeyMask;
    if (m & Qt::MetaModifier) flags |= CommandKeyMask;
    return flags;
}

// Backspace becomes KeyCodeDelete and the Delete key KeyCodeForwardDelete. Keys not listed,
// letters among them, give KeyCodeUnknown and are told apart by the event's characters.
uint16_t keyCodeFromQt(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return KeyCodeReturn;
        case Qt::Key_Tab: return KeyCodeTab;
        case Qt::Key_Backspace: return KeyCodeDelete;
        case Qt::Key_Escape: return KeyCodeEscape;
        case Qt::Key_Delete: return KeyCodeForwardDelete;
        case Qt::Key_Left: return KeyCodeLeftArrow;
        case Qt::Key_Right: return KeyCodeRightArrow;
        case Qt::Key_Down: return KeyCodeDownArrow;
        case Qt::Key_Up: return KeyCodeUpArrow;
        default: return KeyCodeUnknown;
    }
}

// Successive presses of one button close together in time and place make
// one multi-click; Qt's own double-click event counts as the next press.
// A press that a view hands on reaches its superview as a copy of the same
// event (same type, time, place and button, no release between), and keeps
// the count it had.
struct PressSeen {
    QEvent::Type type = QEvent::None;  // None once the button is released
    ulong time = 0;
    QPointF place;
    Qt::MouseButton button = Qt::NoButton;
};
// Shared by all views, so a press handed from a subview to its superview is recognised.
// nextClickCount() fills it; mouseReleaseEvent() clears only the type, leaving time, place and
// button for judging the next press.
PressSeen lastPress;

// Gives 1 for a fresh press and one more for each press that continues the run. With an interval
// of 400 ms, presses at 1000 and 1200 ms up to 4 points apart give 1 and 2; a third at 1900 ms
// starts again at 1.
int nextClickCount(const QMouseEvent* e, bool qtDoubleClick) {
    static int count = 0;
    const PressSeen press{e->type(), e->timestamp(), e->globalPosition(), e->button()};
    const QPointF moved = press.place - lastPress.place;
    // The copy's place may be rounded to whole points.
    const bool samePlace = std::abs(moved.x()) < 1 && std::abs(moved.y()) < 1;
    // A real second press never matches here, because the release between them has set
    // lastPress.type to None. Without this return, each superview that receives the copy would
    // raise the count.
    if (press.type == lastPress.type && press.time == lastPress.time && samePlace && press.button == lastPress.button)
        return count;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool near = std::abs(moved.x()) <= 4 && std::abs(moved.y()) <= 4;
    // The times are unsigned, so a timestamp earlier than the last one wraps to a huge difference
    // and does not count as soon.
    const bool soon = press.time - lastPress.time <= ulong(interval);
    if (qtDoubleClick || (count > 0 && near && soon && press.button == lastPress.button))
        ++count;
    else
        count = 1;
    // Each press is measured against the one before it, not the first of the run, so a long run
    // may drift by more than 4 points in all.
    lastPress = press;
    return count;
}
// Set at the press and reused at the release, so that mouseUp carries the same click count as its
// mouseDown.
int lastClickCount = 1;

// A point of the view (Qt's local coordinates) in its window's, y-up.
Point locationInWindow(const View* view, QPointF qtLocal) {
    // The qualified call is needed because View::window() hides Qt's and returns a Window, which
    // is null in a plain Qt top level.
    QWidget* top = view->QWidget::window();
    return fromQtTopLeft(view->mapTo(top, qtLocal), top->height());
}

// An event of the type at a point of the view (Qt's local coordinates).
Event located(const View* view, EventType type, QPointF qtLocal) {
    // Fills only type, window and the two locations; click count, modifiers, key and scroll fields
    // are left for the caller.
    Event event;
    event.type = type;
    event.window = view->window();
    event.locationInWindow = locationInWindow(view, qtLocal);
    event.locationOnScreen = Screen::fromQtGlobal(view->mapToGlobal(qtLocal));
    return event;
}

// Links that are not local files are dropped, so filenames may be empty even though the drag
// carried URLs.
DraggingInfo draggingInfo(const View* view, const QDropEvent* e) {
    DraggingInfo info{{}, locationInWindow(view, e->position())};
    if (const QMimeData* mime = e->mimeData())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) info.filenames.push_back(url.toLocalFile().toStdString());
    return info;
}

}  // namespace

View::View(const Rect& frame) {
    // Qt then fills nothing behind the view, and whatever paintEvent() leaves unpainted shows the
    // parent.
    setAttribute(Qt::WA_NoSystemBackground);
    // Inside the constructor this runs View::setFrame, even when a derived class overrides it.
    setFrame(frame);
}

// Drives the owner-frame tracking areas from the pointer motion that reaches
// each window, which Qt does not pass through widgets that track no moves.
class PointerWatch : public QObject {
public:
    // Made on first use and never deleted, so a view destroyed late in shutdown can still call
    // forget(). The filter is installed only at that first call, so the application object must
    // exist by then.
    static PointerWatch& shared() {
        static PointerWatch* watch = [] {
            auto* w = new PointerWatch;
            if (qApp) qApp->installEventFilter(w);
            return w;
        }();
        return *watch;
    }
    // A view is listed once however many owner-frame areas it has, so one pointer event updates it
    // once.
    void watch(View* view) {
        if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
    }
    void forget(View* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

    // As a filter on the application it is offered events for every object; it keeps only pointer
    // events addressed to a native window, before Qt hands them to widgets. It always returns
    // false, so normal delivery goes on untouched.
    bool eventFilter(QObject* object, QEvent* e) override {
        if (!object->isWindowType() || views_.empty()) return false;
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseMove && type != QEvent::Leave && type != QEvent::Enter) return false;
        QPointF global = QCursor::pos();
        if (type == QEvent::MouseMove) global = static_cast<QMouseEvent*>(e)->globalPosition();
        if (type == QEvent::Enter) global = static_cast<QEnterEvent*>(e)->globalPosition();
        const std::vector<View*> views = views_;  // handlers may change the list
        for (View* v : views) {
            // A view deleted by an earlier handler was taken off views_ by its destructor, so this
            // lookup keeps v from being used after its deletion.
            if (std::find(views_.begin(), views_.end(), v) == views_.end()) continue;
            QWidget* top = v->QWidget::window();
            if (!top || static_cast<QObject*>(top->windowHandle()) != object) continue;
            const QPointF local = v->mapFromGlobal(global);
            // Leaving the window counts as outside wherever the cursor is. The watching view must
            // itself be visible, while the owner whose frame is watched need not be.
            const bool inside = type != QEvent::Leave && v->isVisible() && v->rect().contains(local.toPoint());
            v->updateTracking(local, inside, true);
        }
        return false;
    }

private:
    std::vector<View*> views_;
};

View::~View() { PointerWatch::shared().forget(this); }

// Null both for a detached view and for one whose parent is a plain Qt widget.
View* View::superview() const { return dynamic_cast<View*>(parentWidget()); }

// Back to front: Qt keeps children in stacking order and raise() moves a widget to the end. Child
// objects that are not views are left out.
std::vector<View*> View::subviews() const {
    std::vector<View*> views;
    for (QObject* child : children())
        if (auto* v = dynamic_cast<View*>(child)) views.push_back(v);
    return views;
}

// Takes off the bounds origin first, then turns y over unless flipped. With a height of 100 and a
// bounds origin of y 20, a y-up point at 50 lies 30 above the bottom edge, so at Qt y 70.
// fromQtLocal() undoes the steps in reverse.
QPointF View::toQtLocal(Point p) const {
    p = Point(p.x - boundsOrigin_.x, p.y - boundsOrigin_.y);
    return isFlipped() ? toQt(p) : toQtTopLeft(p, frame_.height());
}

Point View::fromQtLocal(QPointF q) const {
    Point p = isFlipped() ? fromQt(q) : fromQtTopLeft(q, frame_.height());
    return Point(p.x + boundsOrigin_.x, p.y + boundsOrigin_.y);
}

// Derives the Qt geometry from frame_, rotation_ and the superview's origin and height. In a y-up
// superview the result depends on that height, so it must run again whenever the superview is
// resized or the view gets a new parent.
void View::placeWidget() {
    QWidget* parent = parentWidget();
    Rect placed = frame_;
    if (rotation_ != 0) {
        Point c = frame_.center();
        // Moves the frame's centre to zero, turns, and moves back; the result is the bounding box.
        // A frame of 100 by 20 turned by 90 degrees takes a box of 20 by 100 about the same
        // centre.
        placed = AffineTransform::makeTranslation(-c.x, -c.y)
                     .concat(AffineTransform::makeRotation(degreesToRadians(rotation_)))
                     .concat(AffineTransform::makeTranslation(c.x, c.y))
                     .apply(frame_);
    }
    QRectF r = toQt(placed);
    if (View* s = superview()) {
        Rect shifted = placed.offsetBy(-s->boundsOrigin_.x, -s->boundsOrigin_.y);
        r = s->isFlipped() ? toQt(shifted) : toQtTopLeft(shifted, s->frame_.height());
    } else if (parent)
        r = toQtTopLeft(placed, parent->height());
    setGeometry(roundedToPixels(r));
}

void View::setFrameCenterRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    rotation_ = degrees;
    placeWidget();
    update();
}

void View::setBoundsOrigin(Point origin) {
    if (origin == boundsOrigin_) return;
    boundsOrigin_ = origin;
    // The subviews' frames stay as they are; only their widgets move, since placeWidget()
    // subtracts this origin.
    for (View* child : subviews()) child->placeWidget();
    update();
    if (postsBoundsChanges_)
        NotificationCenter::defaultCenter().postNotificationName(kViewBoundsDidChangeNotification, this);
}

// The new frame is stored before the subviews are told, because their resizing compares the old
// size passed in with the superview's current frame_. A mere move skips the resizing. The
// notification goes out last, when observers can read a settled layout.
void View::setFrame(const Rect& frame) {
    const Rect oldFrame = frame_;
    frame_ = frame;
    placeWidget();
    if (oldFrame.size != frame_.size)
        for (View* child : subviews()) child->resizeWithOldSuperviewSize(oldFrame.size);
    // Frames of y-up subviews hang from the bottom, so they move with the height.
    for (View* child : subviews()) child->placeWidget();
    if (postsFrameChanges_ && frame_ != oldFrame)
        NotificationCenter::defaultCenter().postNotificationName(kViewFrameDidChangeNotification, this);
}

// Spreads the change of the superview's size evenly over the flexible parts
// of each axis.
void View::resizeWithOldSuperviewSize(Size oldSize) {
    View* s = superview();
    if (!s || autoresizingMask_ == ViewNotSizable) return;
    // Works on one axis. If the superview grows by 30 and both margins and the size are flexible,
    // each share is 10: the origin moves by 10, the length grows by 10, and the far margin gets
    // the rest without being stored. With no flexible part nothing changes.
    auto axis = [](double& origin, double& length, double delta, bool minFlex, bool sizeFlex, bool maxFlex) {
        int n = int(minFlex) + int(sizeFlex) + int(maxFlex);
        if (n == 0 || delta == 0) return;
        double share = delta / n;
        if (minFlex) origin += share;
        // A superview shrinking by more than the view can give stops the length at 0, not below.
        if (sizeFlex) length = std::max(0.0, length + share);
    };
    Rect f = frame_;
    axis(f.origin.x, f.size.width, s->frame_.width() - oldSize.width, autoresizingMask_ & ViewMinXMargin,
         autoresizingMask_ & ViewWidthSizable, autoresizingMask_ & ViewMaxXMargin);
    axis(f.origin.y, f.size.height, s->frame_.height() - oldSize.height, autoresizingMask_ & ViewMinYMargin,
         autoresizingMask_ & ViewHeightSizable, autoresizingMask_ & ViewMaxYMargin);
    // Going through the virtual setFrame() carries the resize on to this view's own subviews and
    // to overrides.
    setFrame(f);
}

// Adding a view already here only raises it and sends no move callbacks. The old window has to be
// read before setParent(), after which it can no longer be found.
void View::addSubview(View* view) {
    if (!view || view == this) return;
    const bool moved = view->parentWidget() != this;
    const Window* before = view->window();
    view->setParent(this);
    view->raise();
    view->placeWidget();
    // Qt hides a widget when it is given a new parent, so visibility is set again from hidden_.
    view->setVisible(!view->hidden_);
    if (moved) view->viewDidMoveToSuperview();
    if (moved) view->windowMayHaveChanged(before);
}

// The view is first put on top and then lowered if needed. A relativeTo that is null, the view
// itself or no subview of this one leaves it on top.
void View::addSubview(View* view, Ordering ordering, View* relativeTo) {
    addSubview(view);
    if (!relativeTo || relativeTo->superview() != this || relativeTo == view) return;
    if (ordering == Ordering::Below) return view->stackUnder(relativeTo);
    std::vector<View*> siblings = subviews();
    auto it = std::find(siblings.begin(), siblings.end(), relativeTo);
    // Qt can only stack under a widget, so above A means under A's next sibling. From A, B, C, V,
    // placing V above A puts it under B, giving A, V, B, C. If V already follows A, or A is last,
    // nothing is left to do.
    if (it + 1 != siblings.end() && *(it + 1) != view) view->stackUnder(*(it + 1));
}

// Does nothing without a parent. hidden_ is not touched, so adding the view again restores its
// visibility.
void View::removeFromSuperview() {
    if (!parentWidget()) return;
    const Window* before = window();
    setParent(nullptr);
    viewDidMoveToSuperview();
    windowMayHaveChanged(before);
}

void View::windowMayHaveChanged(const Window* before) {
    // The old window is only compared by address here, never read.
    if (window() != before) windowDidChange();
}

void View::windowDidChange() {
    // viewDidMoveToWindow() may delete the view, so the guard is checked before the subviews are
    // walked.
    QPointer<View> self(this);
    viewDidMoveToWindow();
    if (!self) return;
    for (View* child : subviews()) child->windowDidChange();
}

// A view counts as its own descendant, and a null argument gives false.
bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview())
        if (v == view) return true;
    return false;
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (View* child : subviews())
        if (View* found = child->viewWithTag(tag)) return found;
    return nullptr;
}

std::string View::toolTip() const { return QWidget::toolTip().toStdString(); }
void View::setToolTip(const std::string& text) { QWidget::setToolTip(QString::fromStdString(text)); }

void View::setHidden(bool hidden) {
    hidden_ = hidden;
    // Showing a widget without a parent would open it as a window of its own, so a detached view
    // only remembers the flag until addSubview() applies it.
    if (parentWidget()) setVisible(!hidden);
}

// Reads the views' own flags and not Qt's visibility, so a view whose window is not on screen does
// not count as hidden.
bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v; v = v->superview())
        if (v->hidden_) return true;
    return false;
}

void View::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    update();
}

void View::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void View::setBorder(double width, const Color& color) {
    borderWidth_ = width, borderColor_ = color;
    update();
}

void View::setShadow(std::optional<Shadow> shadow) {
    if (shadow) {
        // Infinite and NaN values become 0. The limit of 100 on the blur also bounds the painting
        // work: sigma is then at most 50, which makes 150 rings.
        auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
        shadow->offset = Size(finite(shadow->offset.width), finite(shadow->offset.height));
        shadow->blurRadius = std::clamp(finite(shadow->blurRadius), 0.0, 100.0);
    }
    shadow_ = shadow;
    // The superview paints the shadow, outside this view's widget, so it is the superview that has
    // to repaint.
    if (View* parent = superview()) parent->update();
}

// The shadows of the subviews that cast one, beneath them: rings of the
// subview's rounded frame growing outward, each as dark as a Gaussian blur
// of the frame's edge would be at that distance (sigma = blur radius / 2).
void View::paintSubviewShadows(QPainter& painter) {
    for (View* child : subviews()) {
        if (!child->shadow_ || child->isHidden() || child->frame_.isEmpty()) continue;
        const Shadow& sh = *child->shadow_;
        if (!(sh.color.alpha > 0)) continue;
        // The offset is y-up and Qt's y runs down, hence the minus sign. geometry() is already the
        // widget's place in the superview.
        const QRectF frame = QRectF(child->geometry()).translated(sh.offset.width, -sh.offset.height);
        // The floor keeps the division below away from zero, and a blur of 0 still gives one ring.
        const double sigma = std::max(sh.blurRadius / 2, 0.25);
        // Past three sigma less than 0.2 percent of the colour is left. The default blur of 3
        // gives sigma 1.5 and 5 rings, with shares of about 0.37 for the first and 0.001 for the
        // last.
        const int rings = int(std::ceil(3 * sigma));
        painter.save();
        painter.setBrush(Qt::NoBrush);
        for (int d = 0; d < rings; ++d) {
            const double middle = d + 0.5;
            const double share = 0.5 * std::erfc(middle / (sigma * std::sqrt(2.0)));
            QColor c = toQt(sh.color);
            c.setAlphaF(float(std::clamp(sh.color.alpha * share, 0.0, 1.0)));
            painter.setPen(QPen(c, 1));
            QPainterPath ring;
            // Rounded corners grow with the ring to stay parallel to the frame; square ones stay
            // square.
            const double radius = child->cornerRadius_ > 0 ? child->cornerRadius_ + middle : 0;
            ring.addRoundedRect(frame.adjusted(-middle, -middle, middle, middle), radius, radius);
            painter.drawPath(ring);
        }
        painter.restore();
    }
}

void View::setAlphaValue(double alpha) {
    if (std::isnan(alpha)) return;
    alphaValue_ = std::clamp(alpha, 0.0, 1.0);
    // Full opacity removes the effect, which Qt then deletes, so the view paints directly again.
    // Below 1 an existing effect is reused.
    if (alphaValue_ == 1) return setGraphicsEffect(nullptr);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) setGraphicsEffect(effect = new QGraphicsOpacityEffect);
    effect->setOpacity(alphaValue_);
}

void View::setNeedsDisplay(bool needed) {
    if (needed) update();
}

void View::display() { repaint(); }

ImageRef View::cachedImage() {
    if (frame_.size.isEmpty()) return nullptr;
    QImage picture = grab().toImage();
    if (picture.isNull()) return nullptr;
    // The picture has device pixels and the Image is given the size in points, so on a dense
    // screen it holds more pixels than points.
    return Image::fromQImage(picture, frame_.size);
}

// Reached only when no override draws. The flag is never cleared, so later paints skip the canvas;
// an override must not call this, or its own drawing would be left out.
void View::drawRect(GraphicsContext&, const Rect&) { drawsNothing_ = true; }

Window* View::window() const { return dynamic_cast<Window*>(QWidget::window()); }

// Goes through Qt coordinates of the top-level widget, so both views must be in the same window.
Point View::convertPointFromView(Point point, const View* from) const {
    QWidget* top = QWidget::window();
    QPointF inTop = from ? from->mapTo(top, from->toQtLocal(point)) : toQtTopLeft(point, top->height());
    return fromQtLocal(mapFrom(top, inTop));
}

Point View::convertPointToView(Point point, const View* to) const {
    QWidget* top = QWidget::window();
    QPointF inTop = mapTo(top, toQtLocal(point));
    return to ? to->fromQtLocal(to->mapFrom(top, inTop)) : fromQtTopLeft(inTop, top->height());
}

namespace {
// Converting between flipped and y-up views swaps which corner is lower, so the rectangle is
// rebuilt from both. Corners at y 70 and 50 give an origin of 50 and a height of 20.
Rect spanning(Point a, Point b) {
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
}  // namespace

Rect View::convertRectFromView(const Rect& rect, const View* from) const {
    return spanning(convertPointFromView(rect.origin, from), convertPointFromView({rect.maxX(), rect.maxY()}, from));
}

Rect View::convertRectToView(const Rect& rect, const View* to) const {
    return spanning(convertPointToView(rect.origin, to), convertPointToView({rect.maxX(), rect.maxY()}, to));
}

void View::addTrackingArea(const TrackingArea& area) {
    trackingAreas_.push_back(area);
    // insideArea_ runs parallel to trackingAreas_, index for index. Starting at false means a
    // pointer already inside is reported as entering at the next update.
    insideArea_.push_back(false);
    // Without this Qt reports moves only while a button is down.
    setMouseTracking(true);
    if ((area.options & TrackingOwnersFrame) && area.hasOwner) PointerWatch::shared().watch(this);
}

void View::removeAllTrackingAreas() {
    PointerWatch::shared().forget(this);
    trackingAreas_.clear();
    insideArea_.clear();
    if (cursorRects_.empty() && standingCursorRects_.empty()) setMouseTracking(false);
}

void View::removeTrackingAreasOwnedBy(const View* owner) {
    // Runs backwards so that erasing does not shift entries still to be looked at. Both lists lose
    // the same index to stay parallel.
    for (size_t i = trackingAreas_.size(); i-- > 0;)
        if (trackingAreas_[i].hasOwner && trackingAreas_[i].owner.data() == owner) {
            trackingAreas_.erase(trackingAreas_.begin() + long(i));
            insideArea_.erase(insideArea_.begin() + long(i));
        }
    if (std::none_of(trackingAreas_.begin(), trackingAreas_.end(),
                     [](const TrackingArea& a) { return (a.options & TrackingOwnersFrame) && a.hasOwner; }))
        PointerWatch::shared().forget(this);
    if (trackingAreas_.empty() && cursorRects_.empty() && standingCursorRects_.empty()) setMouseTracking(false);
}

void View::addCursorRect(const Rect& rect, const Cursor& cursor) {
    if (rect.isEmpty() || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()))
        return;
    const CursorRect added{rect.standardized(), cursor};
    // While resetCursorRects() runs, rects join the list that updateCursor() rebuilds each time;
    // at other times they join the standing ones.
    if (declaringCursorRects_) return cursorRects_.push_back(added);
    for (const CursorRect& r : standingCursorRects_)
        if (r.rect == added.rect && r.cursor == added.cursor) return;
    standingCursorRects_.push_back(added);
    setMouseTracking(true);
}

void View::discardCursorRects() {
    cursorRects_.clear();
    // Called from within resetCursorRects(), it drops only the rects declared so far in this
    // round.
    if (!declaringCursorRects_) standingCursorRects_.clear();
}

std::vector<CursorRect> View::cursorRects() const {
    std::vector<CursorRect> all = standingCursorRects_;
    all.insert(all.end(), cursorRects_.begin(), cursorRects_.end());
    return all;
}

// Asks the view for its rects afresh, finds the topmost one under the pointer and sets its shape.
// unsetCursor() is called only if a rect was showing, so a cursor set on the widget by other means
// is left alone.
void View::updateCursor(QPointF qtLocal) {
    cursorRects_.clear();
    declaringCursorRects_ = true;
    resetCursorRects();
    declaringCursorRects_ = false;
    const std::vector<CursorRect> rects = cursorRects();
    if (rects.empty()) {
        if (shownCursorRect_ >= 0) unsetCursor();
        shownCursorRect_ = -1;
        return;
    }
    setMouseTracking(true);  // later moves over the view keep the shape right
    const Point p = fromQtLocal(qtLocal);
    int hit = -1;
    // Searched from the end, so the last declared wins, and declared rects win over standing ones,
    // which cursorRects() puts first.
    for (int i = int(rects.size()) - 1; i >= 0 && hit < 0; --i)
        if (rects[size_t(i)].rect.contains(p)) hit = i;
    if (hit < 0) {
        if (shownCursorRect_ >= 0) unsetCursor();
        shownCursorRect_ = -1;
        return;
    }
    const Cursor::Shape shape = rects[size_t(hit)].cursor.shape();
    // The second test catches a shape changed by someone else while the pointer stayed in the same
    // rect.
    if (hit != shownCursorRect_ || cursor().shape() != qtCursorShape(shape)) {
        setCursor(QCursor(qtCursorShape(shape)));
        Cursor::yieldToView(shape);
    }
    shownCursorRect_ = hit;
}

// These defaults only raise the flag that deliver() reads. For mouseEntered and mouseExited it has
// no effect, as updateTracking() calls them directly.
void View::mouseDown(const Event&) { passedOn_ = true; }
void View::mouseDragged(const Event&) { passedOn_ = true; }
void View::mouseUp(const Event&) { passedOn_ = true; }
void View::rightMouseDown(const Event&) { passedOn_ = true; }
void View::rightMouseUp(const Event&) { passedOn_ = true; }
void View::mouseMoved(const Event&) { passedOn_ = true; }
void View::mouseEntered(const Event&) { passedOn_ = true; }
void View::mouseExited(const Event&) { passedOn_ = true; }
void View::scrollWheel(const Event&) { passedOn_ = true; }
void View::keyDown(const Event&) { passedOn_ = true; }
void View::keyUp(const Event&) { passedOn_ = true; }

void View::registerForDraggedTypes(const std::vector<std::string>& types) {
    // A list without the file names type turns drops off again.
    setAcceptDrops(std::find(types.begin(), types.end(), kFilenamesPboardType) != types.end());
}

DragOperation View::draggingEntered(const DraggingInfo&) { return DragOperation::None; }
void View::draggingExited() {}
bool View::prepareForDragOperation(const DraggingInfo&) { return true; }
bool View::performDragOperation(const DraggingInfo&) { return false; }

void View::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF all(0, 0, width(), height());
    QRect dirtyQt = event->rect();
    if (rotation_ != 0) {
        // The unturned content, turned about the centre of the bounding box
        // the widget occupies (y down here, so counter-clockwise is negative).
        all = QRectF(0, 0, frame_.width(), frame_.height());
        // Read from the last step to the first: the frame's centre moves to zero, is turned, and
        // moves to the widget's centre. For 100 by 20 turned by 90 degrees, that is from (50, 10)
        // to (10, 50).
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(-rotation_);
        painter.translate(-frame_.width() / 2, -frame_.height() / 2);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        dirtyQt = all.toAlignedRect();
    }
    auto rounded = [&](QRectF r) {
        QPainterPath path;
        path.addRoundedRect(r, cornerRadius_, cornerRadius_);
        return path;
    };
    if (backgroundColor_) painter.fillPath(rounded(all), toQt(*backgroundColor_));
    if (!drawsNothing_ && !frame_.isEmpty()) {
        const double scale = devicePixelRatioF();
        // Rounded up so that no fraction of a pixel is cut off: 10.3 points at scale 2 need 21
        // pixels.
        QImage pixels(QSize(int(std::ceil(frame_.width() * scale)), int(std::ceil(frame_.height() * scale))),
                      Image::kFormat);
        pixels.fill(Qt::transparent);
        Image canvas(pixels, frame_.size);
        {
            GraphicsContext context(canvas, isFlipped());
            // Shifts the drawing so that the bounds origin falls on the view's corner; the dirty
            // rectangle is moved the opposite way into the same coordinates.
            context.translate(-boundsOrigin_.x, -boundsOrigin_.y);
            QRectF r(dirtyQt);
            Rect dirty = isFlipped() ? fromQt(r) : fromQtTopLeft(r, frame_.height());
            drawRect(context, dirty.offsetBy(boundsOrigin_.x, boundsOrigin_.y));
        }
        // Tested again because the drawRect() call just made may have been the default, which sets
        // the flag.
        if (!drawsNothing_) painter.drawImage(all, canvas.bitmap());
    }
    if (borderWidth_ > 0) {
        // A stroke lies half on each side of its path, so a border of 4 is drawn 2 points in and
        // covers exactly the outer 4.
        double inset = borderWidth_ / 2;
        painter.setPen(QPen(toQt(borderColor_), borderWidth_));
        painter.drawPath(rounded(all.adjusted(inset, inset, -inset, -inset)));
    }
    // The subviews' geometry is in unturned widget coordinates, which do not fit the turned
    // painter.
    if (rotation_ == 0) paintSubviewShadows(painter);
}

template <class Handler>
void View::deliver(QEvent* qtEvent, const Event& event, Handler handler) {
    // Cleared before the handler, so the flag tells of this event alone. An ignored mouse, wheel
    // or key event goes on to the parent widget, which is how the superview gets its turn.
    passedOn_ = false;
    (this->*handler)(event);
    qtEvent->setAccepted(!passedOn_);
}

namespace {

Event mouseEvent(const View* view, const QMouseEvent* e, EventType type, int clickCount) {
    Event event = located(view, type, e->position());
    event.clickCount = clickCount;
    event.modifierFlags = modifierFlagsFromQt(e->modifiers());
    return event;
}

}  // namespace

void View::mousePressEvent(QMouseEvent* e) { pressed(e, false); }
void View::mouseDoubleClickEvent(QMouseEvent* e) { pressed(e, true); }

void View::pressed(QMouseEvent* e, bool qtDoubleClick) {
    lastClickCount = nextClickCount(e, qtDoubleClick);
    if (e->button() == Qt::RightButton)
        return deliver(e, mouseEvent(this, e, EventType::RightMouseDown, lastClickCount), &View::rightMouseDown);
    if (e->button() == Qt::LeftButton)
        return deliver(e, mouseEvent(this, e, EventType::LeftMouseDown, lastClickCount), &View::mouseDown);
    e->ignore();
}

void View::mouseReleaseEvent(QMouseEvent* e) {
    lastPress.type = QEvent::None;
    if (e->button() == Qt::RightButton)
        return deliver(e, mouseEvent(this, e, EventType::RightMouseUp, lastClickCount), &View::rightMouseUp);
    if (e->button() == Qt::LeftButton)
        return deliver(e, mouseEvent(this, e, EventType::LeftMouseUp, lastClickCount), &View::mouseUp);
    e->ignore();
}

void View::mouseMoveEvent(QMouseEvent* e) {
    // A held left button comes first, even with the right one down too. Cursor and tracking
    // updates wait until no drag is going on.
    if (e->buttons() & Qt::LeftButton)
        return deliver(e, mouseEvent(this, e, EventType::LeftMouseDragged, 0), &View::mouseDragged);
    if (e->buttons() & Qt::RightButton) return e->ignore();
    updateCursor(e->position());
    updateTracking(e->position(), rect().contains(e->position().toPoint()));
    bool wantsMoves = std::any_of(trackingAreas_.begin(), trackingAreas_.end(),
                                  [](const TrackingArea& a) { return a.options & TrackingMouseMoved; });
    if (wantsMoves) return deliver(e, mouseEvent(this, e, EventType::MouseMoved, 0), &View::mouseMoved);
    // With no area asking for moves the event goes on to the superview, which may have one.
    e->ignore();
}

void View::enterEvent(QEnterEvent* e) {
    updateCursor(e->position());
    updateTracking(e->position(), true);
}
// The point only fills in the event's location; the false alone makes the pointer count as
// outside.
void View::leaveEvent(QEvent*) { updateTracking(QPointF(-1, -1), false); }

// Compares each area with its stored inside flag and reports only changes. Every area has one
// driver: owner-frame areas answer PointerWatch and the rest the view's own Qt events, so no
// crossing is reported twice.
void View::updateTracking(QPointF qtLocal, bool inside, bool ownersFramesOnly) {
    Event event = located(this, EventType::MouseEntered, qtLocal);
    Point p = fromQtLocal(qtLocal);
    for (size_t i = 0; i < trackingAreas_.size(); ++i) {
        const TrackingArea& area = trackingAreas_[i];
        if (!(area.options & TrackingMouseEnteredAndExited)) continue;
        const bool ownersFrame = (area.options & TrackingOwnersFrame) && area.hasOwner;
        // Owner frames follow the window's pointer alone (PointerWatch).
        if (ownersFrame != ownersFramesOnly) continue;
        View* told = area.hasOwner ? area.owner.data() : this;
        if (!told) continue;
        Rect r = area.rect;
        if (area.options & TrackingInVisibleRect) r = bounds();
        // The owner is a subview, so its frame is already in this view's coordinates. This choice
        // comes last and overrides the visible rectangle.
        if ((area.options & TrackingOwnersFrame) && area.hasOwner) r = told->frame();
        bool now = inside && r.contains(p);
        if (now == insideArea_[i]) continue;
        // Stored before the handler runs, so an update started from inside it does not report the
        // same crossing again.
        insideArea_[i] = now;
        event.type = now ? EventType::MouseEntered : EventType::MouseExited;
        // The handler may change the areas; read nothing of them after it.
        QPointer<View> self(this);
        if (now)
            told->mouseEntered(event);
        else
            told->mouseExited(event);
        if (!self || i >= trackingAreas_.size()) return;
    }
}

void View::wheelEvent(QWheelEvent* e) {
    Event event = located(this, EventType::ScrollWheel, e->position());
    event.modifierFlags = modifierFlagsFromQt(e->modifiers());
    // Wheel steps of 120 are one line; y-up, so scrolling up is positive.
    event.scrollingDeltaX = e->angleDelta().x() / 120.0;
    // Finer wheels send parts of a step: 30 gives 0.25, so handlers must expect fractions.
    event.scrollingDeltaY = e->angleDelta().y() / 120.0;
    deliver(e, event, &View::scrollWheel);
}

namespace {
// Carries no pointer location. The characters are empty for keys that produce no text, such as a
// modifier alone.
Event keyEvent(const View* view, const QKeyEvent* e, EventType type) {
    Event event;
    event.type = type;
    event.window = view->window();
    event.keyCode = keyCodeFromQt(e->key());
    event.characters = e->text().toStdString();
    event.modifierFlags = modifierFlagsFromQt(e->modifiers());
    return event;
}
}  // namespace

void View::keyPressEvent(QKeyEvent* e) { deliver(e, keyEvent(this, e, EventType::KeyDown), &View::keyDown); }
void View::keyReleaseEvent(QKeyEvent* e) { deliver(e, keyEvent(this, e, EventType::KeyUp), &View::keyUp); }

void View::dragEnterEvent(QDragEnterEvent* e) {
    // Only None matters here: Copy and Every both accept the action the drag source proposed.
    if (draggingEntered(draggingInfo(this, e)) == DragOperation::None) return e->ignore();
    e->acceptProposedAction();
}

void View::dragLeaveEvent(QDragLeaveEvent*) { draggingExited(); }

void View::dropEvent(QDropEvent* e) {
    DraggingInfo info = draggingInfo(this, e);
    // performDragOperation() runs only if the preparation agreed. Its default answers false, so a
    // view that does not override it refuses the drop.
    if (prepareForDragOperation(info) && performDragOperation(info))
        e->acceptProposedAction();
    else
        e->ignore();
}

}  // namespace platform::ui
