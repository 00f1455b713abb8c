#include "tests/tools/ToolFixture.h"

#include "platform/ui/Cursor.h"

using namespace platform;
using namespace tools;
using tools_tests::ToolHost;

namespace {

const Rect kBox(100, 80, 200, 140);

Point corner(const Rect& r, int tag) {
    const bool left = tag == 1008 || tag == 1009, bottom = tag == 1008 || tag == 1010;
    return {left ? r.minX() : r.maxX(), bottom ? r.minY() : r.maxY()};
}

struct CountingBox : autoRectViewDelegate {
    int reports = 0;
    void autoRectPositionChanged() override { ++reports; }
};

class AutoRectTool : public ToolHost {
protected:
    void SetUp() override {
        ToolHost::SetUp();
        host->drawAutoRect(kBox);
        ASSERT_TRUE(waitUntil([&] { return delegate.count("auto") == 1; }));  // the new rectangle's own report
        delegate.clear();
    }
    AutoRectView* box() const { return host->autoRectvw(); }
};

}  // namespace

TEST_F(AutoRectTool, CoversTheHostWithFourAmberCornerHandles) {
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(host->currentState(), 12);
    EXPECT_EQ(box()->frame(), Rect(0, 0, kW, kH));
    EXPECT_FALSE(box()->isHidden());
    ASSERT_EQ(box()->arrOvalPoints().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        PointButton* handle = box()->arrOvalPoints()[size_t(i)];
        EXPECT_EQ(handle->tag(), 1008 + i);
        const Point c = corner(kBox, 1008 + i);
        EXPECT_EQ(handle->frame(), Rect(c.x - 7.5, c.y - 7.5, 15, 15)) << handle->tag();
        EXPECT_FALSE(handle->isTransparent());
        EXPECT_EQ(handle->cursorType().shape(), ui::Cursor::Shape::Crosshair);
    }
}

// The dragged corner follows the pointer and the opposite one stays; a step
// that leaves the width at 50 or less, the height below 20 (or folded over)
// or an edge off the view is refused whole and only the release reports.
TEST_F(AutoRectTool, CornerDragsMoveOneCornerWithinTheLimits) {
    struct Case {
        int tag;
        Point by;
        Rect expected;
        int reports;
    };
    const Case cases[] = {
        {1008, {10, 10}, {110, 90, 190, 130}, 2},
        {1009, {-10, 10}, {90, 80, 210, 150}, 2},
        {1010, {10, -10}, {100, 70, 210, 150}, 2},
        {1011, {-10, -10}, {100, 80, 190, 130}, 2},
        {1008, {-100, 0}, kBox, 1},                 // x would be 0
        {1009, {150, 0}, kBox, 1},                  // width exactly 50
        {1011, {0, -130}, kBox, 1},                 // height 10
        {1011, {0, -160}, kBox, 1},                 // folded over: height -20
        {1008, {0, 140}, kBox, 1},                  // height 0
        {1010, {0, 120}, {100, 200, 200, 20}, 2},
    };
    CountingBox counter;
    box()->setDelegate(&counter);
    for (const Case& c : cases) {
        box()->setFrame(kBox, host->bounds());
        counter.reports = 0;
        const Point from = corner(kBox, c.tag);
        drag(from, from + c.by);
        EXPECT_EQ(host->getAutoRect(), c.expected) << c.tag << " by " << c.by.x << "," << c.by.y;
        EXPECT_EQ(counter.reports, c.reports) << c.tag;
    }
    box()->setDelegate(host);
}

TEST_F(AutoRectTool, TheBodyMovesInsideTheViewAndEveryEventInsideReports) {
    CountingBox counter;
    box()->setDelegate(&counter);
    press({120, 100});
    moveTo({130, 110});
    EXPECT_EQ(host->getAutoRect(), Rect(110, 90, 200, 140));
    moveTo({130, 250});  // outside: ignored
    EXPECT_EQ(counter.reports, 1);
    moveTo({220, 150});  // the right edge reaches the view's exactly: taken
    EXPECT_EQ(host->getAutoRect(), Rect(200, 130, 200, 140));
    moveTo({225, 150});  // 405: refused, reported
    EXPECT_EQ(host->getAutoRect(), Rect(200, 130, 200, 140));
    release({225, 150});
    EXPECT_EQ(counter.reports, 4);
    box()->setDelegate(host);
}

// Every report reaches the screen on its own, 0.2 s after it: none is
// dropped for a later one. Only lower bounds are checked: late is possible
// on a loaded machine, early never.
TEST_F(AutoRectTool, EveryReportReachesTheDelegateOnItsOwnAFifthOfASecondLater) {
    qint64 reported[3];
    for (qint64& t : reported) {
        t = delegate.now();
        host->autoRectPositionChanged();
        spin(30);
    }
    ASSERT_TRUE(waitUntil([&] { return delegate.count("auto") == 3; }));
    for (int i = 0; i < 3; ++i) EXPECT_GE(delegate.at["auto"][size_t(i)] - reported[i], 200) << i;

    // A real drag: three steps and the release give four.
    delegate.clear();
    const qint64 start = delegate.now();
    press({150, 150});
    moveTo({155, 150});
    moveTo({160, 150});
    moveTo({165, 150});
    release({165, 150});
    ASSERT_TRUE(waitUntil([&] { return delegate.count("auto") == 4; }));
    EXPECT_GE(delegate.at["auto"][0] - start, 200);
    spin(300);
    EXPECT_EQ(delegate.count("auto"), 4);
    EXPECT_EQ(host->getAutoRect(), Rect(115, 80, 200, 140));
}

// Across the band of heights: the bottom must stay above 0, the top may
// reach the view's height exactly but not pass it; a refused step moves
// nothing and the next counts from the last point taken.
TEST_F(AutoRectTool, TheBottomStaysAboveZeroAndTheTopMayReachTheHeight) {
    // Pressed near the top, so the pointer stays inside the rectangle.
    press({200, 215});
    moveTo({200, 135});  // y would be 0: refused
    EXPECT_EQ(host->getAutoRect(), kBox);
    moveTo({200, 136});  // y 1
    EXPECT_EQ(host->getAutoRect(), kBox.offsetBy(0, -79));
    release({200, 136});
    spin(QApplication::doubleClickInterval() + 50);
    box()->setFrame(kBox, host->bounds());
    press({200, 85});
    moveTo({200, 166});  // top would be 301: refused
    EXPECT_EQ(host->getAutoRect(), kBox);
    moveTo({200, 165});  // top exactly 300: taken
    EXPECT_EQ(host->getAutoRect(), kBox.offsetBy(0, 80));
    release({200, 165});
    // A corner alike: the top-right one up to the height exactly, then no further.
    spin(QApplication::doubleClickInterval() + 50);
    box()->setFrame(kBox, host->bounds());
    const Point topRight = corner(kBox, 1011);
    press(topRight);
    moveTo(topRight + Point(0, 80));
    EXPECT_EQ(host->getAutoRect(), Rect(100, 80, 200, 220));
    moveTo(topRight + Point(0, 81));
    EXPECT_EQ(host->getAutoRect(), Rect(100, 80, 200, 220));
    release(topRight + Point(0, 81));
}

// A rectangle laid narrower than the minimum (a smaller window scales it)
// still moves and widens; only a step that narrows it further is refused.
TEST_F(AutoRectTool, ARectangleLaidNarrowerThanTheMinimumStillMovesAndWidens) {
    box()->setFrame(Rect(150, 80, 40, 140), host->bounds());
    drag({170, 150}, {175, 155});
    EXPECT_EQ(host->getAutoRect(), Rect(155, 85, 40, 140)) << "the body moves";
    const Point right = corner(host->getAutoRect(), 1010);
    drag(right, right + Point(4, 0));
    EXPECT_EQ(host->getAutoRect(), Rect(155, 85, 44, 140)) << "wider";
    drag(right + Point(4, 0), right + Point(2, 0));
    EXPECT_EQ(host->getAutoRect(), Rect(155, 85, 44, 140)) << "narrower is refused";
}

// A rectangle on the view's edge moves: each corner dragged inward takes
// the drag, the opposite corner staying.
TEST_F(AutoRectTool, ARectangleOnTheEdgeTakesACornerDragInward) {
    const Rect boxes[] = {Rect(0, 80, 200, 140), Rect(100, 0, 200, 140), Rect(0, 0, kW, kH)};
    for (const Rect& b : boxes) {
        for (int tag = 1008; tag <= 1011; ++tag) {
            box()->setFrame(b, host->bounds());
            const bool left = tag == 1008 || tag == 1009, bottom = tag == 1008 || tag == 1010;
            const double in = left ? 1 : -1, up = bottom ? 1 : -1;
            const Point from = corner(b, tag) + Point(4 * in, 4 * up);
            press(from);
            moveTo(from + Point(4 * in, 4 * up));
            moveTo(from + Point(12 * in, 12 * up));
            release(from + Point(12 * in, 12 * up));
            EXPECT_NE(host->getAutoRect(), b) << "rectangle " << b.x() << "," << b.y() << ": corner " << tag
                                              << " took no drag";
        }
    }
}
