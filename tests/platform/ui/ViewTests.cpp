/*
 * Checks a view's layout, coordinate conversion, subview tree, press routing and painting through
 * results a caller can observe: frames, Qt geometry, recorded click counts and grabbed pixels.
 * Frames count y from the bottom while Qt counts from the top, so many expected values are a flip
 * worked out by hand. The layout tests resize bare views, but the tests that click or grab pixels
 * first show a borderless window and wait until it is exposed. Children are made with new and
 * handed over by addSubview; the one test that detaches a child deletes it itself.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace platform::ui;

namespace {

// As a superview it counts its children's y from the top, as Qt does, so their frames need no
// flip.
class FlippedView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

// Fills its lower half (y-up) red.
class LowerHalfView : public View {
public:
    using View::View;
    void drawRect(GraphicsContext& c, const Rect&) override {
        c.setFillColor(Color(1, 0, 0));
        // With y-up, y = 0 is the bottom edge. The upper half is left unpainted, so the pixel
        // tests can see what lies underneath it.
        c.fillRect(Rect(0, 0, bounds().width(), bounds().height() / 2));
    }
};

TEST(View, FramesAreYUpUnlessTheSuperviewIsFlipped) {
    View parent(Rect(0, 0, 200, 100));
    auto* child = new View(Rect(10, 20, 30, 40));
    parent.addSubview(child);
    // Qt's y is the superview's height less the frame's y and height: 100 - 20 - 40 = 40.
    EXPECT_EQ(child->geometry(), QRect(10, 100 - 20 - 40, 30, 40));
    EXPECT_EQ(child->frame(), Rect(10, 20, 30, 40));

    // A taller superview keeps the child's distance from its bottom.
    parent.setFrameSize({200, 150});
    // The frame's y of 20 is what stays fixed, so the Qt y has to move from 40 to 90.
    EXPECT_EQ(child->geometry().y(), 150 - 20 - 40);

    FlippedView flipped(Rect(0, 0, 200, 100));
    auto* top = new View(Rect(10, 20, 30, 40));
    flipped.addSubview(top);
    EXPECT_EQ(top->geometry(), QRect(10, 20, 30, 40));
}

TEST(View, AutoresizingSpreadsTheChangeOverFlexibleParts) {
    View parent(Rect(0, 0, 100, 100));
    auto* fill = new View(Rect(0, 0, 100, 100));
    fill->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    auto* pinnedTopRight = new View(Rect(80, 80, 10, 10));
    // The left and bottom margins alone may grow, so they take the whole change: x is 80 + 100 =
    // 180 and y is 80 + 50 = 130. The gaps of 10 at the right and top stay.
    pinnedTopRight->setAutoresizingMask(ViewMinXMargin | ViewMinYMargin);
    auto* centred = new View(Rect(40, 40, 20, 20));
    // Two flexible margins share the 100 points of extra width, 50 each, so x becomes 90. No
    // vertical flag is set, so y stays 40.
    centred->setAutoresizingMask(ViewMinXMargin | ViewMaxXMargin);
    parent.addSubview(fill);
    parent.addSubview(pinnedTopRight);
    parent.addSubview(centred);
    // The children must be in place before this call, because it is the change of size that gets
    // spread over them.
    parent.setFrameSize({200, 150});
    EXPECT_EQ(fill->frame(), Rect(0, 0, 200, 150));
    EXPECT_EQ(pinnedTopRight->frame(), Rect(180, 130, 10, 10));
    EXPECT_EQ(centred->frame(), Rect(90, 40, 20, 20));
}

TEST(View, ConvertsPointsThroughTheWindow) {
    Window window(Rect(100, 100, 300, 200), BorderlessWindowMask);
    auto* a = new View(Rect(50, 50, 100, 100));
    auto* b = new View(Rect(10, 10, 20, 20));
    window.contentView()->addSubview(a);
    a->addSubview(b);
    // A null view stands for the window's coordinates: 5 + 10 + 50 = 65. The window's own origin
    // of 100 on the screen does not enter.
    EXPECT_EQ(b->convertPointToView(Point(5, 5), nullptr), Point(65, 65));
    EXPECT_EQ(b->convertPointFromView(Point(65, 65), nullptr), Point(5, 5));
    EXPECT_EQ(a->convertPointFromView(Point(5, 5), b), Point(15, 15));
}

TEST(View, TagsHiddenStateAndStacking) {
    View root(Rect(0, 0, 100, 100));
    auto* a = new View(Rect(0, 0, 10, 10));
    auto* b = new View(Rect(0, 0, 10, 10));
    auto* c = new View(Rect(0, 0, 10, 10));
    b->setTag(1001);
    root.addSubview(a);
    root.addSubview(b);
    // c sits one level deeper than b, so finding its tag takes a search below the direct subviews.
    a->addSubview(c);
    c->setTag(1002);
    EXPECT_EQ(root.viewWithTag(1001), b);
    EXPECT_EQ(root.viewWithTag(1002), c);
    EXPECT_EQ(root.viewWithTag(5), nullptr);
    auto* under = new View(Rect(0, 0, 10, 10));
    // Subviews are listed from back to front, so a view placed below b comes just before it.
    root.addSubview(under, View::Ordering::Below, b);
    EXPECT_EQ(root.subviews(), (std::vector<View*>{a, under, b}));
    a->setHidden(true);
    // c was not hidden itself; the answer comes from its superview a.
    EXPECT_TRUE(c->isHiddenOrHasHiddenAncestor());
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    // Once detached, c is no longer deleted along with root.
    delete c;
}

// Notes the click count of every press it takes.
class PressCounter : public View {
public:
    using View::View;
    std::vector<int> counts;
    // The press ends here and is not handed further, so one delivery adds one entry.
    void mouseDown(const Event& event) override { counts.push_back(event.clickCount); }
};

// A press that views hand on to their superview keeps its click count on
// the way, however many views it passes; a real second click still counts 2.
TEST(View, APressHandedOnKeepsItsClickCount) {
    Window window(Rect(100, 100, 300, 200), BorderlessWindowMask);
    auto* taker = new PressCounter(Rect(0, 0, 300, 200));
    auto* middle = new View(Rect(50, 50, 200, 100));
    auto* top = new View(Rect(50, 25, 50, 50));
    window.contentView()->addSubview(taker);
    taker->addSubview(middle);
    middle->addSubview(top);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* w = window.windowHandle();
    // The places lie far apart and QTest spaces its clicks' times, so no two
    // of the clicks make a multi-click.
    const QPoint overTop(125, 100), overMiddle(70, 80), overTaker(10, 10);
    QTest::mouseClick(w, Qt::LeftButton, {}, overTop);
    QTest::mouseClick(w, Qt::LeftButton, {}, overMiddle);
    QTest::mouseClick(w, Qt::LeftButton, {}, overTaker);
    EXPECT_EQ(taker->counts, (std::vector<int>{1, 1, 1}));

    taker->counts.clear();
    QTest::mouseDClick(w, Qt::LeftButton, {}, overTop);
    // The size is asserted first because the next lines index the first two entries.
    ASSERT_GE(taker->counts.size(), 2u);
    EXPECT_EQ(taker->counts[0], 1);
    EXPECT_GE(taker->counts[1], 2);
}

TEST(View, DrawsBackgroundThenItsOwnDrawingYUp) {
    Window window(Rect(0, 0, 40, 40), BorderlessWindowMask);
    auto* view = new LowerHalfView(Rect(0, 0, 40, 40));
    view->setBackgroundColor(Color(0, 0, 1));
    window.contentView()->addSubview(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage shot = view->grab().toImage();
    int last = shot.height() - 1;
    // Image rows run from the top, so the last row lies in the red half. Red there also shows the
    // order: a background painted second would have covered it with blue.
    EXPECT_EQ(testing_support::pixelAt(shot, 20, last), (testing_support::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(testing_support::pixelAt(shot, 20, 0), (testing_support::Rgba{0, 0, 255, 255}));
}

// The shadow falls beside the view, fading with distance, and never over
// what the view shows (its own transparent part stays clear).
TEST(View, AShadowIsPaintedBesideTheViewAndFadesOutward) {
    Window window(Rect(0, 0, 100, 100), BorderlessWindowMask);
    window.contentView()->setBackgroundColor(Color::white());
    auto* view = new LowerHalfView(Rect(30, 30, 40, 40));
    window.contentView()->addSubview(view);
    view->setShadow(View::Shadow{Color::black(), Size(0, 0), 3});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage shot = window.contentView()->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    using testing_support::pixelAt;
    const int y = 50;  // beside the view's middle (rows from the top)
    // The view spans columns 30 to 69, so these samples lie 1, 3 and 10 pixels left of it. A lower
    // red value means a darker shadow on the white.
    const int touching = pixelAt(shot, 29, y).r, near = pixelAt(shot, 27, y).r, far = pixelAt(shot, 20, y).r;
    EXPECT_LT(touching, near);
    EXPECT_LT(near, far);
    EXPECT_EQ(far, 255);
    EXPECT_EQ(pixelAt(shot, 50, 35).r, 255);  // the view's clear upper half shows the white behind it
    view->setShadow(std::nullopt);
    // The first grab is a finished picture, so the shadow's removal shows only in a new one.
    shot = window.contentView()->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixelAt(shot, 29, y).r, 255);
}

}  // namespace
