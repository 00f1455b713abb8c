/*
 * Works a window that draws its own title bar with simulated mouse events, then checks its
 * geometry and what its delegate heard. Window frames are y up from the bottom of the screen,
 * whereas Qt geometry and mouse points are y down. The fixture shows a 400 by 300 window whose top
 * is 200 points below the screen's top, sets a minimum size of 300 by 200 and attaches a spy that
 * counts the delegate calls.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TitleBarWindow.h"

using namespace platform;
using namespace platform::ui;

namespace {

struct Spy : WindowDelegate {
    int resizes = 0, liveResizeEnds = 0, fullScreenEnters = 0, fullScreenExits = 0;
    void windowDidResize(Window&) override { ++resizes; }
    void windowDidEndLiveResize(Window&) override { ++liveResizeEnds; }
    void windowDidEnterFullScreen(Window&) override { ++fullScreenEnters; }
    void windowDidExitFullScreen(Window&) override { ++fullScreenExits; }
};

class TitleBarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Screen::mainScreen().has_value());
        window.setMinSize({300, 200});
        window.setDelegate(&spy);
        window.makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* button(TitleBarWindow::WindowButton b) { return window.standardWindowButton(b); }
    // Initialised before SetUp() runs, so a missing screen gives an empty Rect here and the
    // assertion there reports it. It must stay above window, whose frame is computed from it.
    Rect screen = Screen::mainScreen() ? Screen::mainScreen()->frame() : Rect();
    // The bottom edge is at height - 500 and the top edge 300 higher, at height - 200, which Qt
    // counts as y 200.
    TitleBarWindow window{Rect(100, screen.height() - 500, 400, 300)};
    Spy spy;
};

TEST_F(TitleBarWindowTest, FrameIsYUpOnTheScreenAndContentSitsBelowTheTitleBar) {
    EXPECT_EQ(window.frame(), Rect(100, screen.height() - 500, 400, 300));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(100, 200));
    EXPECT_EQ(window.contentView()->frame(), Rect(0, 0, 400, 300 - window.titleBarHeight()));
    window.setTitleBarHeight(40);
    // The content gets what the title bar leaves: 300 - 40 = 260.
    EXPECT_EQ(window.contentView()->frame().height(), 260);
    auto* bar = new View();
    window.setTitleBarView(bar);
    EXPECT_EQ(bar->frame(), Rect(0, 0, 400, 40));
    // With centring off, the two margins alone place the buttons.
    window.setCenterTrafficLightButtons(false);
    window.setTrafficLightButtonsTopMargin(3);
    window.setTrafficLightButtonsLeftMargin(7);
    EXPECT_EQ(button(TitleBarWindow::WindowButton::Close)->geometry().topLeft(), QPoint(7, 3));
}

TEST_F(TitleBarWindowTest, DraggingTheTitleBarMovesTheWindowButNotAboveTheScreenTop) {
    QWidget* bar = window.titleBarView();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(bar, QPoint(230, 30));
    // The pointer went 30 right and 20 down from the press, so the corner goes from 100,200 to
    // 130,220.
    EXPECT_EQ(window.geometry().topLeft(), QPoint(130, 220));
    QTest::mouseMove(bar, QPoint(200, -1000));
    // The limit is the available area, which leaves out a system menu bar or panel, not the bare
    // screen edge.
    EXPECT_EQ(window.geometry().top(), QGuiApplication::primaryScreen()->availableGeometry().top());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(200, 10));
}

TEST_F(TitleBarWindowTest, ResizingByTheEdgeStopsAtTheMinimumAndEndsTheLiveResizeOnRelease) {
    // Two points in from the right edge lies on the resize grip, which is 5 points wide.
    QWidget* right = window.childAt(window.width() - 2, 150);
    ASSERT_NE(right, nullptr);
    int before = spy.resizes;
    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(2, 2));
    // From x 2 to x 52 is 50 points, so the width grows from 400 to 450.
    QTest::mouseMove(right, QPoint(52, 2));
    EXPECT_EQ(window.width(), 450);
    // Far past the left edge; the width stops at the minimum of 300 set by the fixture.
    QTest::mouseMove(right, QPoint(-500, 2));
    EXPECT_EQ(window.width(), 300);
    // The button is still down, so the live resize has not ended although the size has changed
    // several times.
    EXPECT_EQ(spy.liveResizeEnds, 0);
    QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(-500, 2));
    EXPECT_GT(spy.resizes, before);
    EXPECT_EQ(spy.liveResizeEnds, 1);
    EXPECT_EQ(window.contentView()->frame().width(), 300);
}

TEST_F(TitleBarWindowTest, EdgeGripsRunBetweenCornerSquares) {
    struct Case {
        QPoint at;
        Qt::CursorShape cursor;
        QRect geometry;
    };
    // Corners are squares of 10 and edges are 5 thick, filling the gap between corners: 400 - 2 *
    // 10 = 380 across and 300 - 2 * 10 = 280 down. Opposite corners share a diagonal cursor.
    for (Case c : {Case{QPoint(1, 1), Qt::SizeFDiagCursor, QRect(0, 0, 10, 10)},
                   Case{QPoint(398, 298), Qt::SizeFDiagCursor, QRect(390, 290, 10, 10)},
                   Case{QPoint(398, 1), Qt::SizeBDiagCursor, QRect(390, 0, 10, 10)},
                   Case{QPoint(1, 150), Qt::SizeHorCursor, QRect(0, 10, 5, 280)},
                   Case{QPoint(398, 150), Qt::SizeHorCursor, QRect(395, 10, 5, 280)},
                   Case{QPoint(200, 1), Qt::SizeVerCursor, QRect(10, 0, 380, 5)},
                   Case{QPoint(200, 298), Qt::SizeVerCursor, QRect(10, 295, 380, 5)}}) {
        // childAt() returns the topmost child, so this also shows that the grips lie above the
        // title bar and the content.
        QWidget* grip = window.childAt(c.at);
        ASSERT_NE(grip, nullptr);
        EXPECT_EQ(grip->cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(grip->geometry(), c.geometry) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(TitleBarWindowTest, ButtonsCloseMinimiseAndGoFullScreen) {
    QTest::mouseClick(button(TitleBarWindow::WindowButton::Zoom), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(spy.fullScreenEnters, 1);
    // Leaves full screen again, so that the next click works on an ordinary window.
    window.toggleFullScreen();
    EXPECT_EQ(spy.fullScreenExits, 1);

    QTest::mouseClick(button(TitleBarWindow::WindowButton::Miniaturize), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(window.isMiniaturized());
    // Brings the window back from the minimised state before its close button is clicked.
    window.makeKeyAndOrderFront();

    const Window* closing = nullptr;
    Observation o = NotificationCenter::defaultCenter().addObserver(
        kWindowWillCloseNotification, [&](const Notification& n) { closing = std::any_cast<Window*>(n.object); });
    QTest::mouseClick(button(TitleBarWindow::WindowButton::Close), Qt::LeftButton, {}, QPoint(6, 6));
    // The window is a member of the fixture, so closing it hides it and the object can still be
    // examined.
    EXPECT_EQ(closing, &window);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
