#pragma once
// A window: a top-level area with a content view, a y-up frame on the
// screen, size limits, a delegate and the usual ordering, closing,
// minimising, zooming and full-screen calls.
//
// Closing posts kWindowWillCloseNotification (object: the window) on the
// default centre. Frames are y-up screen coordinates (Screen.h) and cover
// the whole window; on a titled window the system's decorations lie outside.
// A window is painted opaque over its background colour, unless it was made
// to let the desktop through for a blur behind it (VisualEffectView.h);
// opacity and shadow are kept as asked but left to the window manager.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/ui/Object.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Window;

inline constexpr const char* kWindowWillCloseNotification = "NSWindowWillCloseNotification";

enum WindowStyleMask : unsigned {
    BorderlessWindowMask = 0,
    TitledWindowMask = 1,
    ClosableWindowMask = 2,
    MiniaturizableWindowMask = 4,
    ResizableWindowMask = 8,
};

// The collection behaviour that lets a window go full screen on its own space.
inline constexpr unsigned WindowCollectionBehaviorFullScreenPrimary = 128;

// Optional calls from a window; the window does not own its delegate.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowDidResize(Window&) {}
    virtual void windowDidEndLiveResize(Window&) {}
    virtual void windowDidEnterFullScreen(Window&) {}
    virtual void windowDidExitFullScreen(Window&) {}
    // The undo steps the window is to use; none: its own.
    virtual UndoManager* windowWillReturnUndoManager(Window&) { return nullptr; }
};

class Window : public QWidget, public Object {
public:
    // contentRect: y-up on the screen. A borderless window has no system
    // decorations (it may draw its own, see TitleBarWindow).
    Window(const Rect& contentRect, unsigned styleMask);
    ~Window() override;

    unsigned styleMask() const { return styleMask_; }
    // Without ResizableWindowMask the user cannot resize the window by its
    // edges; the program still can.
    void setStyleMask(unsigned mask) { styleMask_ = mask; }
    View* contentView() const { return contentView_; }
    // The window owns its content view.
    void setContentView(View* view);

    Rect frame() const;
    void setFrame(const Rect& frame, bool display);
    Size minSize() const { return minSize_; }
    Size maxSize() const { return maxSize_; }
    void setMinSize(Size size);
    // An empty size means no limit.
    void setMaxSize(Size size);

    std::string title() const { return windowTitle().toStdString(); }
    void setTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

    void makeKeyAndOrderFront();
    void orderFront();
    void orderOut();
    bool isVisible() const { return QWidget::isVisible(); }
    bool isKeyWindow() const;
    // Asks the delegate, then closes.
    void performClose();
    // Posts the will-close notification and hides the window.
    void close();
    void miniaturize();
    bool isMiniaturized() const { return QWidget::isMinimized(); }
    void zoom();
    bool isZoomed() const { return QWidget::isMaximized(); }
    void toggleFullScreen();
    bool isFullScreen() const { return QWidget::isFullScreen(); }

    // The view that takes the keys; none clears the window's focus.
    void makeFirstResponder(View* view);

    WindowDelegate* delegate() const { return delegate_; }
    void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool shadow) { hasShadow_ = shadow; }
    unsigned collectionBehavior() const { return collectionBehavior_; }
    void setCollectionBehavior(unsigned behavior) { collectionBehavior_ = behavior; }

    // Shows another window as this one's sheet: in front of it, modal to
    // it, centred just below its top. One sheet at a time: while one is
    // shown, another is refused (false).
    bool beginSheet(Window* sheet, std::function<void(int returnCode)> completion = {});
    // Hides the sheet and hands the code to its completion; a window that is
    // not this one's sheet is left alone.
    void endSheet(Window* sheet, int returnCode = 0);
    Window* attachedSheet() const { return sheet_; }

    // A child window moves with this one and stays in front of it; the
    // child is shown. Removing it makes it a window of its own again
    // (hidden as it is parted).
    void addChildWindow(Window* child);
    void removeChildWindow(Window* child);
    std::vector<Window*> childWindows() const;

    // The undo steps of everything in the window: the delegate's when it
    // gives some, else the window's own.
    UndoManager& undoManager();

    // Live resizing by the user: each step reports a resize; the resize ends
    // when the user lets go or, under a window manager, when steps stop. A
    // size set from outside the program is such a resize too.
    void beginLiveResize();
    void endLiveResize();

protected:
    // Height of what the window draws itself above the content view.
    virtual double chromeHeight() const { return 0; }
    // Places the window's own parts; the content view fills the rest.
    virtual void layoutChrome();
    // True where a press may drag the window though the background is not
    // movable (a title bar). Window coordinates, y-up.
    virtual bool isDragArea(Point) const { return false; }

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Return and Escape no view took: the enabled, shown button of that
    // key equivalent is clicked.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applySizeLimits();
    void postWillClose();

    unsigned styleMask_;
    View* contentView_ = nullptr;
    WindowDelegate* delegate_ = nullptr;
    Size minSize_, maxSize_;
    Color backgroundColor_ = Color::gray(0.93);
    bool opaque_ = true, movableByBackground_ = false, hasShadow_ = true;
    unsigned collectionBehavior_ = 0;
    bool closing_ = false;
    UndoManager undoManager_;
    bool liveResizing_ = false;
    QTimer liveResizeEnd_;
    std::optional<QPoint> dragOffset_;  // pointer minus window origin, while moved by hand
    QPointer<Window> sheet_;
    std::function<void(int)> sheetCompletion_;
};

}  // namespace platform::ui
