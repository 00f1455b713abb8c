// Every handle owns a press area, and the body keeps one: a small overlay
// shape among its marks, a band's bars under its arrow marker, and the bars
// and oval handles that pile up on a panorama's short canvas. Real presses
// and drags through the window; the outcome read from the frames, and what
// shows checked on a grab of the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "resources/ui/ToolPanels.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tests/tools/PointerCanvas.h"
#include "tests/tools/ToolFixture.h"
#include "tools/ImageWatermarkView.h"
#include "tools/ToolClasses.h"
#include "tools/TouchDrawView.h"

using namespace platform;
using namespace tools;

namespace {

using testing_support::PrintTo;

// A window of the canvas's size whose content is the view under test.
class Canvas : public tools_tests::PointerCanvas {
public:
    using PointerCanvas::PointerCanvas;
    void drag(Point from, Point to) {
        press(from);
        moveTo(Point((from.x + to.x) / 2, (from.y + to.y) / 2));
        moveTo(to);
        release(to);
    }
    // The colour the screen shows at a canvas point.
    QColor shownAt(ui::View& view, Point p) {
        testing_support::runEventsFor(50);
        const QImage shot = testing_support::screenShotOf(view);
        return shot.pixelColor(int(std::floor(p.x)), int(std::floor(view.frame().height() - p.y)));
    }
};

bool amber(const QColor& c) { return c.red() > 215 && c.green() > 140 && c.green() < 220 && c.blue() < 90; }

// ---- The overlay shape at a tenth of a small canvas

struct OverlayCase {
    const char* name;
    double w, h;
    float percent;
    bool keepsMarks;  // a box large enough that the marks keep their sizes
};

const OverlayCase kOverlayCases[] = {
    {"Canvas250x200At10", 250, 200, 10, false}, {"Canvas400x300At10", 400, 300, 10, false},
    {"Canvas200x110At10", 200, 110, 10, false}, {"Canvas400x300At15", 400, 300, 15, false},
    {"Canvas1220x700At10", 1220, 700, 10, true}, {"Canvas400x300At100", 400, 300, 100, true},
};

class OverlayPressAreas : public ::testing::TestWithParam<OverlayCase> {
protected:
    struct Reports : ImageWatermarkViewDelegate {
        int crosses = 0, updates = 0;
        void btnCrossClickedOnImageWatermarkView() override { ++crosses; }
        void overlayViewUpdated(const engine::AddOverlayObject&, const ImageRef&, const ImageRef&) override {
            ++updates;
        }
    };
    void SetUp() override {
        registerToolClasses();
        const OverlayCase& c = GetParam();
        canvas.emplace(c.w, c.h);
        tool = new ImageWatermarkView(Rect(0, 0, c.w, c.h));
        canvas->window().contentView()->addSubview(tool);
        resources::interface::Builder screen(nullptr);
        resources::interface::buildOverlayTool(screen, tool);
        panels = screen.take();
        tool->setDelegate(&reports);
        ASSERT_TRUE(canvas->show());
        engine::AddOverlayObject o = engine::AddOverlayObject::initWithId(0, Rect(0.3, 0.3, 0.4, 0.4));
        o.imgName = std::string("overlay_circle");
        o.percentSize = c.percent;
        o.alpha = 100;
        o.bgcolor = Color::white();
        tool->initSetupWithObject(o);
    }
    void TearDown() override {
        tool->setDelegate(nullptr);
        testing_support::runEventsFor(50);
    }
    // A part's centre in the tool's points.
    Point centreOf(ui::View* part) const {
        return part->convertRectToView(part->bounds(), tool).center();
    }
    std::optional<Canvas> canvas;
    ImageWatermarkView* tool = nullptr;
    ui::TopLevelObjects panels;
    Reports reports;
};

}  // namespace

TEST_P(OverlayPressAreas, TheBodyAndEachMarkTakeAPress) {
    const OverlayCase& c = GetParam();
    ui::View* box = tool->vwImageContainer();
    const double side = std::min(c.w, c.h) * std::min(99.f, c.percent) / 100;
    ASSERT_NEAR(box->frame().width(), side, 0.5);
    ui::View* scale = tool->btnScale();
    ui::View* rotate = tool->btnRotate();
    ui::View* cross = tool->btnCross();
    if (c.keepsMarks) {
        EXPECT_EQ(scale->frame().size, Size(16, 16));
        EXPECT_EQ(rotate->frame().size, Size(16, 16));
        EXPECT_EQ(cross->frame().size, Size(20, 20));
    }
    // Each in its corner, none over the box's centre.
    const Rect bounds = box->bounds();
    EXPECT_NEAR(scale->frame().maxX(), bounds.maxX(), 1e-9);
    EXPECT_NEAR(scale->frame().y(), 0, 1e-9);
    EXPECT_NEAR(rotate->frame().maxX(), bounds.maxX(), 1e-9);
    EXPECT_NEAR(rotate->frame().maxY(), bounds.maxY(), 1e-9);
    EXPECT_NEAR(cross->frame().x(), 0, 1e-9);
    EXPECT_NEAR(cross->frame().maxY(), bounds.maxY(), 1e-9);

    // The body: a press at the box's centre moves it.
    const Point centre = box->frame().center();
    canvas->press(centre);
    EXPECT_EQ(tool->tagTransformMode(), TransformModeMove) << "the press at the centre did not take the body";
    canvas->moveTo(centre + Point(3, 2));
    canvas->moveTo(centre + Point(6, 4));
    canvas->release(centre + Point(6, 4));
    EXPECT_NEAR(box->frame().center().x, centre.x + 6, 1e-3);
    EXPECT_NEAR(box->frame().center().y, centre.y + 4, 1e-3);

    // The scale and rotate marks: a press at each one's centre takes it, and
    // its drag moves nothing.
    for (auto [mark, mode] : {std::pair{scale, TransformModeScale}, std::pair{rotate, TransformModeRotate}}) {
        SCOPED_TRACE(mode);
        const Point p = centreOf(mark), before = box->frame().center();
        canvas->press(p);
        EXPECT_EQ(tool->tagTransformMode(), mode);
        canvas->moveTo(p + Point(5, 5));
        canvas->release(p + Point(5, 5));
        EXPECT_EQ(box->frame().center(), before);
        // Where the mark's frame says, the screen shows its amber.
        if (mark->frame().width() >= 6) {
            EXPECT_TRUE(amber(canvas->shownAt(*tool, centreOf(mark))));
        }
    }
    // The close cross takes its click.
    canvas->press(centreOf(cross));
    canvas->release(centreOf(cross));
    EXPECT_TRUE(testing_support::runEventsUntil([&] { return reports.crosses == 1; }, 5000));
    // And the body shows no mark at its centre.
    EXPECT_FALSE(amber(canvas->shownAt(*tool, box->frame().center())));
}

INSTANTIATE_TEST_SUITE_P(Table, OverlayPressAreas, ::testing::ValuesIn(kOverlayCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// ---- A tool host of the canvas's size

class HostedCanvas {
public:
    HostedCanvas(double w, double h) : canvas(w, h) {
        host = new TouchDrawView(Rect(0, 0, w, h));
        canvas.window().contentView()->addSubview(host);
        host->setDelegate(&delegate);
    }
    Canvas canvas;
    TouchDrawView* host = nullptr;
    tools_tests::CountingDelegate delegate;
};

// Of the whole points on [from, to], those nearer `line` than every other
// of the lines whose spans hold them: where a press on the line's own
// handle is its own.
std::vector<double> ownedPoints(double from, double to, double line,
                                const std::vector<std::pair<double, std::pair<double, double>>>& others) {
    std::vector<double> owned;
    for (double p = std::ceil(from); p <= std::floor(to); ++p) {
        bool mine = true;
        for (const auto& [other, span] : others)
            if (p >= span.first && p <= span.second && std::fabs(p - other) <= std::fabs(p - line)) mine = false;
        if (mine) owned.push_back(p);
    }
    return owned;
}

// ---- Band bars under the arrow marker and piled up on a short canvas

struct BandCase {
    const char* name;
    double w, h;
    int type;
    Rect outer, inner;
};

// The sharp bands of 20 to 60 points have their inner bars under the arrow;
// the panoramas' bands are laid as the screen lays them (50 points from the
// edges, or a quarter of a short canvas; the sharp band half the feather
// band), so their bars pile up.
const BandCase kBandCases[] = {
    {"SharpBand20", 400, 300, 3, {-10, 100, 420, 100}, {-10, 140, 420, 20}},
    {"SharpBand40", 400, 300, 3, {-10, 90, 420, 120}, {-10, 130, 420, 40}},
    {"SharpBand60", 400, 300, 3, {-10, 80, 420, 140}, {-10, 120, 420, 60}},
    {"VerticalSharpBand60", 400, 300, 4, {90, -10, 220, 320}, {170, -10, 60, 320}},
    {"Panorama1100x55", 1100, 55, 3, {-10, 13.75, 1120, 27.5}, {-10, 20.625, 1120, 13.75}},
    {"Panorama1700x85", 1700, 85, 3, {-10, 21.25, 1720, 42.5}, {-10, 31.875, 1720, 21.25}},
    {"Normal", 400, 300, 3, {-10, 40, 420, 220}, {-10, 90, 420, 120}},
};

class BandPressAreas : public ::testing::TestWithParam<BandCase> {
protected:
    void SetUp() override {
        const BandCase& c = GetParam();
        hosted.emplace(c.w, c.h);
        ASSERT_TRUE(hosted->canvas.show());
    }
    void TearDown() override { testing_support::runEventsFor(50); }
    void lay() {
        const BandCase& c = GetParam();
        hosted->delegate.clear();
        hosted->host->updateLineRectOuterFrame(c.outer, c.inner, c.type);
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return hosted->delegate.count("band") >= 1; }, 10000));
        testing_support::runEventsFor(30);
    }
    LineRectView* band() const { return hosted->host->lineRectvw(); }
    bool horizontal() const { return GetParam().type == 3; }
    double low(const Rect& r) const { return horizontal() ? r.y() : r.x(); }
    double extent(const Rect& r) const { return horizontal() ? r.height() : r.width(); }
    double line(int tag) const {
        const Rect f = band()->viewWithTag(tag)->frame();
        return horizontal() ? f.midY() : f.midX();
    }
    Point pointAt(double across, double along) const {
        return horizontal() ? Point(along, across) : Point(across, along);
    }
    std::optional<HostedCanvas> hosted;
};

}  // namespace

TEST_P(BandPressAreas, EachBarAndTheBodyTakeTheirPresses) {
    lay();
    ASSERT_NE(band(), nullptr);
    const Rect arrow = band()->viewWithTag(LineRectView::kArrowTag)->frame();
    // Along the band: away from the arrow, and across its middle.
    const double lengths[] = {50.0, horizontal() ? arrow.midX() : arrow.midY()};
    for (int tag = 1000; tag <= 1003; ++tag) {
        for (double along : lengths) {
            SCOPED_TRACE(testing::Message() << "bar " << tag << " at " << along);
            lay();
            const Rect f = band()->viewWithTag(tag)->frame();
            const double from = horizontal() ? f.y() : f.x(), to = from + (horizontal() ? f.height() : f.width());
            std::vector<std::pair<double, std::pair<double, double>>> others;
            for (int t = 1000; t <= 1003; ++t) {
                if (t == tag) continue;
                const Rect g = band()->viewWithTag(t)->frame();
                const double a = horizontal() ? g.y() : g.x();
                others.push_back({line(t), {a, a + (horizontal() ? g.height() : g.width())}});
            }
            const std::vector<double> owned = ownedPoints(from, to, line(tag), others);
            ASSERT_FALSE(owned.empty()) << "the bar owns no whole point";
            // The owned point nearest its line, pressed, shows the bar.
            double p = owned.front();
            for (double q : owned)
                if (std::fabs(q - line(tag)) < std::fabs(p - line(tag))) p = q;
            const Point at = pointAt(p, along);
            EXPECT_TRUE(amber(hosted->canvas.shownAt(*hosted->host, at + (horizontal() ? Point(0, 0.5) : Point(0.5, 0)))))
                << "the screen does not show the bar where it is pressed";
            // Dragged 4 points outward, the bar widens its band about its
            // centre: an outer bar the feather band, an inner bar the sharp
            // band and the feather band twice as far.
            const Rect o = band()->outerRectFrame(), i = band()->innerRectFrame();
            const bool lowSide = tag == 1000 || tag == 1002, innerBar = tag >= 1002;
            hosted->canvas.drag(at, pointAt(p + (lowSide ? -4 : 4), along));
            const double wantedOuter = innerBar ? 8 : 4, wantedInner = innerBar ? 4 : 0;
            EXPECT_NEAR(low(band()->outerRectFrame()), low(o) - wantedOuter, 1e-3);
            EXPECT_NEAR(extent(band()->outerRectFrame()), extent(o) + 2 * wantedOuter, 1e-3);
            EXPECT_NEAR(low(band()->innerRectFrame()), low(i) - wantedInner, 1e-3);
            EXPECT_NEAR(extent(band()->innerRectFrame()), extent(i) + 2 * wantedInner, 1e-3);
        }
    }
    // The body, under the arrow and beside it, off every bar, moves both bands.
    for (double along : lengths) {
        SCOPED_TRACE(testing::Message() << "body at " << along);
        lay();
        const Rect i = band()->innerRectFrame(), o = band()->outerRectFrame();
        double across = low(i) + extent(i) / 2;
        auto onABar = [&](double a) {
            for (int t = 1000; t <= 1003; ++t) {
                const Rect g = band()->viewWithTag(t)->frame().insetBy(-1, -1);
                if (g.contains(pointAt(a, along))) return true;
            }
            return false;
        };
        // Off the bars: the sharp band's middle, or below the feather band.
        if (onABar(across)) across = std::max(2.0, low(o) - 4);
        ASSERT_FALSE(onABar(across));
        hosted->canvas.drag(pointAt(across, along), pointAt(across + 3, along));
        EXPECT_NEAR(low(band()->innerRectFrame()), low(i) + 3, 1e-3) << "the body did not take the press";
        EXPECT_NEAR(low(band()->outerRectFrame()), low(o) + 3, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BandPressAreas, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// ---- The oval's handles on a panorama's short canvas

struct OvalCase {
    const char* name;
    double w, h;
};

// The oval laid 15 points in from the canvas's edges, as the screen lays it.
const OvalCase kOvalCases[] = {
    {"Panorama1100x55", 1100, 55}, {"Panorama1700x85", 1700, 85}, {"Panorama1220x61", 1220, 61},
    {"Normal400x300", 400, 300},
};

class OvelViewPressAreas : public ::testing::TestWithParam<OvalCase> {
protected:
    void SetUp() override {
        const OvalCase& c = GetParam();
        hosted.emplace(c.w, c.h);
        ASSERT_TRUE(hosted->canvas.show());
        laid = Rect(15, 15, c.w - 30, c.h - 30);
        hosted->host->drawOval(laid);
        ASSERT_TRUE(testing_support::runEventsUntil([&] { return hosted->delegate.count("oval") >= 1; }, 10000));
    }
    void TearDown() override { testing_support::runEventsFor(50); }
    OvelView* oval() const { return hosted->host->oval(); }
    std::optional<HostedCanvas> hosted;
    Rect laid;
};

}  // namespace

TEST_P(OvelViewPressAreas, EachHandleTakesThePressesNearestItAndTheBodyTheRest) {
    ASSERT_NE(oval(), nullptr);
    ASSERT_EQ(oval()->arrOvalPoints().size(), 8u);
    for (PointButton* handle : oval()->arrOvalPoints()) {
        const int tag = handle->tag();
        const bool horizontal = (tag - 1000) % 2 == 0;  // resizes the width
        oval()->setFrame(laid);
        const Rect f = handle->frame();
        const double line = horizontal ? f.midX() : f.midY();
        const double from = horizontal ? f.x() : f.y(), to = from + OvelView::kHandleSide;
        // The other handles on the same line across, which may share its span.
        std::vector<std::pair<double, std::pair<double, double>>> others;
        for (PointButton* other : oval()->arrOvalPoints()) {
            const Rect g = other->frame();
            if (other == handle || !g.intersects(f)) continue;
            const double a = horizontal ? g.x() : g.y();
            others.push_back({horizontal ? g.midX() : g.midY(), {a, a + OvelView::kHandleSide}});
        }
        const std::vector<double> owned = ownedPoints(from + 0.5, to - 0.5, line, others);
        ASSERT_FALSE(owned.empty()) << "handle " << tag << " owns no whole point";
        // Its disc shows at its centre.
        EXPECT_TRUE(amber(hosted->canvas.shownAt(*hosted->host, Point(f.midX(), f.midY())))) << tag;
        // The owned points at both ends of its span along its axis.
        for (double p : {owned.front(), owned.back()}) {
            SCOPED_TRACE(testing::Message() << "handle " << tag << " pressed at " << p);
            oval()->setFrame(laid);
            const Point at = horizontal ? Point(p, f.midY()) : Point(f.midX(), p);
            // Outward, away from the oval's centre: the oval grows by twice
            // the step on the handle's axis, about its centre. A handle of
            // the other side, taken instead, would shrink it.
            const bool lowSide = tag == 1000 || tag == 1001 || tag == 1004 || tag == 1005;
            const double step = lowSide ? -3 : 3;
            hosted->canvas.drag(at, at + (horizontal ? Point(step, 0) : Point(0, step)));
            const Rect r = oval()->rectFrame();
            EXPECT_NEAR(horizontal ? r.width() : r.height(), (horizontal ? laid.width() : laid.height()) + 6, 1e-3);
            EXPECT_NEAR(r.center().x, laid.center().x, 1e-3);
            EXPECT_NEAR(r.center().y, laid.center().y, 1e-3);
        }
    }
    // The body, inside the oval's rect away from every handle, moves it.
    oval()->setFrame(laid);
    const Point body(laid.x() + laid.width() * 0.375, laid.center().y);
    for (PointButton* handle : oval()->arrOvalPoints()) ASSERT_FALSE(handle->frame().insetBy(-2, -2).contains(body));
    hosted->canvas.drag(body, body + Point(4, 0));
    EXPECT_NEAR(oval()->rectFrame().x(), laid.x() + 4, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, OvelViewPressAreas, ::testing::ValuesIn(kOvalCases),
                         [](const auto& info) { return std::string(info.param.name); });
