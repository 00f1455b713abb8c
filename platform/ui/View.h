#pragma once
// A view: a rectangle in its superview, drawn through the 2-D drawing layer,
// with subviews, a tag, a hidden state, layer-like background colour, corner
// radius and border, mouse, key and tracking-area events, autoresizing and
// file drops.
//
// Frames are y-up in the superview's coordinates unless the superview is
// flipped. A view is a QWidget underneath (owned by its superview, as Qt
// parents own children); only this layer touches the Qt side.
//
// Event methods pass the event on to the superview unless overridden, as
// the next responder would get it.

#include <QPointer>
#include <QWidget>

class QPainter;

#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Object.h"

namespace platform {
class GraphicsContext;
}

namespace platform::ui {

class Window;

enum AutoresizingMask : unsigned {
    ViewNotSizable = 0,
    ViewMinXMargin = 1,
    ViewWidthSizable = 2,
    ViewMaxXMargin = 4,
    ViewMinYMargin = 8,
    ViewHeightSizable = 16,
    ViewMaxYMargin = 32,
};

enum TrackingAreaOptions : unsigned {
    TrackingMouseEnteredAndExited = 1,
    TrackingMouseMoved = 2,
    TrackingInVisibleRect = 4,  // follows the bounds; the rect is ignored
    // Follows the owner's frame (the owner being a subview): a view that
    // watches its own place from its superview hears the pointer cross it
    // even while it is hidden or covered by views that take no pointer
    // moves, as the window's own pointer motion drives these areas.
    TrackingOwnersFrame = 8,
};

class View;

// A rectangle of a view (its coordinates) over which the pointer takes a shape.
struct CursorRect {
    Rect rect;
    Cursor cursor;
};

struct TrackingArea {
    Rect rect;  // in the view's coordinates
    unsigned options = TrackingMouseEnteredAndExited;
    // The view told of the crossings when hasOwner; otherwise the view the
    // area is on. An area whose owner has gone tells nobody.
    QPointer<View> owner;
    bool hasOwner = false;
};

// The drag type of file names dropped from a file manager.
inline constexpr const char* kFilenamesPboardType = "NSFilenamesPboardType";

enum class DragOperation { None, Copy, Every };

inline constexpr const char* kViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";
inline constexpr const char* kViewBoundsDidChangeNotification = "NSViewBoundsDidChangeNotification";

struct DraggingInfo {
    std::vector<std::string> filenames;  // local files of the drag, in order
    Point locationInWindow;
};

class View : public QWidget, public Object {
public:
    explicit View(const Rect& frame = {});
    ~View() override;

    virtual bool isFlipped() const { return false; }

    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }
    void setFrameSize(Size size) { setFrame({frame_.origin, size}); }
    // The view's own rectangle in its coordinates: the frame's size at the
    // bounds origin (zero unless moved, as a clip view moves it to scroll).
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    void setBoundsOrigin(Point origin);

    View* superview() const;
    std::vector<View*> subviews() const;
    // The superview owns its subviews. Adding puts the view on top of its
    // siblings unless placed relative to one of them.
    void addSubview(View* view);
    enum class Ordering { Below, Above };
    void addSubview(View* view, Ordering ordering, View* relativeTo);
    // Detaches the view; it then belongs to whoever holds it.
    void removeFromSuperview();
    // Called after the view has been added to a superview or removed from one.
    virtual void viewDidMoveToSuperview() {}
    // Called, on the view and on each of its subviews, after they have come
    // into a window, moved to another one or left theirs.
    virtual void viewDidMoveToWindow() {}
    bool isDescendantOf(const View* view) const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant with the tag, depth first.
    View* viewWithTag(int tag);

    // The help text shown when the pointer rests on the view; empty for none.
    std::string toolTip() const;
    void setToolTip(const std::string& text);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;

    // Layer-like look, drawn beneath the view's own drawing.
    void setBackgroundColor(std::optional<Color> color);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }
    void setBorder(double width, const Color& color);
    double borderWidth() const { return borderWidth_; }
    // A drop shadow cast by the view's rounded frame onto what lies behind
    // it, painted beside the view (never over its own content, so what the
    // view shows is not drawn again for it). The blur radius is in points;
    // none removes it.
    struct Shadow {
        Color color = Color::black(1.0 / 3);
        Size offset;
        double blurRadius = 3;
    };
    void setShadow(std::optional<Shadow> shadow);
    const std::optional<Shadow>& shadow() const { return shadow_; }
    // Opacity at which the view and its subviews are drawn, 0..1 (1 unless
    // set); a value that is not a number is ignored.
    void setAlphaValue(double alpha);
    double alphaValue() const { return alphaValue_; }

    void setNeedsDisplay(bool needed = true);
    // Draws the view now.
    void display();
    // The view and its subviews as they draw now, an image of the view's
    // size in points; none for an empty view.
    ImageRef cachedImage();
    // The view's own drawing, in its coordinates (y-up unless flipped).
    virtual void drawRect(GraphicsContext& context, const Rect& dirtyRect);

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    // Follows a change of the superview's size by the autoresizing mask.
    virtual void resizeWithOldSuperviewSize(Size oldSize);

    // Off unless set: a change of the frame (or of the bounds origin) then
    // posts kViewFrameDidChangeNotification (kViewBoundsDidChangeNotification)
    // on the default centre, the view (a View*) as its object.
    bool postsFrameChangedNotifications() const { return postsFrameChanges_; }
    void setPostsFrameChangedNotifications(bool posts) { postsFrameChanges_ = posts; }
    bool postsBoundsChangedNotifications() const { return postsBoundsChanges_; }
    void setPostsBoundsChangedNotifications(bool posts) { postsBoundsChanges_ = posts; }

    // The window the view is in, or null.
    Window* window() const;

    // `from` / `to` null means the window's coordinates.
    Point convertPointFromView(Point point, const View* from) const;
    Point convertPointToView(Point point, const View* to) const;
    Rect convertRectFromView(const Rect& rect, const View* from) const;
    Rect convertRectToView(const Rect& rect, const View* to) const;

    void addTrackingArea(const TrackingArea& area);
    void removeAllTrackingAreas();
    // Removes the areas that tell the owner.
    void removeTrackingAreasOwnedBy(const View* owner);
    const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }

    // Cursor rects. The view declares them in resetCursorRects(), which is
    // asked again whenever the pointer enters or moves over the view, so
    // they follow the view's state without being invalidated by hand. While
    // the pointer is over one of them (the last declared wins where they
    // overlap) the view shows its cursor; elsewhere over the view the
    // pointer is the arrow. Entering a rect also ends a Cursor::set()
    // shape, as the rect's own shape takes over.
    //
    // A rect added from outside resetCursorRects() stands until
    // discardCursorRects() is called from outside it; the declared ones lie
    // over the standing ones. Adding a standing rect twice keeps one.
    virtual void resetCursorRects() {}
    void addCursorRect(const Rect& rect, const Cursor& cursor);
    void discardCursorRects();
    // The standing rects, then those last declared.
    std::vector<CursorRect> cursorRects() const;

    // Frame-centre rotation, degrees counter-clockwise: the view paints its
    // content turned about its frame's centre and occupies the turned
    // frame's bounding box in its superview. frame() stays the unturned
    // rectangle. Pointer positions inside a turned view are not turned back
    // (meant for pictures and markers, which take no clicks themselves).
    double frameCenterRotation() const { return rotation_; }
    void setFrameCenterRotation(double degrees);

    virtual void mouseDown(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void scrollWheel(const Event& event);
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);

    // Drop destination. Only kFilenamesPboardType is known.
    void registerForDraggedTypes(const std::vector<std::string>& types);
    virtual DragOperation draggingEntered(const DraggingInfo& info);
    virtual void draggingExited();
    virtual bool prepareForDragOperation(const DraggingInfo& info);
    virtual bool performDragOperation(const DraggingInfo& info);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class Window;
    friend class PointerWatch;
    QPointF toQtLocal(Point p) const;
    Point fromQtLocal(QPointF p) const;
    void placeWidget();
    void pressed(QMouseEvent* event, bool qtDoubleClick);
    // viewDidMoveToWindow() down the view's tree when its window is not `before`.
    void windowMayHaveChanged(const Window* before);
    void windowDidChange();
    void updateTracking(QPointF qtLocal, bool inside, bool ownersFramesOnly = false);
    void updateCursor(QPointF qtLocal);
    void paintSubviewShadows(QPainter& painter);
    template <class Handler>
    void deliver(QEvent* qtEvent, const Event& event, Handler handler);

    Rect frame_;
    Point boundsOrigin_;
    int tag_ = 0;
    bool hidden_ = false;
    std::optional<Color> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    double alphaValue_ = 1;
    std::optional<Shadow> shadow_;
    Color borderColor_;
    unsigned autoresizingMask_ = ViewNotSizable;
    std::vector<TrackingArea> trackingAreas_;
    std::vector<bool> insideArea_;
    std::vector<CursorRect> cursorRects_;
    std::vector<CursorRect> standingCursorRects_;
    bool declaringCursorRects_ = false;
    bool postsFrameChanges_ = false, postsBoundsChanges_ = false;
    int shownCursorRect_ = -1;  // index of the rect under the pointer, -1 none
    double rotation_ = 0;
    bool drawsNothing_ = false;  // drawRect is not overridden
    bool passedOn_ = false;      // the last event went on to the next responder
};

}  // namespace platform::ui
