/*
 * Builds a window's own frame out of child widgets: a title bar container with three buttons, an
 * optional menu strip and up to eight resize grips. The constructor creates the parts and
 * layoutChrome places them all, so changes of height, menu or full-screen state have to pass
 * through it. View frames here count y from the bottom, while the menu bar and the grips use Qt's
 * top-left origin. Button presses call back into the window, and grips drive its geometry directly
 * when the system does not take over the resize.
 */
#include "platform/ui/TitleBarWindow.h"

#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"

namespace platform::ui {
namespace {

constexpr double kButtonSize = 12, kButtonGap = 8;
constexpr int kGrip = 5, kCornerGrip = 10;

// The title bar drawn until the program installs its own.
class DefaultTitleBar final : public View {
public:
    // The window pointer is non-owning. Title and visibility are read at each paint, so a change
    // to either needs only a repaint.
    explicit DefaultTitleBar(const TitleBarWindow* window) : window_(window) {}
    bool isFlipped() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect&) override {
        context.setFillColor(Color::gray(0.16));
        context.fillRect(bounds());
        if (!window_->showsTitle()) return;
        QPainter& painter = context.painter();
        painter.setPen(QColor(210, 210, 210));
        painter.drawText(QRectF(0, 0, bounds().width(), bounds().height()), Qt::AlignCenter,
                         QString::fromStdString(window_->title()));
    }

private:
    const TitleBarWindow* window_;
};

// A round close, minimise or full-screen button; acts when released inside.
class WindowButtonView final : public View {
public:
    WindowButtonView(Color color, std::function<void()> action) : color_(color), action_(std::move(action)) {
        setFrameSize({kButtonSize, kButtonSize});
    }
    void drawRect(GraphicsContext& context, const Rect&) override {
        context.setFillColor(pressed_ ? Color(color_.red * 0.7, color_.green * 0.7, color_.blue * 0.7) : color_);
        context.fillEllipse(bounds().insetBy(0.5, 0.5));
    }
    void mouseDown(const Event&) override {
        pressed_ = true;
        setNeedsDisplay();
    }
    // Empty, so dragging off the button leaves it drawn as pressed and the release point alone
    // decides whether it acts.
    void mouseDragged(const Event&) override {}
    void mouseUp(const Event& event) override {
        pressed_ = false;
        setNeedsDisplay();
        // The action runs last, so no member is touched after it should the action tear down the
        // window.
        if (bounds().contains(convertPointFromView(event.locationInWindow, nullptr))) action_();
    }

private:
    Color color_;
    std::function<void()> action_;
    bool pressed_ = false;
};

// An edge or corner of the window that resizes it: through the window
// manager where there is one, by hand otherwise.
class ResizeGrip final : public QWidget {
public:
    ResizeGrip(Window* window, Qt::Edges edges) : QWidget(window), window_(window), edges_(edges) {
        bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge), vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // The main diagonal runs from top left to bottom right, and Qt's SizeFDiagCursor is
            // the one that points along it.
            bool mainDiagonal = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
            setCursor(mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else {
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        }
    }
    Qt::Edges edges() const { return edges_; }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The style mask is checked at each press, so a window that has lost its resizable flag
        // ignores the grips it was built with.
        if (e->button() != Qt::LeftButton || !(window_->styleMask() & ResizableWindowMask)) return e->ignore();
        window_->beginLiveResize();
        // If the system accepts the resize, byHand_ stays false and the move and release handlers
        // below leave the geometry alone.
        if (window_->windowHandle() && window_->windowHandle()->startSystemResize(edges_)) return;
        pressGlobal_ = e->globalPosition().toPoint();
        startGeometry_ = window_->geometry();
        byHand_ = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!byHand_) return;
        // Measured in global coordinates, as the grip itself moves with the window and local
        // positions would shift under the pointer. Working from the starting geometry also keeps
        // clamped moves from adding up.
        QPoint d = e->globalPosition().toPoint() - pressGlobal_;
        QRect g = startGeometry_;
        QSize lo = window_->minimumSize(), hi = window_->maximumSize();
        auto clampW = [&](int w) { return std::clamp(w, lo.width(), hi.width()); };
        auto clampH = [&](int h) { return std::clamp(h, lo.height(), hi.height()); };
        if (edges_ & Qt::RightEdge) g.setWidth(clampW(startGeometry_.width() + d.x()));
        if (edges_ & Qt::BottomEdge) g.setHeight(clampH(startGeometry_.height() + d.y()));
        if (edges_ & Qt::LeftEdge) {
            int w = clampW(startGeometry_.width() - d.x());
            // QRect::right() is left + width - 1, so the 1 is added back to keep the right edge
            // fixed. With left 100 and width 400, dragging 50 to the right gives w = 350 and left
            // = 500 - 350 = 150; a minimum width of 380 would stop it at 120.
            g.setLeft(startGeometry_.right() + 1 - w);
        }
        if (edges_ & Qt::TopEdge) {
            int h = clampH(startGeometry_.height() - d.y());
            g.setTop(startGeometry_.bottom() + 1 - h);
        }
        window_->setGeometry(g);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (byHand_) window_->endLiveResize();
        byHand_ = false;
    }

private:
    Window* window_;
    Qt::Edges edges_;
    QPoint pressGlobal_;
    QRect startGeometry_;
    bool byHand_ = false;
};

}  // namespace

TitleBarWindow::TitleBarWindow(const Rect& contentRect, unsigned styleMask)
    : Window(contentRect, styleMask & ~unsigned(TitledWindowMask)) {
    titleBar_ = new View();
    titleBar_->setParent(this);
    // Qt hides a widget when it is given a new parent, so it has to be shown again.
    titleBar_->setVisible(true);
    setTitleBarView(new DefaultTitleBar(this));

    const Color colors[3] = {Color::fromRGBA8(255, 95, 87), Color::fromRGBA8(254, 188, 46),
                             Color::fromRGBA8(40, 200, 64)};
    const std::function<void()> actions[3] = {[this] { performClose(); }, [this] { miniaturize(); },
                                              [this] { toggleFullScreen(); }};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new WindowButtonView(colors[i], actions[i]);
        titleBar_->addSubview(buttons_[i]);
    }
    // A hidden button keeps its slot, since layoutButtons advances past it: without a close
    // button, minimise stays second.
    if (!(styleMask & ClosableWindowMask)) buttons_[0]->setHidden(true);
    if (!(styleMask & MiniaturizableWindowMask)) buttons_[1]->setHidden(true);

    if (styleMask & ResizableWindowMask) {
        const Qt::Edges edges[8] = {Qt::LeftEdge,
                                    Qt::RightEdge,
                                    Qt::TopEdge,
                                    Qt::BottomEdge,
                                    Qt::TopEdge | Qt::LeftEdge,
                                    Qt::TopEdge | Qt::RightEdge,
                                    Qt::BottomEdge | Qt::LeftEdge,
                                    Qt::BottomEdge | Qt::RightEdge};
        // For a window built without the resizable flag the entries stay null, which layoutChrome
        // skips.
        for (int i = 0; i < 8; ++i) grips_[i] = new ResizeGrip(this, edges[i]);
    }
    setMainMenu(Application::sharedApplication().mainMenu());
    layoutChrome();
}

TitleBarWindow::~TitleBarWindow() = default;

void TitleBarWindow::setTitleBarHeight(double height) {
    titleBarHeight_ = std::max(0.0, height);
    layoutChrome();
}

void TitleBarWindow::setTitleBarView(View* view) {
    // Without this check, setting the current view again would delete it and then install the
    // dangling pointer.
    if (view == titleBarView_) return;
    delete titleBarView_;
    titleBarView_ = view;
    if (!view) return;
    view->setFrame(titleBar_->bounds());
    view->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    titleBar_->addSubview(view);
    // Puts the view beneath the buttons, which are its siblings in the container.
    view->lower();
}

void TitleBarWindow::setCenterTrafficLightButtons(bool centred) {
    centerButtons_ = centred;
    layoutButtons();
}

// The margin is stored at once but has an effect only while centring is off.
void TitleBarWindow::setTrafficLightButtonsTopMargin(double margin) {
    buttonsTop_ = margin;
    layoutButtons();
}

void TitleBarWindow::setTrafficLightButtonsLeftMargin(double margin) {
    buttonsLeft_ = margin;
    layoutButtons();
}

void TitleBarWindow::setShowsTitle(bool shows) {
    showsTitle_ = shows;
    if (titleBarView_) titleBarView_->setNeedsDisplay();
}

void TitleBarWindow::setMainMenu(Menu* menu) {
    if (!menu) {
        delete menuBar_;
        menuBar_ = nullptr;
    } else {
        if (!menuBar_) menuBar_ = new QMenuBar(this);
        menuBar_->clear();
        // The strip takes the menu's items as they are at this call; to pick up items added later,
        // set the menu again.
        for (const auto& item : menu->items()) menuBar_->addAction(item->qtAction());
        menuBar_->show();
    }
    layoutChrome();
}

// The space taken from the top of the window: a 32-point bar and a 22-point menu strip give 54, or
// 22 in full screen.
double TitleBarWindow::chromeHeight() const {
    if (isFullScreen()) return menuBar_ ? menuBar_->sizeHint().height() : 0;
    return titleBarHeight_ + (menuBar_ ? menuBar_->sizeHint().height() : 0);
}

void TitleBarWindow::layoutChrome() {
    if (!titleBar_) return Window::layoutChrome();
    // Full screen has no title bar: the buttons would have nothing to do.
    double barHeight = isFullScreen() ? 0 : titleBarHeight_;
    titleBar_->setHidden(barHeight == 0);
    // In a window 600 high with a 32-point bar, the bar's frame starts at y = 568 from the bottom,
    // while the menu strip below it starts at 32 from the top.
    titleBar_->setFrame(Rect(0, height() - barHeight, width(), barHeight));
    if (menuBar_) menuBar_->setGeometry(0, int(barHeight), width(), menuBar_->sizeHint().height());
    Window::layoutChrome();
    // Has to follow setFrame above, because the buttons are placed from the bar's new height.
    layoutButtons();
    bool edgesLive = !isFullScreen() && !isMaximized();
    for (QWidget* grip : grips_) {
        if (!grip) continue;
        Qt::Edges e = static_cast<ResizeGrip*>(grip)->edges();
        // In an 800 by 600 window the left edge grip is 5 by 580 at (0, 10), and the bottom-right
        // corner is 10 by 10 at (790, 590).
        bool sideX = e & (Qt::LeftEdge | Qt::RightEdge), sideY = e & (Qt::TopEdge | Qt::BottomEdge);
        // An edge runs between the corners; a corner is a square of its own.
        int w = !sideX ? width() - 2 * kCornerGrip : sideY ? kCornerGrip : kGrip;
        int h = !sideY ? height() - 2 * kCornerGrip : sideX ? kCornerGrip : kGrip;
        int x = e & Qt::LeftEdge ? 0 : e & Qt::RightEdge ? width() - w : kCornerGrip;
        int y = e & Qt::TopEdge ? 0 : e & Qt::BottomEdge ? height() - h : kCornerGrip;
        grip->setGeometry(x, y, w, h);
        grip->setVisible(edgesLive);
        // Keeps the grips above the title bar and content, which would otherwise take the presses
        // at the window's border.
        grip->raise();
    }
}

void TitleBarWindow::layoutButtons() {
    if (!titleBar_) return;
    double h = titleBar_->frame().height();
    double top = centerButtons_ ? (h - kButtonSize) / 2 : buttonsTop_;
    double x = buttonsLeft_;
    // Every entry must be set by now; the constructor fills the array before its first layout.
    for (View* button : buttons_) {
        // Turns a distance from the top into a y from the bottom. In a 32-point bar, centring
        // gives top = 10 and y = 10, while a top margin of 4 gives y = 16. With the default left
        // margin the buttons start at x = 10, 30 and 50.
        button->setFrame(Rect(x, h - top - kButtonSize, kButtonSize, kButtonSize));
        button->raise();
        x += kButtonSize + kButtonGap;
    }
}

// The menu strip is left out: at height 600 with a 32-point bar, only y from 568 up drags.
bool TitleBarWindow::isDragArea(Point inWindow) const {
    return !isFullScreen() && inWindow.y >= height() - titleBarHeight_;
}

}  // namespace platform::ui
