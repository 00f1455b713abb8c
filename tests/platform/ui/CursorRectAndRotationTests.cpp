#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;
using testing_support::pixelAt;

namespace {

// Left half: a resize cursor; a small square inside it: the open hand.
class Zones : public View {
public:
    using View::View;
    void resetCursorRects() override {
        addCursorRect(Rect(0, 0, 100, 100), Cursor::resizeLeftRightCursor());
        addCursorRect(Rect(20, 20, 20, 20), Cursor::openHandCursor());
    }
};

// Red on its left half (y up), so its turn shows in the pixels.
class HalfRed : public View {
public:
    using View::View;
    void drawRect(GraphicsContext& c, const Rect&) override {
        c.setFillColor(Color(1, 0, 0));
        c.fillRect(Rect(0, 0, bounds().width() / 2, bounds().height()));
    }
};

QPoint qtPoint(const View& v, double x, double y) { return QPoint(int(x), int(v.frame().height() - y)); }

}  // namespace

TEST(CursorRects, ThePointerTakesTheShapeOfTheRectUnderItWhileHovering) {
    Window window(Rect(0, 0, 300, 200), BorderlessWindowMask);
    auto* zones = new Zones(Rect(50, 50, 200, 100));
    window.contentView()->addSubview(zones);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Cursor::openHandCursor().set();  // a shape set before gives way to a rect's

    struct Case {
        double x, y;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {60, 50, Qt::SizeHorCursor},    // left half
        {30, 30, Qt::OpenHandCursor},   // the square, declared last, wins
        {150, 50, Qt::ArrowCursor},     // right half: no rect
        {10, 90, Qt::SizeHorCursor},
    };
    // Through the window system's entry, so Qt finds the widget under the
    // pointer and sends it enter and move events as it would for a user.
    QWindow* handle = window.windowHandle();
    QTest::mouseMove(handle, QPoint(5, 5));  // start outside the view
    for (const Case& c : cases) {
        QTest::mouseMove(handle, zones->mapTo(&window, qtPoint(*zones, c.x, c.y)));
        QApplication::processEvents();
        EXPECT_EQ(zones->cursor().shape(), c.shape) << c.x << "," << c.y;
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Cursor::current(), Cursor::Shape::ResizeLeftRight);
}

TEST(FrameCenterRotation, AViewTurnedAQuarterOccupiesItsTurnedBoxAndPaintsTurned) {
    Window window(Rect(0, 0, 200, 200), BorderlessWindowMask);
    auto* view = new HalfRed(Rect(70, 80, 40, 60));
    window.contentView()->addSubview(view);
    view->setFrameCenterRotation(90);
    EXPECT_EQ(view->frame(), Rect(70, 80, 40, 60));
    // Same centre (90, 110), sides exchanged; Qt's y runs down from the top.
    EXPECT_EQ(view->geometry(), QRect(60, 200 - 110 - 20, 60, 40));
    QImage shot = view->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(60, 40));
    // A quarter turn counter-clockwise takes the left half to the bottom.
    EXPECT_EQ(pixelAt(shot, 30, 35).r, 255);
    EXPECT_EQ(pixelAt(shot, 30, 5).a, 0);

    view->setFrameCenterRotation(0);
    EXPECT_EQ(view->geometry(), QRect(70, 200 - 80 - 60, 40, 60));
}
