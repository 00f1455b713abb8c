// Bars that keep apart where they would pile up: a band's outer bars never
// come onto its inner ones, each bar of a band on a narrow canvas still
// takes a step, the sharp band stays where a move of the band reaches it,
// and the blend band narrows no lower than its three bars need to lie
// apart. Real presses and drags through a window of the canvas's size.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/Window.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"
#include "tests/tools/PointerCanvas.h"
#include "tests/tools/ToolFixture.h"
#include "tools/BlendRectView.h"
#include "tools/LineRectView.h"
#include "tools/TouchDrawView.h"

using namespace platform;
using namespace tools;

namespace {

using testing_support::PrintTo;

// A tool host filling a borderless window of the canvas's size.
class Canvas : public tools_tests::PointerCanvas {
public:
    Canvas(double w, double h) : PointerCanvas(w, h) {
        host = new TouchDrawView(Rect(0, 0, w, h));
        window().contentView()->addSubview(host);
        host->setDelegate(&delegate);
    }
    // Pressed at `from` and moved a point at a time by `by` in all.
    void dragSteadily(Point from, Point by) {
        press(from);
        const int steps = int(std::lround(std::max(std::abs(by.x), std::abs(by.y))));
        for (int k = 1; k <= steps; ++k) moveTo(Point(from.x + by.x * k / steps, from.y + by.y * k / steps));
        release(Point(from.x + by.x, from.y + by.y));
    }
    void drag(Point from, Point to) {
        press(from);
        moveTo(to);
        release(to);
    }
    bool layBand(const Rect& outer, const Rect& inner, int type) {
        delegate.clear();
        host->updateLineRectOuterFrame(outer, inner, type);
        return testing_support::runEventsUntil([&] { return delegate.count("band") >= 1; }, 10000);
    }
    TouchDrawView* host = nullptr;
    tools_tests::CountingDelegate delegate;
};

// Across and along a band of either kind.
struct Axis {
    bool horizontal;
    double low(const Rect& r) const { return horizontal ? r.y() : r.x(); }
    double high(const Rect& r) const { return horizontal ? r.maxY() : r.maxX(); }
    double extent(const Rect& r) const { return horizontal ? r.height() : r.width(); }
    double line(const Rect& r) const { return horizontal ? r.midY() : r.midX(); }
    Point point(double across, double along) const { return horizontal ? Point(along, across) : Point(across, along); }
    Point by(double across) const { return horizontal ? Point(0, across) : Point(across, 0); }
    // A band spanning the canvas along it, between these edges across it.
    Rect span(double lowEdge, double highEdge, double length) const {
        return horizontal ? Rect(-10, lowEdge, length + 20, highEdge - lowEdge) : Rect(lowEdge, -10, highEdge - lowEdge, length + 20);
    }
};

// Whether two bars' frames lie clear of each other across the band.
bool apart(const Axis& a, const Rect& f, const Rect& g) { return a.high(f) <= a.low(g) || a.high(g) <= a.low(f); }

// ---- A band on a narrow canvas

// The canvas is `across` points across the band, the band centred on it:
// its sharp band under 70 points and its feather gaps under 30, both as a
// smaller window lays them, and its outer bars on the canvas.
struct NarrowCase {
    const char* name;
    bool horizontal;
    double across, sharp, gap;
};

const NarrowCase kNarrowCases[] = {
    {"Horizontal49", true, 49, 25, 19},     {"Vertical59", false, 59, 30, 20},     {"Horizontal74", true, 74.4, 40, 22},
    {"Vertical109", false, 109, 55, 27},    {"Horizontal120", true, 120, 62, 29},
};

class BandOnANarrowCanvas : public ::testing::TestWithParam<NarrowCase> {
protected:
    void SetUp() override {
        const NarrowCase& c = GetParam();
        a.horizontal = c.horizontal;
        canvas = std::make_unique<Canvas>(c.horizontal ? kLength : c.across, c.horizontal ? c.across : kLength);
        ASSERT_TRUE(canvas->show());
    }
    void TearDown() override { testing_support::runEventsFor(20); }
    bool lay() {
        const NarrowCase& c = GetParam();
        const double lo = (c.across - c.sharp) / 2, hi = lo + c.sharp;
        return canvas->layBand(a.span(lo - c.gap, hi + c.gap, kLength), a.span(lo, hi, kLength), c.horizontal ? 3 : 4);
    }
    LineRectView* band() const { return canvas->host->lineRectvw(); }
    Rect bar(int tag) const { return band()->viewWithTag(tag)->frame(); }
    // A whole point on the bar's centre line, along the band clear of the arrow.
    Point grip(int tag) const { return a.point(std::round(a.line(bar(tag))), 60); }
    Rect outer() const { return band()->outerRectFrame(); }
    Rect inner() const { return band()->innerRectFrame(); }
    // The bar takes a step of 5 points outward and back, or inward and
    // back, so the band ends as it was.
    bool takesAStep(int tag) {
        const Rect o = outer(), i = inner();
        const Point at = grip(tag);
        const double out = tag == 1000 || tag == 1002 ? -5 : 5;
        canvas->press(at);
        bool taken = false;
        for (double way : {out, -out}) {
            if (taken) break;
            canvas->moveTo(at + a.by(way));
            taken = outer() != o || inner() != i;
            canvas->moveTo(at);
        }
        canvas->release(at);
        return taken;
    }
    static constexpr double kLength = 600;
    Axis a;
    std::unique_ptr<Canvas> canvas;
};

}  // namespace

// An outer bar drawn inward point by point narrows the feather gap though
// it is under 30 points, and stops while the bar still lies clear of the
// inner bar beside it; every bar still takes a step there.
TEST_P(BandOnANarrowCanvas, AnOuterBarNarrowsTheGapUntilItLiesClearOfTheInnerBar) {
    for (int tag : {1000, 1001}) {
        SCOPED_TRACE(testing::Message() << "bar " << tag);
        ASSERT_TRUE(lay());
        const Rect before = outer();
        canvas->dragSteadily(grip(tag), a.by(tag == 1000 ? 40 : -40));
        EXPECT_LT(a.extent(outer()), a.extent(before)) << "the gap did not narrow";
        EXPECT_TRUE(apart(a, bar(1000), bar(1002))) << "the low outer bar lies on the inner one";
        EXPECT_TRUE(apart(a, bar(1001), bar(1003))) << "the high outer bar lies on the inner one";
        for (int t = 1000; t <= 1003; ++t) EXPECT_TRUE(takesAStep(t)) << "bar " << t << " takes no step";
    }
}

// The sharp band narrowed point by point goes under the width it was laid
// at and stops where it can still be widened: every bar takes a step
// there, and the outer bars stay clear of the inner ones.
TEST_P(BandOnANarrowCanvas, TheSharpBandNarrowsUnderItsLaidWidthAndEachBarStillTakesAStep) {
    for (int tag : {1002, 1003}) {
        SCOPED_TRACE(testing::Message() << "bar " << tag);
        ASSERT_TRUE(lay());
        const Rect laid = inner();
        canvas->dragSteadily(grip(tag), a.by(tag == 1002 ? 40 : -40));
        EXPECT_LT(a.extent(inner()), a.extent(laid)) << "the sharp band did not narrow";
        EXPECT_TRUE(apart(a, bar(1000), bar(1002)));
        EXPECT_TRUE(apart(a, bar(1001), bar(1003)));
        for (int t = 1000; t <= 1003; ++t) EXPECT_TRUE(takesAStep(t)) << "bar " << t << " takes no step";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BandOnANarrowCanvas, ::testing::ValuesIn(kNarrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A band whose high feather gap was pulled in (as a band laid again on a
// smaller canvas has it) on the 400 × 300 host: feather 20..250, sharp
// 70..230, gaps of 50 below and 20 above.
class LopsidedBand : public tools_tests::ToolHost {
protected:
    void SetUp() override {
        ToolHost::SetUp();
        host->updateLineRectOuterFrame(Rect(-10, 20, 420, 230), Rect(-10, 70, 420, 160), 3);
        ASSERT_TRUE(waitUntil([&] { return delegate.count("band") >= 1; }));
    }
    Rect bar(int tag) const { return host->lineRectvw()->viewWithTag(tag)->frame(); }
    double highGap() const { return host->getLineRectOuterRect().maxY() - host->getLineRectInnerRect().maxY(); }
};

}  // namespace

// Narrowing the sharp band takes the feather band in only as far as the
// narrower gap allows, so the high outer bar never comes onto the inner one.
TEST_F(LopsidedBand, NarrowingTheSharpBandKeepsTheNarrowerGap) {
    const Point top(50, std::round(bar(1003).midY()));
    press(top);
    for (int k = 1; k <= 30; ++k) moveTo(top + Point(0, -k));
    release(top + Point(0, -30));
    EXPECT_EQ(host->getLineRectInnerRect(), Rect(-10, 100, 420, 100));
    EXPECT_DOUBLE_EQ(highGap(), 20);
    EXPECT_GE(bar(1001).y(), bar(1003).maxY()) << "the outer bar lies on the inner one";
}

// An outer bar drawn inward stops at the least gap on the narrower side.
TEST_F(LopsidedBand, AnOuterBarStopsAtTheNarrowerGap) {
    const Point bottom(50, std::round(bar(1000).midY()));
    press(bottom);
    for (int k = 1; k <= 30; ++k) moveTo(bottom + Point(0, k));
    release(bottom + Point(0, 30));
    EXPECT_EQ(host->getLineRectOuterRect(), Rect(-10, 20, 420, 230)) << "the high gap is under 30 already";
}

namespace {

class BandAtTheCanvasEdge : public tools_tests::ToolHost {};

}  // namespace

// The sharp band widens only while it stays strictly inside the canvas, as
// a move of the band keeps it: widened as far as it goes, the body moves it
// away and brings it back.
TEST_F(BandAtTheCanvasEdge, TheWidestSharpBandCanBeMovedAwayAndBack) {
    host->updateLineRectOuterFrame(Rect(-10, -30, 420, 160), Rect(-10, 10, 420, 80), 3);  // sharp 10..90
    ASSERT_TRUE(waitUntil([&] { return delegate.count("band") >= 1; }));
    press({50, 12});  // inner bar 1002
    for (int k = 1; k <= 20; ++k) moveTo({50, 12.0 - k});
    release({50, -8});
    const Rect widest = host->getLineRectInnerRect();
    EXPECT_GT(widest.y(), 0);
    EXPECT_GT(widest.height(), 80);
    spin(QApplication::doubleClickInterval() + 50);
    drag({300, 60}, {300, 70});
    EXPECT_EQ(host->getLineRectInnerRect(), widest.offsetBy(0, 10));
    spin(QApplication::doubleClickInterval() + 50);
    drag({300, 70}, {300, 60});
    EXPECT_EQ(host->getLineRectInnerRect(), widest) << "the body did not bring the band back";
}

namespace {

// ---- The blend band at its least height

class BlendAtItsLeast : public tools_tests::ToolHost {
protected:
    bool lay(const Rect& band) {
        host->clear();
        delegate.clear();
        host->drawBlendRect(band, BlendRectView::kHorizontal);
        return waitUntil([&] { return delegate.count("blend") >= 1; });
    }
    Rect band() const { return host->blendRectvw()->outerRectFrame(); }
    Rect bar(int tag) const { return host->blendRectvw()->viewWithTag(tag)->frame(); }
    bool barsApart() const {
        const Rect b = bar(BlendRectView::kBottomBarTag), m = bar(BlendRectView::kMiddleBarTag), t = bar(BlendRectView::kTopBarTag);
        return b.maxY() <= m.y() && m.maxY() <= t.y();
    }
    // Pressed on the bar's centre line and moved by `by` a point at a time.
    void dragBar(int tag, double by) {
        spin(QApplication::doubleClickInterval() + 50);
        const Point at(200, std::round(bar(tag).midY()));
        press(at);
        const int steps = int(std::abs(by));
        for (int k = 1; k <= steps; ++k) moveTo(at + Point(0, by > 0 ? k : -k));
        release(at + Point(0, by));
    }
};

struct Narrowing {
    const char* name;
    int tag;
    double by;  // far past where the band stops
    double height;  // as laid
};

const Narrowing kNarrowings[] = {
    {"ByTheBottomBar", BlendRectView::kBottomBarTag, 80, 100},
    {"ByTheTopBar", BlendRectView::kTopBarTag, -80, 100},
    {"OddHeightByTheBottomBar", BlendRectView::kBottomBarTag, 80, 101},
    {"OddHeightByTheTopBar", BlendRectView::kTopBarTag, -80, 101},
};

class BlendNarrowing : public BlendAtItsLeast, public ::testing::WithParamInterface<Narrowing> {};

}  // namespace

// Narrowed point by point, the band stops at the height its three bars
// need to lie apart, about its centre line; there each edge bar takes its
// own press and widens the band from its own edge.
TEST_P(BlendNarrowing, StopsWhereTheThreeBarsLieApartAndEachEdgeBarStillWidens) {
    const Narrowing& c = GetParam();
    ASSERT_TRUE(lay(Rect(-10, 100, 420, c.height)));
    const double centre = band().midY();
    dragBar(c.tag, c.by);
    EXPECT_GE(band().height(), BlendRectView::kMinimumHeight);
    EXPECT_LT(band().height(), BlendRectView::kMinimumHeight + 2) << "the band stopped short";
    EXPECT_DOUBLE_EQ(band().midY(), centre);
    EXPECT_TRUE(barsApart());

    const Rect least = band();
    dragBar(BlendRectView::kBottomBarTag, -3);
    EXPECT_EQ(band(), Rect(least.x(), least.y() - 3, least.width(), least.height() + 6)) << "the bottom bar";
    dragBar(BlendRectView::kTopBarTag, 3);
    EXPECT_EQ(band(), Rect(least.x(), least.y() - 6, least.width(), least.height() + 12)) << "the top bar";
}

INSTANTIATE_TEST_SUITE_P(Table, BlendNarrowing, ::testing::ValuesIn(kNarrowings),
                         [](const auto& info) { return std::string(info.param.name); });

// A band laid lower than its least height (by an older layout) is not
// stuck: either edge bar widens it, neither narrows it.
TEST_F(BlendAtItsLeast, ABandLaidUnderItsLeastHeightStillWidens) {
    ASSERT_TRUE(lay(Rect(-10, 140, 420, 6)));
    press({200, 141});  // on the bottom bar, below the middle one
    moveTo({200, 142});  // narrower: refused
    EXPECT_EQ(band(), Rect(-10, 140, 420, 6));
    moveTo({200, 140});  // a point down from the press: wider, though still under the least
    EXPECT_EQ(band(), Rect(-10, 139, 420, 8));
    moveTo({200, 139});
    EXPECT_EQ(band(), Rect(-10, 138, 420, 10));
    release({200, 139});
}
