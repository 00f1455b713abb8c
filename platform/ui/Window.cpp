/*
 * Maps a y-up window model with a delegate onto a Qt top-level widget. Calls such as close() or
 * toggleFullScreen() start a Qt operation, and the event handlers do the follow-up: resizeEvent()
 * lays out the content before reporting the size, changeEvent() reapplies the size limits and
 * reports full screen, and closeEvent() posts the notification. A live resize is held as a flag
 * plus a single-shot timer, shared by resizeEvent() and endLiveResize(). The delegate is optional
 * and is tested before it is called.
 */
#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cmath>

#include "platform/QtBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Screen.h"

namespace platform::ui {
namespace {

// Steps of a resize driven by the window manager arrive without a release;
// this long a pause ends the live resize.
constexpr int kLiveResizeQuietMs = 300;

}  // namespace

Window::Window(const Rect& contentRect, unsigned styleMask) : styleMask_(styleMask) {
    Qt::WindowFlags flags = Qt::Window;
    if (!(styleMask & TitledWindowMask)) flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);
    // Closing only hides the window; whoever holds it must still delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(roundedToPixels(Screen::toQtGlobal(contentRect)));
    // During construction the virtual layoutChrome() and chromeHeight() resolve to this class, so
    // a subclass's chrome is not yet counted in this first layout.
    setContentView(new View(Rect(PointZero, contentRect.size)));
    liveResizeEnd_.setSingleShot(true);
    liveResizeEnd_.setInterval(kLiveResizeQuietMs);
    QObject::connect(&liveResizeEnd_, &QTimer::timeout, this, [this] { endLiveResize(); });
}

Window::~Window() = default;

void Window::setContentView(View* view) {
    // Without this test, setting the current view again would delete it and then use it. Passing
    // null deletes the old view and leaves the window without one.
    if (view == contentView_) return;
    delete contentView_;
    contentView_ = view;
    if (!view) return;
    view->setParent(this);
    // Qt hides a widget when its parent changes, so its visibility has to be set again.
    view->setVisible(!view->isHidden());
    layoutChrome();
    view->windowDidChange();
}

UndoManager& Window::undoManager() {
    if (delegate_)
        if (UndoManager* given = delegate_->windowWillReturnUndoManager(*this)) return *given;
    return undoManager_;
}

void Window::makeFirstResponder(View* view) {
    if (view) return view->setFocus(Qt::OtherFocusReason);
    if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void Window::layoutChrome() {
    // The height is kept from going negative: a window 20 high with chrome of 28 gives a content
    // height of 0, not -8.
    if (contentView_) contentView_->setFrame(Rect(0, 0, width(), std::max(0.0, height() - chromeHeight())));
}

Rect Window::frame() const { return Screen::fromQtGlobal(QRectF(geometry())); }

// A hidden window hears of its new size only when it is shown; its chrome
// and content follow at once, so views sized from it meanwhile agree.
void Window::setFrame(const Rect& frame, bool display) {
    setGeometry(roundedToPixels(Screen::toQtGlobal(frame)));
    if (!isVisible()) layoutChrome();
    if (display) update();
}

void Window::setMinSize(Size size) {
    minSize_ = size;
    applySizeLimits();
}

void Window::setMaxSize(Size size) {
    maxSize_ = size;
    applySizeLimits();
}

void Window::applySizeLimits() {
    setMinimumSize(int(std::lround(minSize_.width)), int(std::lround(minSize_.height)));
    // The maximum is lifted in full screen whatever maxSize_ says. maxSize_ itself is kept, so
    // changeEvent() can bring the limit back by calling this again on leaving.
    if (maxSize_.isEmpty() || isFullScreen())
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        setMaximumSize(int(std::lround(maxSize_.width)), int(std::lround(maxSize_.height)));
}

void Window::setBackgroundColor(const Color& color) {
    backgroundColor_ = color;
    update();
}

void Window::makeKeyAndOrderFront() {
    orderFront();
    activateWindow();
}

void Window::orderFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
}

void Window::orderOut() { hide(); }

bool Window::isKeyWindow() const { return isActiveWindow(); }

void Window::performClose() {
    // The delegate is asked here because closeEvent() asks it only for spontaneous events. Calling
    // close() directly therefore skips the question.
    if (delegate_ && !delegate_->windowShouldClose(*this)) return;
    close();
}

void Window::close() { QWidget::close(); }

void Window::postWillClose() {
    NotificationCenter::defaultCenter().postNotificationName(kWindowWillCloseNotification, this);
}

void Window::miniaturize() { showMinimized(); }

void Window::zoom() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void Window::toggleFullScreen() {
    if (isFullScreen()) {
        showNormal();
    } else {
        // The limit must go before the switch, since changeEvent() lifts it only once the state
        // has changed and a maximum could keep the window from filling the screen.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
    }
}

bool Window::beginSheet(Window* sheet, std::function<void(int)> completion) {
    if (!sheet || sheet == this || sheet_) return false;
    sheet_ = sheet;
    sheetCompletion_ = std::move(completion);
    sheet->setWindowModality(Qt::WindowModal);
    // Forces the native window into being, as windowHandle() is null until then.
    sheet->winId();
    if (sheet->windowHandle()) sheet->windowHandle()->setTransientParent(windowHandle());
    // With y pointing up, maxY() is the top edge. For a window at (100, 100) sized 800 by 600
    // without chrome, a 400 by 200 sheet gets x = 500 - 200 = 300 and y = 700 - 200 = 500, so the
    // two tops meet.
    Rect mine = frame(), theirs = sheet->frame();
    sheet->setFrame(Rect(mine.midX() - theirs.width() / 2, mine.maxY() - chromeHeight() - theirs.height(),
                         theirs.width(), theirs.height()),
                    true);
    // The focus starts on the button Return clicks, where one takes it.
    for (QWidget* child : sheet->findChildren<QWidget*>()) {
        auto* button = dynamic_cast<Button*>(child);
        if (button && button->keyEquivalent() == "\r" && !button->refusesFirstResponder() && button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    sheet->makeKeyAndOrderFront();
    return true;
}

void Window::endSheet(Window* sheet, int returnCode) {
    if (!sheet || sheet != sheet_) return;
    // Cleared before the completion runs, so that the completion can begin another sheet;
    // beginSheet() refuses while sheet_ is set.
    sheet_ = nullptr;
    sheet->orderOut();
    sheet->setWindowModality(Qt::NonModal);
    if (auto completion = std::move(sheetCompletion_)) completion(returnCode);
}

void Window::addChildWindow(Window* child) {
    if (!child || child == this) return;
    // Reparenting can move and hides the window, so the geometry is saved first and put back
    // after. As a QObject child it is now deleted along with this window, unless it is removed
    // before.
    const QRect at = child->geometry();
    child->setParent(this, child->windowFlags() | Qt::Tool);
    child->setGeometry(at);
    child->show();
    child->raise();
}

void Window::removeChildWindow(Window* child) {
    // Only a direct child is parted. Afterwards no parent deletes it, so its owner must.
    if (!child || child->parentWidget() != this) return;
    const QRect at = child->geometry();
    child->setParent(nullptr, child->windowFlags());
    child->setGeometry(at);
}

std::vector<Window*> Window::childWindows() const {
    std::vector<Window*> children;
    // The content view is a child too, hence the type test. Attaching a sheet does not list it
    // here, because beginSheet() sets a transient parent and not a QObject parent.
    for (QObject* o : QObject::children())
        if (auto* w = dynamic_cast<Window*>(o); w && w->isWindow()) children.push_back(w);
    return children;
}

void Window::beginLiveResize() { liveResizing_ = true; }

void Window::endLiveResize() {
    // Both the timer and a direct call can end the resize; the flag makes sure the delegate hears
    // of each one once.
    if (!liveResizing_) return;
    liveResizing_ = false;
    liveResizeEnd_.stop();
    if (delegate_) delegate_->windowDidEndLiveResize(*this);
}

void Window::resizeEvent(QResizeEvent* event) {
    layoutChrome();
    // A size the window system sets from outside (a window manager's
    // keyboard or tiling resize, another program) comes without a press or
    // a release: it is a live resize that ends when its steps stop.
    if (event && event->spontaneous() && !liveResizing_) beginLiveResize();
    if (delegate_) delegate_->windowDidResize(*this);
    // Each step restarts the countdown: steps at 0, 100 and 200 ms end the resize at about 500 ms.
    // This also applies to a resize begun through beginLiveResize().
    if (liveResizing_) liveResizeEnd_.start();
}

void Window::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowFullScreen;
    bool now = windowState() & Qt::WindowFullScreen;
    // Minimising and maximising arrive as state changes too; only a flip of the full-screen bit
    // matters here.
    if (was == now) return;
    applySizeLimits();
    if (!delegate_) return;
    if (now)
        delegate_->windowDidEnterFullScreen(*this);
    else
        delegate_->windowDidExitFullScreen(*this);
}

void Window::closeEvent(QCloseEvent* event) {
    // A close asked by the window manager is the user's close button.
    if (event->spontaneous() && delegate_ && !delegate_->windowShouldClose(*this)) return event->ignore();
    // Programmatic closes and permitted window manager requests both pass here, so observers are
    // told while the window has not yet been hidden by this close.
    postWillClose();
    event->accept();
}

void Window::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, so that one is disregarded. Shift+Return is not
    // plain and goes to the base class.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    const char* key = !plain                                                          ? nullptr
                      : event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? "\r"
                      : event->key() == Qt::Key_Escape                                 ? "\x1b"
                                                                                       : nullptr;
    if (key && contentView_) {
        // Button has no meta-object of its own: the views are told apart by their type.
        for (QWidget* child : contentView_->findChildren<QWidget*>()) {
            auto* button = dynamic_cast<Button*>(child);
            if (!button || button->keyEquivalent() != key || !button->isEnabled() || !button->isVisibleTo(this))
                continue;
            // Accepted before the click, with a return right after it, so nothing here touches the
            // event, the button or the child list once the click has run.
            event->accept();
            button->performClick();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// A window made to let the desktop through (VisualEffectView.h) paints
// its background as clear as it is.
void Window::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool seeThrough = testAttribute(Qt::WA_TranslucentBackground);
    // Source mode replaces the pixels, alpha included, instead of blending the colour over what is
    // already there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), toQt(seeThrough ? backgroundColor_ : backgroundColor_.withAlpha(1)));
}

void Window::mousePressEvent(QMouseEvent* event) {
    Point inWindow = fromQtTopLeft(event->position(), height());
    if (event->button() != Qt::LeftButton || isFullScreen() || !(movableByBackground_ || isDragArea(inWindow)))
        return event->ignore();
    event->accept();
    // When the window system takes over the move, dragOffset_ stays empty and the move and release
    // handlers ignore their events. Otherwise the window is dragged by hand: a press at (250, 130)
    // on a window at (200, 100) stores (50, 30), and a pointer at (260, 150) then puts the window
    // at (210, 120).
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void Window::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOffset_) return event->ignore();
    QPoint topLeft = event->globalPosition().toPoint() - *dragOffset_;
    // The top edge stays on the screen, where the window can be taken again.
    if (QScreen* s = screen()) topLeft.setY(std::max(topLeft.y(), s->availableGeometry().top()));
    move(topLeft);
}

void Window::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragOffset_) return event->ignore();
    // Ends the manual drag; later moves are ignored until a press stores a new offset.
    dragOffset_.reset();
}

}  // namespace platform::ui
