#include "tests/tools/ToolFixture.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "platform/ui/Cursor.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fixtures.h"

using namespace platform;
using namespace tools;
using tools_tests::ToolHost;

namespace {

// A horizontal band across the 400 × 300 host: feather 40..260, sharp 90..210.
const Rect kOuterH(-10, 40, 420, 220), kInnerH(-10, 90, 420, 120);
// A vertical one: feather 40..360, sharp 100..300.
const Rect kOuterV(40, -10, 320, 320), kInnerV(100, -10, 200, 320);

class BandTool : public ToolHost {
protected:
    void makeBand(int type) {
        bool h = type == 3;
        delegate.clear();
        host->updateLineRectOuterFrame(h ? kOuterH : kOuterV, h ? kInnerH : kInnerV, type);
        ASSERT_TRUE(waitUntil([&] { return delegate.count("band") >= 1; }));  // the new band's own report
        delegate.clear();
    }
    LineRectView* band() const { return host->lineRectvw(); }
    // The centre of a bar, at a point along it clear of the arrow marker.
    Point barCentre(int tag) const {
        const Rect f = band()->viewWithTag(tag)->frame();
        return band()->isHorizontal() ? Point(50, f.midY()) : Point(f.midX(), 50);
    }
};

}  // namespace

TEST_F(BandTool, BarsAndTheArrowMarkerAreLaidOutOnBothBands) {
    makeBand(3);
    ASSERT_NE(band(), nullptr);
    EXPECT_EQ(host->currentState(), 3);
    EXPECT_EQ(band()->frame(), Rect(0, 0, kW, kH));
    ASSERT_EQ(band()->handles().size(), 5u);
    const std::pair<int, Rect> horizontal[] = {{1000, {-10, 50, 420, 3}}, {1001, {-10, 250, 420, 3}},
                                               {1002, {-10, 90, 420, 4}}, {1003, {-10, 210, 420, 4}},
                                               {1007, {180, 120, 40, 60}}};
    for (const auto& [tag, frame] : horizontal) EXPECT_EQ(band()->viewWithTag(tag)->frame(), frame) << tag;
    auto* bar = dynamic_cast<LineButton*>(band()->viewWithTag(1000));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->cursorType().shape(), ui::Cursor::Shape::ResizeUpDown);
    auto* arrow = dynamic_cast<ui::ImageView*>(band()->viewWithTag(1007));
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->image(), nullptr);
    EXPECT_EQ(arrow->image()->size(), Size(40, 60));
    EXPECT_EQ(arrow->frameCenterRotation(), 0);

    makeBand(4);
    EXPECT_EQ(host->currentState(), 4);
    const std::pair<int, Rect> vertical[] = {{1000, {50, -10, 3, 320}}, {1001, {350, -10, 3, 320}},
                                             {1002, {100, -10, 4, 320}}, {1003, {300, -10, 4, 320}},
                                             {1007, {232, 120, 40, 60}}};
    for (const auto& [tag, frame] : vertical) EXPECT_EQ(band()->viewWithTag(tag)->frame(), frame) << tag;
    EXPECT_EQ(dynamic_cast<LineButton*>(band()->viewWithTag(1002))->cursorType().shape(),
              ui::Cursor::Shape::ResizeLeftRight);
    EXPECT_EQ(band()->viewWithTag(1007)->frameCenterRotation(), 90);
}

TEST_F(BandTool, BarDragsResizeTheBandsAndReportOnRelease) {
    struct Case {
        int type, tag;
        double by;  // pointer movement across the band
        Rect outer, inner;
    };
    const Case cases[] = {
        // Inner bars narrow (or widen) about the centre; a gap over 30 shrinks with them.
        {3, 1002, 10, {-10, 60, 420, 180}, {-10, 100, 420, 100}},
        {3, 1003, -10, {-10, 60, 420, 180}, {-10, 100, 420, 100}},
        {3, 1002, -10, {-10, 20, 420, 260}, {-10, 80, 420, 140}},
        // Outer bars move the feather edges, both at once.
        {3, 1000, 10, {-10, 50, 420, 200}, kInnerH},
        {3, 1001, -10, {-10, 50, 420, 200}, kInnerH},
        {4, 1002, 10, {60, -10, 280, 320}, {110, -10, 180, 320}},
        {4, 1003, 10, {20, -10, 360, 320}, {90, -10, 220, 320}},
        {4, 1000, 10, {50, -10, 300, 320}, kInnerV},
    };
    for (const Case& c : cases) {
        makeBand(c.type);
        Point from = barCentre(c.tag);
        Point to = c.type == 3 ? Point(from.x, from.y + c.by) : Point(from.x + c.by, from.y);
        press(from);
        moveTo(to);
        EXPECT_EQ(delegate.count("band"), 0);
        release(to);
        EXPECT_EQ(host->getLineRectOuterRect(), c.outer) << c.type << " " << c.tag;
        EXPECT_EQ(host->getLineRectInnerRect(), c.inner) << c.type << " " << c.tag;
        EXPECT_EQ(delegate.count("band"), 1);
    }
}

TEST_F(BandTool, TheSharpBandStaysWiderThanSeventyAndTheFeatherGapStopsAtThirty) {
    makeBand(3);
    Point from = barCentre(1002);  // y 92
    press(from);
    moveTo({50, 112});  // 20: sharp 110..190, gap 50 → 30
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 110, 420, 80));
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 80, 420, 140));
    moveTo({50, 118});  // 6 more: the sharp band would be 68, refused
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 110, 420, 80));
    moveTo({50, 116});  // 4 from the last taken: 72; the gap is 30 now, so the outer follows 1:1
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 114, 420, 72));
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 84, 420, 132));
    release({50, 116});

    // An outer bar stops short of 30 points from the sharp band; the step is still used up.
    makeBand(3);
    from = barCentre(1000);  // y 51.5, gap 50
    press(from);
    moveTo({50, from.y + 25});  // gap would be 25: refused, but taken as the last point
    EXPECT_EQ(host->getLineRectOuterRect(), kOuterH);
    moveTo({50, from.y + 35});  // 10 from there: gap 40
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 50, 420, 200));
    release({50, from.y + 35});
}

TEST_F(BandTool, TheBodyMovesAlongTheAxisWhileTheSharpBandStaysInsideTheCanvas) {
    makeBand(3);
    press({100, 150});
    moveTo({100, 189});  // sharp 129..249
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 129, 420, 120));
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 79, 420, 220));  // the feather may pass the edge
    moveTo({100, 240});  // top would reach 300: refused
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 129, 420, 120));
    moveTo({100, 239});  // 50 from the last taken: top 299
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 179, 420, 120));
    moveTo({100, 60});  // bottom would be 0: refused
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 179, 420, 120));
    moveTo({100, 61});
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 1, 420, 120));
    moveTo({300, 61});  // sideways: nothing
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 1, 420, 120));
    release({300, 61});
    EXPECT_EQ(delegate.count("band"), 1);

    makeBand(4);
    press({70, 150});
    moveTo({170, 150});  // sharp 200..400 would touch the width: refused
    EXPECT_EQ(host->getLineRectInnerRect(), kInnerV);
    moveTo({169, 150});
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(199, -10, 200, 320));
    EXPECT_EQ(host->getLineRectCenterPoint(), Point(299, 150));
    release({169, 150});
}

// The arrow marker is only a picture: a press on it takes the band's body
// as a press anywhere else does, while a press on a bar takes the bar.
TEST_F(BandTool, ThePressOnTheArrowMarkerMovesTheBandAndOneOnABarResizesIt) {
    for (int type : {3, 4}) {
        SCOPED_TRACE(type);
        makeBand(type);
        const bool h = type == 3;
        const Rect outer = band()->outerRectFrame(), inner = band()->innerRectFrame();
        ui::View* marker = band()->viewWithTag(LineRectView::kArrowTag);
        ASSERT_NE(marker, nullptr);
        const Point from(marker->frame().midX(), marker->frame().midY());
        const Point by = h ? Point(0, 20) : Point(20, 0);
        spin(QApplication::doubleClickInterval() + 50);  // a fresh press, not the second of a double click
        drag(from, Point(from.x + by.x, from.y + by.y));
        EXPECT_EQ(host->getLineRectOuterRect(), outer.offsetBy(by.x, by.y));
        EXPECT_EQ(host->getLineRectInnerRect(), inner.offsetBy(by.x, by.y));
        EXPECT_EQ(delegate.count("band"), 1);

        // The inner bar on the low side, 10 points inward: the band narrows about its centre.
        const Rect i = host->getLineRectInnerRect();
        spin(QApplication::doubleClickInterval() + 50);
        const Point bar = barCentre(1002);
        drag(bar, h ? Point(bar.x, bar.y + 10) : Point(bar.x + 10, bar.y));
        const Rect narrowed = h ? Rect(i.x(), i.y() + 10, i.width(), i.height() - 20)
                                : Rect(i.x() + 10, i.y(), i.width() - 20, i.height());
        EXPECT_EQ(host->getLineRectInnerRect(), narrowed);
        EXPECT_EQ(delegate.count("band"), 2);
    }
}

TEST_F(BandTool, AHeldBodyDragReportsASecondAfterItsLastStepEvenWithoutMoving) {
    makeBand(3);
    press({100, 150});
    moveTo({160, 150});  // sideways: no move, but the delayed report is armed
    spin(600);
    const qint64 lastStep = delegate.now();
    moveTo({200, 150});  // re-arms it
    ASSERT_TRUE(waitUntil([&] { return delegate.count("band") == 1; }));
    EXPECT_GE(delegate.at["band"][0] - lastStep, 1000);
    release({200, 150});
    EXPECT_EQ(delegate.count("band"), 2);
    spin(1200);
    EXPECT_EQ(delegate.count("band"), 2);
    EXPECT_EQ(host->getLineRectInnerRect(), kInnerH);
}

TEST_F(BandTool, TheSharpBandSetIsKeptAcrossRepaintsAndDerivedOnlyUntilSet) {
    makeBand(3);
    band()->display();  // draws now
    host->repaint();
    spin(50);
    EXPECT_EQ(host->getLineRectInnerRect(), kInnerH);
    EXPECT_EQ(band()->viewWithTag(1002)->frame(), Rect(-10, 90, 420, 4));

    // A band given only its feather band: half of it, centred, at least 5 points.
    host->clear();
    host->drawLineRect(Rect(0, 100, 400, 100), 3);
    ASSERT_NE(band(), nullptr);
    band()->display();
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(0, 125, 400, 50));
    host->clear();
    host->drawLineRect(Rect(100, 0, 6, 300), 4);
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(100.5, 0, 5, 300)) << "at least 5 points";
}

TEST_F(BandTool, TheBandAndItsBarsShowTheirCursorsUnderTheHoveringPointer) {
    makeBand(3);
    QWindow* handle = window.windowHandle();
    QTest::mouseMove(handle, at({100, 150}));
    QApplication::processEvents();
    EXPECT_EQ(band()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(handle, at(barCentre(1002)));
    QApplication::processEvents();
    EXPECT_EQ(band()->viewWithTag(1002)->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(ui::Cursor::current(), ui::Cursor::Shape::ResizeUpDown);
}

namespace {

// Widening the sharp band by an inner bar, in pointer positions across the
// band: a step past the canvas is refused, the widest one taken keeps both
// inner bars (4 points thick) on it, and the band can still be moved.
struct Widening {
    const char* name;
    int type, tag;
    double far, widest, onePast;  // pointer positions across the band
    Rect widestInner;
};
using testing_support::PrintTo;

const Widening kWidenings[] = {
    // Sharp 90..210 about 150 on the 300-point height: the top bar stops at 296..300.
    {"HorizontalByTheTopBar", 3, 1003, 350, 298, 299, Rect(-10, 4, 420, 292)},
    {"HorizontalByTheBottomBar", 3, 1002, -40, 6, 5, Rect(-10, 4, 420, 292)},
    // Sharp 100..300 about 200 on the 400-point width: the right bar stops at 396..400.
    {"VerticalByTheLeftBar", 4, 1002, -50, 6, 5, Rect(4, -10, 392, 320)},
    {"VerticalByTheRightBar", 4, 1003, 450, 398, 399, Rect(4, -10, 392, 320)},
};

class BandWidening : public BandTool, public ::testing::WithParamInterface<Widening> {};

}  // namespace

TEST_P(BandWidening, StopsWithBothSharpBandBarsOnTheCanvasSoTheBandCanBeTakenAgain) {
    const Widening& c = GetParam();
    makeBand(c.type);
    const bool h = c.type == 3;
    const Rect before = host->getLineRectInnerRect();
    const Point from = barCentre(c.tag);
    auto across = [&](double v) { return h ? Point(from.x, v) : Point(v, from.y); };
    press(from);
    moveTo(across(c.far));  // the sharp band would pass the canvas edge: refused whole
    EXPECT_EQ(host->getLineRectInnerRect(), before);
    moveTo(across(c.widest));
    EXPECT_EQ(host->getLineRectInnerRect(), c.widestInner);
    moveTo(across(c.onePast));  // one point more puts a bar partly off the canvas
    EXPECT_EQ(host->getLineRectInnerRect(), c.widestInner);
    release(across(c.onePast));

    const Rect canvas(0, 0, kW, kH);
    for (int tag : {1002, 1003}) {
        const Rect bar = band()->viewWithTag(tag)->frame();
        const Rect span = h ? Rect(canvas.x(), bar.y(), canvas.width(), bar.height())
                               : Rect(bar.x(), canvas.y(), bar.width(), canvas.height());
        EXPECT_TRUE(canvas.intersection(span) == span) << tag << " lies off the canvas";
    }
    // The body still moves, and either inner bar narrows the band again.
    spin(QApplication::doubleClickInterval() + 50);
    const Point body = h ? Point(100, 150) : Point(200, 150);
    drag(body, h ? Point(100, 149) : Point(199, 150));
    EXPECT_EQ(host->getLineRectInnerRect(), c.widestInner.offsetBy(h ? 0 : -1, h ? -1 : 0));
    spin(QApplication::doubleClickInterval() + 50);
    const Point bar = barCentre(c.tag);
    const double inward = c.tag == 1002 ? 10 : -10;
    drag(bar, h ? Point(bar.x, bar.y + inward) : Point(bar.x + inward, bar.y));
    EXPECT_LT(h ? host->getLineRectInnerRect().height() : host->getLineRectInnerRect().width(),
              h ? c.widestInner.height() : c.widestInner.width());
}

INSTANTIATE_TEST_SUITE_P(Table, BandWidening, ::testing::ValuesIn(kWidenings),
                         [](const auto& info) { return std::string(info.param.name); });

// The second press of a double click does not take the pointer as the last
// body point: the drag after it is measured from the first press. The
// presses go to the band as the window hands them on, with their counts
// (the test's own pointer keeps its presses apart in time).
TEST_F(BandTool, ADoubleClicksSecondPressLeavesTheLastBodyPoint) {
    makeBand(3);
    auto at = [](Point p, int clicks) {
        ui::Event e;
        e.locationInWindow = p;  // the host fills the borderless window
        e.clickCount = clicks;
        return e;
    };
    band()->mouseDown(at({100, 150}, 1));
    band()->mouseUp(at({100, 150}, 1));
    band()->mouseDown(at({100, 153}, 2));
    band()->mouseDragged(at({100, 163}, 2));
    EXPECT_EQ(host->getLineRectInnerRect(), kInnerH.offsetBy(0, 13)) << "13 from the first press, not 10 from the second";
    band()->mouseUp(at({100, 163}, 2));
}

namespace {

// An outer bar dragged outward step by step widens the feather band only as
// far as a move of the band can bring an outer bar back onto the canvas
// (the sharp band staying inside it); the band is then moved, the bar taken
// again and the feather band narrowed. The mask still fades out at the
// canvas's edge, where the background effect shows.
struct OuterWidening {
    const char* name;
    int type, tag;
    double step;       // pointer movement of each drag step, across the band
    Rect widestOuter;  // where the widening stops
    double move;       // the body move that shows the bar again
};

const OuterWidening kOuterWidenings[] = {
    // Sharp 90..210 on the 300-point height: a move keeps it in (0, 300), so
    // the low bar (10 points inside the edge) can come up from -80 at most.
    {"HorizontalByTheBottomBar", 3, 1000, -10, Rect(-10, -90, 420, 480), 85},
    {"HorizontalByTheTopBar", 3, 1001, 10, Rect(-10, -90, 420, 480), -85},
    // Sharp 100..300 on the 400-point width.
    {"VerticalByTheLeftBar", 4, 1000, -10, Rect(-100, -10, 600, 320), 95},
    {"VerticalByTheRightBar", 4, 1001, 10, Rect(-100, -10, 600, 320), -95},
};

class BandOuterWidening : public BandTool, public ::testing::WithParamInterface<OuterWidening> {};

}  // namespace

TEST_P(BandOuterWidening, StopsWhereAMoveOfTheBandStillShowsAnOuterBar) {
    const OuterWidening& c = GetParam();
    makeBand(c.type);
    const bool h = c.type == 3;
    auto across = [&](Point p, double by) { return h ? Point(p.x, p.y + by) : Point(p.x + by, p.y); };
    const Point centre = barCentre(c.tag);
    Point at(std::floor(centre.x), std::floor(centre.y));  // whole points: every step the same
    press(at);
    for (int i = 0; i < 40; ++i) {  // 400 points outward, past the window
        at = across(at, c.step);
        moveTo(at);
    }
    release(at);
    EXPECT_EQ(host->getLineRectOuterRect(), c.widestOuter);
    EXPECT_EQ(host->getLineRectInnerRect(), h ? kInnerH : kInnerV);
    const ImageRef mask = host->maskImageWithLineRect();
    ASSERT_TRUE(mask);
    EXPECT_GT(testing_support::pixelAt(*mask, 2, 2).r, 60) << "the background effect still reaches the canvas's corner";

    // The band moves until the bar is on the canvas, and the bar is taken again.
    const Point body = h ? Point(100, 150) : Point(200, 150);
    drag(body, across(body, c.move));
    const Rect bar = band()->viewWithTag(c.tag)->frame().intersection(Rect(0, 0, kW, kH));
    ASSERT_GE(h ? bar.height() : bar.width(), 3) << "the outer bar is still off the canvas";
    const Point grip = h ? Point(50, bar.midY()) : Point(bar.midX(), 50);
    drag(grip, across(grip, -c.step * 2));
    const Rect outer = host->getLineRectOuterRect();
    EXPECT_EQ(h ? outer.height() : outer.width(), (h ? c.widestOuter.height() : c.widestOuter.width()) - 40);
}

INSTANTIATE_TEST_SUITE_P(Table, BandOuterWidening, ::testing::ValuesIn(kOuterWidenings),
                         [](const auto& info) { return std::string(info.param.name); });

// A sharp band scaled under 70 points by a smaller window keeps its bars:
// the outer bars move the feather band, the inner ones widen the sharp
// band; only a step that narrows it further is refused.
TEST_F(BandTool, ASharpBandLaidUnderTheMinimumKeepsItsBars) {
    delegate.clear();
    host->updateLineRectOuterFrame(Rect(-10, 90, 420, 130), Rect(-10, 129, 420, 52), 3);
    ASSERT_TRUE(waitUntil([&] { return delegate.count("band") >= 1; }));
    drag({50, 101}, {50, 103});  // outer bar 1000, 2 inward: the gap 37
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 92, 420, 126));
    drag({50, 131}, {50, 133});  // inner bar 1002, 2 inward: narrower, refused
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 129, 420, 52));
    drag({50, 131}, {50, 129});  // 2 outward: wider
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 127, 420, 56));
}

// A band given only its feather band (its sharp band derived, 50 points)
// keeps that width as laid: narrowed no further than it, once dragged too,
// whether the first step taken is a bar's or the body's.
TEST_F(BandTool, ADerivedSharpBandNarrowsBackToItsWidthButNoFurther) {
    const Rect derived(-10, 125, 420, 50);
    auto settle = [] { spin(QApplication::doubleClickInterval() + 50); };
    host->drawLineRect(Rect(-10, 100, 420, 100), 3);
    ASSERT_NE(band(), nullptr);
    ASSERT_EQ(host->getLineRectInnerRect(), derived);
    drag({50, 127}, {50, 129});  // inner bar 1002, 2 inward: narrower than laid, refused
    EXPECT_EQ(host->getLineRectInnerRect(), derived);
    settle();
    drag({50, 127}, {50, 125});  // 2 outward: wider
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 123, 420, 54));
    settle();
    drag({50, 125}, {50, 127});  // back: the width it was laid at
    EXPECT_EQ(host->getLineRectInnerRect(), derived);
    settle();
    drag({50, 127}, {50, 129});  // and no further
    EXPECT_EQ(host->getLineRectInnerRect(), derived);

    host->clear();
    spin(10);
    host->drawLineRect(Rect(-10, 100, 420, 100), 3);
    ASSERT_NE(band(), nullptr);
    settle();
    drag({100, 150}, {100, 160});  // the body first
    EXPECT_EQ(host->getLineRectInnerRect(), derived.offsetBy(0, 10));
    settle();
    drag({50, 137}, {50, 139});  // inner bar 1002, 2 inward: refused
    EXPECT_EQ(host->getLineRectInnerRect(), derived.offsetBy(0, 10));
}

// One long step of an inner bar narrows the feather band with the sharp
// band only until the gap is 30 points; it never carries it past the sharp
// band's edge.
TEST_F(BandTool, ALongNarrowingStepStopsTheFeatherGapAtThirty) {
    makeBand(3);  // feather 40..260, sharp 90..210: gaps of 50
    drag({50, 92}, {50, 116});  // inner bar 1002, 24 inward in one step
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 114, 420, 72));
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 84, 420, 132)) << "gaps of 30";

    makeBand(4);  // feather 40..360, sharp 100..300: gaps of 60
    drag({102, 50}, {162, 50});  // inner bar 1002, 60 inward: sharp 160..240
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(160, -10, 80, 320));
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(130, -10, 140, 320));
}

// A feather gap under 30 points (a smaller window scales it down) widens
// step by step by an outer bar; narrowed, it stays.
TEST_F(BandTool, AFeatherGapUnderThirtyWidensStepByStep) {
    delegate.clear();
    host->updateLineRectOuterFrame(Rect(-10, 70, 420, 160), Rect(-10, 90, 420, 120), 3);  // gaps of 20
    ASSERT_TRUE(waitUntil([&] { return delegate.count("band") >= 1; }));
    press({50, 81});  // outer bar 1000
    for (double y : {79, 77, 75}) moveTo({50, y});
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 64, 420, 172)) << "gaps of 26";
    moveTo({50, 77});  // inward: the gap would stay under 30, so the edge stays
    release({50, 77});
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 64, 420, 172));
}

namespace {

// A short or narrow canvas with its band laid as the screen lays it
// (screen/MainScreenFraming.cpp): the feather band 50 points from the edges
// across it and 10 past those it spans, the sharp band half of it, centred,
// both kept as fractions of the canvas and laid again from them. On a
// canvas 188 points across, the sharp band is 44 points; on one 149 across,
// 24.5 as near as the fractions give it back (24.500000000000004), so the
// steps back to it do not add up to it exactly. Each canvas has a window of
// its own size.
struct ShortCanvas {
    const char* name;
    int type;
    double w, h;
    double sharp;  // the sharp band's extent as laid
};

const ShortCanvas kShortCanvases[] = {
    {"HorizontalOn800x188", 3, 800, 188, 44},
    {"VerticalOn188x800", 4, 188, 800, 44},
    {"HorizontalOn800x149", 3, 800, 149, 24.5},
    {"VerticalOn149x800", 4, 149, 800, 24.5},
};

class BandOnAShortCanvas : public ::testing::TestWithParam<ShortCanvas> {
protected:
    void SetUp() override {
        const ShortCanvas& c = GetParam();
        h = c.type == 3;
        window = std::make_unique<ui::Window>(Rect(100, 100, c.w, c.h), ui::BorderlessWindowMask);
        host = new TouchDrawView(Rect(0, 0, c.w, c.h));
        window->contentView()->addSubview(host);
        host->setDelegate(&delegate);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // initialBoundedRectForHline/Vline, then adjustLineRectViews.
        const double e = across(), length = h ? c.w : c.h;
        const double start = e - 2 * 50 > 0 ? 50 : e / 4, extent = e - 2 * start;
        const double sharp = std::max(5.0, extent / 2);
        auto laid = [&](double low, double ext) {
            const double l = low / e * e, x = ext / e * e, a = -10 / length * length;
            return h ? Rect(a, l, length - a + 10, x) : Rect(l, a, x, length - a + 10);
        };
        laidOuter = laid(start, extent);
        laidInner = laid(start + (extent - sharp) / 2, sharp);
        ASSERT_NEAR(this->extent(laidInner), c.sharp, 1e-9);
        host->updateLineRectOuterFrame(laidOuter, laidInner, c.type);
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return delegate.count("band") >= 1; }, 10000));
    }
    void TearDown() override { testing_support::runEventsFor(1); }

    // The canvas's extent across the band.
    double across() const { return h ? GetParam().h : GetParam().w; }
    double low(const Rect& r) const { return h ? r.y() : r.x(); }
    double extent(const Rect& r) const { return h ? r.height() : r.width(); }
    // A point at `v` across the band, 50 points along it (clear of the marker).
    Point point(double v, double along = 50) const { return h ? Point(along, v) : Point(v, along); }
    QPoint at(Point p) const { return QPoint(int(std::lround(p.x)), int(std::lround(GetParam().h - p.y))); }
    void press(Point p) {
        // A fresh press each time, never the second of a double click: a bar
        // takes single clicks only.
        testing_support::runEventsFor(QApplication::doubleClickInterval() + 50);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at(p));
    }
    void moveTo(Point p) { QTest::mouseMove(window->windowHandle(), at(p)); }
    void release(Point p) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at(p)); }
    // A bar pressed at a whole point and moved a point at a time by `by` in
    // all, across the band. An inner bar is pressed at its middle, an outer
    // one on its side away from the sharp band: on a canvas 149 points
    // across the sharp band's bar, laid on top, covers the rest of it.
    void dragBar(int tag, double by) {
        const Rect f = barFrame(tag);
        const double from = tag == 1000   ? std::floor(low(f)) + 1
                            : tag == 1001 ? std::floor(low(f)) + 2
                                          : std::round(low(f) + extent(f) / 2);
        press(point(from));
        const int steps = int(std::abs(by));
        for (int k = 1; k <= steps; ++k) moveTo(point(from + (by > 0 ? k : -k)));
        release(point(from + by));
    }
    Rect barFrame(int tag) const { return host->lineRectvw()->viewWithTag(tag)->frame(); }
    std::string text(const Rect& r) const {
        std::ostringstream out;
        out << low(r) << " + " << extent(r);
        return out.str();
    }

    bool h = true;
    std::unique_ptr<ui::Window> window;
    TouchDrawView* host = nullptr;
    tools_tests::CountingDelegate delegate;
    Rect laidOuter, laidInner;
};

}  // namespace

// Outer bar 1000 dragged out as far as it goes, the sharp band widened by
// bar 1003 right up to the canvas's edges (the feather band going out twice
// as fast, far out of reach) and narrowed back by the same bar: the sharp
// band narrows back to the width it was laid at, not only to 70 points, and
// takes the feather band back with it, so a move of the band shows an outer
// bar again and that bar takes a drag.
TEST_P(BandOnAShortCanvas, AnOuterBarComesBackAfterTheSharpBandIsWidenedAndNarrowed) {
    ASSERT_NE(host->lineRectvw(), nullptr);
    ASSERT_EQ(host->getLineRectInnerRect(), laidInner);

    // Outer bar 1000 out, 160 points: the feather band stops where a move
    // of the band still shows that bar.
    dragBar(1000, -160);
    ASSERT_EQ(host->getLineRectInnerRect(), laidInner) << "the press took the sharp band's bar";
    const Rect widestOuter = host->getLineRectOuterRect();
    EXPECT_GT(extent(widestOuter), extent(laidOuter) + 100);

    // Inner bar 1003 out, 100 points: the sharp band widens until its
    // bars reach the canvas's edges; the feather band goes out twice as far.
    dragBar(1003, 100);
    const Rect wide = host->getLineRectInnerRect();
    EXPECT_GT(extent(wide), across() - 12) << text(wide);
    EXPECT_GE(low(wide), 0);
    EXPECT_LE(low(wide) + extent(wide) + LineRectView::kInnerBarThickness, across());

    // And back in by the same bar, 160 points, as far as it goes.
    dragBar(1003, -160);
    const Rect inner = host->getLineRectInnerRect(), outer = host->getLineRectOuterRect();
    EXPECT_NEAR(extent(inner), extent(laidInner), 1e-6) << "the sharp band narrows back to the width it was laid at";
    EXPECT_NEAR(low(inner), low(laidInner), 1e-6);
    EXPECT_NEAR(low(outer), low(widestOuter), 1e-6) << "the feather band back where it was";
    EXPECT_NEAR(extent(outer), extent(widestOuter), 1e-6);

    // A move of the band, in whole points, that puts an outer bar wholly on
    // the canvas, the sharp band staying strictly inside it.
    const double fewest = -low(inner), most = across() - (low(inner) + extent(inner));
    const double t = LineRectView::kOuterBarThickness;
    int tag = 0;
    double move = 0;
    for (int candidate : {1000, 1001}) {
        const double b = low(barFrame(candidate));
        const double s = b < 0 ? std::ceil(-b) : std::floor(across() - t - b);
        if (s > fewest && s < most && b + s >= 0 && b + s + t <= across()) {
            tag = candidate;
            move = s;
            break;
        }
    }
    ASSERT_NE(tag, 0) << "no move of the band puts an outer bar on the canvas: feather " << text(outer) << ", sharp "
                      << text(inner);
    const double middle = std::round(low(inner) + extent(inner) / 2);
    press(point(middle, 100));
    moveTo(point(middle + move, 100));
    release(point(middle + move, 100));
    EXPECT_NEAR(low(host->getLineRectInnerRect()), low(inner) + move, 1e-6) << "the band did not move";
    const Rect bar = barFrame(tag);
    ASSERT_GE(low(bar), 0) << "the outer bar is still off the canvas";
    ASSERT_LE(low(bar) + t, across()) << "the outer bar is still off the canvas";

    // The bar takes a drag: 10 points inward narrows the feather band by 20.
    const double before = extent(host->getLineRectOuterRect());
    dragBar(tag, tag == 1000 ? 10 : -10);
    EXPECT_NEAR(extent(host->getLineRectOuterRect()), before - 20, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, BandOnAShortCanvas, ::testing::ValuesIn(kShortCanvases),
                         [](const auto& info) { return std::string(info.param.name); });
