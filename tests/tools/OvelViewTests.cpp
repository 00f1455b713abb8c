#include "tests/tools/ToolFixture.h"

#include "platform/ui/Cursor.h"
#include "tests/support/CaseNames.h"

using namespace platform;
using namespace tools;
using tools_tests::ToolHost;

namespace {

// 200 × 150 about the host's centre (200, 150); its inner oval is 100 × 75.
const Rect kOval(100, 75, 200, 150);

Point handleCentre(int tag) {
    const std::map<int, Point> centres = {
        {1000, {100, 150}}, {1001, {200, 75}},    {1002, {300, 150}}, {1003, {200, 225}},
        {1004, {150, 150}}, {1005, {200, 112.5}}, {1006, {250, 150}}, {1007, {200, 187.5}},
    };
    return centres.at(tag);
}

class OvalTool : public ToolHost {
protected:
    void SetUp() override {
        ToolHost::SetUp();
        host->drawOval(kOval);
        ASSERT_TRUE(waitUntil([&] { return delegate.count("oval") == 1; }));  // the new oval's own report
        delegate.clear();
    }
};

}  // namespace

TEST_F(OvalTool, HandlesSitOnTheEdgesOfBothOvalsWithTheirCursors) {
    OvelView* oval = host->oval();
    ASSERT_NE(oval, nullptr);
    EXPECT_EQ(oval->frame(), Rect(0, 0, kW, kH));  // covers the host
    ASSERT_EQ(oval->arrOvalPoints().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        PointButton* handle = oval->arrOvalPoints()[size_t(i)];
        EXPECT_EQ(handle->tag(), 1000 + i);
        Point c = handleCentre(1000 + i);
        EXPECT_EQ(handle->frame(), Rect(c.x - 7.5, c.y - 7.5, 15, 15)) << handle->tag();
        EXPECT_EQ(handle->cursorType().shape(),
                  i % 2 == 0 ? ui::Cursor::Shape::ResizeLeftRight : ui::Cursor::Shape::ResizeUpDown);
    }
    EXPECT_EQ(oval->smallOvalFrame(), smallOvalFrameFor(kOval));
}

TEST_F(OvalTool, EachHandleResizesTheOvalSymmetricallyAndReportsOnRelease) {
    struct Case {
        int tag;
        Point by;  // pointer movement
        Rect expected;
    };
    const Case cases[] = {
        {1000, {10, 0}, {110, 75, 180, 150}},  {1001, {0, 10}, {100, 85, 200, 130}},
        {1002, {10, 0}, {90, 75, 220, 150}},   {1003, {0, 10}, {100, 65, 200, 170}},
        {1004, {10, 0}, {110, 75, 180, 150}},  {1005, {0, 10}, {100, 85, 200, 130}},
        {1006, {-10, 0}, {110, 75, 180, 150}}, {1007, {0, -10}, {100, 85, 200, 130}},
    };
    for (const Case& c : cases) {
        host->setOvalRectFrameAfterDelay(kOval);
        delegate.clear();
        Point from = handleCentre(c.tag);
        press(from);
        moveTo(from + c.by * 0.5);
        moveTo(from + c.by);  // the handle has moved on; the drag stays with it
        EXPECT_EQ(delegate.count("oval"), 0) << c.tag;  // nothing during the drag
        release(from + c.by);
        EXPECT_EQ(host->getOvalRect(), c.expected) << c.tag;
        EXPECT_EQ(delegate.count("oval"), 1) << c.tag;
    }
}

TEST_F(OvalTool, AStepThatLeavesFiftyPointsOrLessIsRefusedWholeAndTheNextCountsFromTheLastTaken) {
    Point from = handleCentre(1001);  // bottom: up shrinks the height by twice the step
    press(from);
    moveTo({200, 120});  // step 45: height 60
    EXPECT_EQ(host->getOvalRect(), Rect(100, 120, 200, 60));
    moveTo({200, 130});  // 10 more from 120: 40, refused
    EXPECT_EQ(host->getOvalRect(), Rect(100, 120, 200, 60));
    moveTo({200, 125});  // 5 from 120: exactly 50, refused
    EXPECT_EQ(host->getOvalRect(), Rect(100, 120, 200, 60));
    moveTo({200, 123});  // 3 from 120: 54
    EXPECT_EQ(host->getOvalRect(), Rect(100, 123, 200, 54));
    release({200, 123});
}

TEST_F(OvalTool, TheBodyMovesOnlyWithThePointerInsideAndItsCentreInTheHost) {
    press({180, 140});
    moveTo({200, 160});
    EXPECT_EQ(host->getOvalRect(), Rect(120, 95, 200, 150));
    moveTo({350, 160});  // outside the oval's rect (120..320): nothing moves
    EXPECT_EQ(host->getOvalRect(), Rect(120, 95, 200, 150));
    moveTo({310, 160});  // back inside: the whole way from the last point taken
    EXPECT_EQ(host->getOvalRect(), Rect(230, 95, 200, 150));
    moveTo({390, 160});  // the centre would go to x 410, past the host
    EXPECT_EQ(host->getOvalRect(), Rect(230, 95, 200, 150));
    EXPECT_EQ(host->getOvalCenterPoint(), Point(330, 170));
    release({390, 160});
    EXPECT_EQ(delegate.count("oval"), 1);
    EXPECT_EQ(delegate.count("began"), 0);  // the oval takes the presses, not the host
}

TEST_F(OvalTool, ReportsOnceWhenNewAfterAHeldDragAndOnEveryRelease) {
    // A new oval: once, no sooner than 0.05 s after it is made.
    delegate.clear();
    const qint64 made = delegate.now();
    host->drawOval(Rect(50, 50, 100, 100));
    ASSERT_TRUE(waitUntil([&] { return delegate.count("oval") == 1; }));
    EXPECT_GE(delegate.at["oval"][0] - made, 50);
    spin(150);
    EXPECT_EQ(delegate.count("oval"), 1);

    // A drag held still reports once, a second after its last step (the
    // step re-arms the report), then the release again.
    delegate.clear();
    press({100, 100});
    moveTo({105, 100});
    spin(600);
    const qint64 lastStep = delegate.now();
    moveTo({110, 100});
    ASSERT_TRUE(waitUntil([&] { return delegate.count("oval") == 1; }));
    EXPECT_GE(delegate.at["oval"][0] - lastStep, 1000);
    release({110, 100});
    EXPECT_EQ(delegate.count("oval"), 2);
    spin(1200);
    EXPECT_EQ(delegate.count("oval"), 2);  // the release left nothing pending

    // A click without a drag also reports.
    press({100, 100});
    release({100, 100});
    EXPECT_EQ(delegate.count("oval"), 3);
}

TEST_F(OvalTool, TheFocusOvalIsRightBeforeTheOvalHasEverDrawn) {
    host->drawOval(Rect(10, 20, 90, 60));
    ASSERT_NE(host->oval(), nullptr);
    // Not drawn yet: the event loop has not run.
    EXPECT_EQ(host->oval()->smallOvalFrame(), Rect(25, 30, 60, 40));
    EXPECT_EQ(host->geometrySnapshot().ovalRect, Rect(10, 20, 90, 60));
}

namespace {

// A handle dragged out step by step grows the oval until four canvases wide
// (or high) and no further; moved with its centre near the canvas's edge,
// the oval's inner handle of that axis is still on the canvas and shrinks
// it again.
struct Growing {
    const char* name;
    int tag;          // the handle dragged out
    Point outward;    // one step of the drag
    double widest;    // the last size taken within four canvases on the axis
    Point nearEdge;   // where the body move takes the centre
    int innerTag;     // the inner handle then on the canvas
    Point inward;     // its drag back
};
using testing_support::PrintTo;

const Growing kGrowings[] = {
    // Each step adds 40: 200 + 35 × 40 = 1600 is four canvases of 400.
    {"Wide", 1006, {20, 0}, 1600, {1, 150}, 1006, {-50, 0}},
    {"WideToTheLeft", 1004, {-20, 0}, 1600, {399, 150}, 1004, {50, 0}},
    // 150 + 26 × 40 = 1190; one step more would pass 1200.
    {"High", 1007, {0, 20}, 1190, {200, 1}, 1007, {0, -50}},
    {"HighDownwards", 1005, {0, -20}, 1190, {200, 299}, 1005, {0, 50}},
};

class OvalGrowing : public OvalTool, public ::testing::WithParamInterface<Growing> {};

}  // namespace

TEST_P(OvalGrowing, StopsAtFourCanvasesWithAHandleOfItsAxisStillWithinReach) {
    const Growing& c = GetParam();
    const bool wide = c.outward.x != 0;
    auto extent = [&](const Rect& r) { return wide ? r.width() : r.height(); };
    const Point centre = handleCentre(c.tag);
    Point at(std::floor(centre.x), std::floor(centre.y));  // whole points: every step the same
    press(at);
    for (int i = 0; i < 60; ++i) {  // 60 steps: 2400 points of size asked for
        at = at + c.outward;
        moveTo(at);
    }
    release(at);
    EXPECT_EQ(extent(host->getOvalRect()), c.widest);
    EXPECT_EQ(host->getOvalCenterPoint(), Point(200, 150)) << "it grew about its centre";

    // The body takes the centre next to the canvas's edge.
    const Point from(200, 150);
    drag(from, from + (c.nearEdge - host->getOvalCenterPoint()));
    ASSERT_EQ(host->getOvalCenterPoint(), c.nearEdge);
    const Rect handle = host->oval()->viewWithTag(c.innerTag)->frame();
    const Rect onCanvas = handle.intersection(Rect(0, 0, kW, kH));
    ASSERT_GE(std::min(onCanvas.width(), onCanvas.height()), 5) << "the inner handle lies off the canvas";
    const Point grip(onCanvas.midX(), onCanvas.midY());
    drag(grip, grip + c.inward);
    EXPECT_EQ(extent(host->getOvalRect()), c.widest - 100);
}

INSTANTIATE_TEST_SUITE_P(Table, OvalGrowing, ::testing::ValuesIn(kGrowings),
                         [](const auto& info) { return std::string(info.param.name); });

// An oval laid larger than four of its containers still shrinks, and
// grows no more: here a container of half the host, so that the inner
// handle of an oval five containers wide is still on the canvas.
TEST_F(OvalTool, AnOvalLaidLargerThanTheLimitStillShrinksAndGrowsNoMore) {
    host->oval()->setFrame(Rect(100 - 500, 75, 1000, 150), Rect(0, 0, 200, 300));
    drag({150, 150}, {51, 150});  // the centre from 100 to 1
    ASSERT_EQ(host->getOvalCenterPoint(), Point(1, 150));
    const Rect handle = host->oval()->viewWithTag(1006)->frame();  // the inner right one, at 251
    ASSERT_EQ(handle, Rect(243.5, 142.5, 15, 15));
    const Point grip(251, 150);
    press(grip);
    moveTo(grip + Point(10, 0));  // outward: refused
    EXPECT_EQ(host->getOvalRect().width(), 1000);
    moveTo(grip + Point(-10, 0));  // inward from the last point taken: 20 narrower
    release(grip + Point(-10, 0));
    EXPECT_EQ(host->getOvalRect().width(), 980);
}

// An oval scaled under the minimum by a smaller window still grows step by
// step; only a step that shrinks it further is refused.
TEST_F(OvalTool, AnOvalScaledUnderTheMinimumStillGrows) {
    host->setOvalRectFrameAfterDelay(Rect(180, 130, 40, 40));
    press({220, 150});  // the right handle
    moveTo({222, 150});
    EXPECT_EQ(host->getOvalRect(), Rect(178, 130, 44, 40));
    moveTo({221, 150});  // smaller again: refused
    EXPECT_EQ(host->getOvalRect(), Rect(178, 130, 44, 40));
    release({221, 150});
    press({200, 170});  // the top handle
    moveTo({200, 172});
    release({200, 172});
    EXPECT_EQ(host->getOvalRect(), Rect(178, 128, 44, 44));
}
