// The bands as the screen lays them on small and panorama previews, new or
// laid again after the window shrank: every bar lies clear of the others
// and takes a real press and drag of its own. A window of the preview's
// size holds the tool host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <optional>
#include <string>

#include "platform/ui/Window.h"
#include "screen/ShapeLaying.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EventLoop.h"
#include "tests/tools/ToolFixture.h"
#include "tools/BlendRectView.h"
#include "tools/LineRectView.h"
#include "tools/TouchDrawView.h"

using namespace platform;
using namespace tools;

namespace {

using testing_support::PrintTo;

class Preview {
public:
    explicit Preview(Size s) : size(s), window_(Rect(40, 40, s.width, s.height), ui::BorderlessWindowMask) {
        host = new TouchDrawView(Rect(0, 0, s.width, s.height));
        window_.contentView()->addSubview(host);
        host->setDelegate(&delegate);
    }
    bool show() {
        window_.show();
        return QTest::qWaitForWindowExposed(&window_);
    }
    QPoint at(Point p) const { return QPoint(int(std::lround(p.x)), int(std::lround(size.height - p.y))); }
    // Each press far enough in time from the last not to make a double click.
    void drag(Point from, Point to) {
        testing_support::runEventsFor(QApplication::doubleClickInterval() + 60);
        QTest::mousePress(window_.windowHandle(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(window_.windowHandle(), at(to));
        QTest::mouseRelease(window_.windowHandle(), Qt::LeftButton, {}, at(to));
    }
    bool layBand(const screen::BandRects& b, int type) {
        delegate.clear();
        host->updateLineRectOuterFrame(b.outer, b.inner, type);
        return testing_support::runEventsUntil([&] { return delegate.count("band") >= 1; }, 10000);
    }
    bool layBlend(const Rect& band) {
        host->clear();
        delegate.clear();
        host->drawBlendRect(band, BlendRectView::kHorizontal);
        return testing_support::runEventsUntil([&] { return delegate.count("blend") >= 1; }, 10000);
    }
    Size size;
    TouchDrawView* host = nullptr;
    tools_tests::CountingDelegate delegate;

private:
    ui::Window window_;
};

struct Laying {
    const char* name;
    bool horizontal;
    Size preview;
    std::optional<Size> laidOn;  // laid again from a band at its least sizes on this preview
};

// Small previews of either band's axis, the screen's panorama previews,
// and one of a 3:2 photo.
const Laying kLayings[] = {
    {"New48x970", false, {48, 970}, std::nullopt},
    {"New59x970", false, {59, 970}, std::nullopt},
    {"New109x970", false, {109, 970}, std::nullopt},
    {"New591x147", true, {591, 147}, std::nullopt},
    {"NewPanorama980x49", true, {980, 49}, std::nullopt},
    {"NewPanorama1488x74", true, {1488, 74.4}, std::nullopt},
    {"New885x590", true, {885, 590}, std::nullopt},
    {"AgainPanorama980x49", true, {980, 49}, Size(1455, 970)},
    {"AgainPanorama1488x74", true, {1488, 74.4}, Size(1455, 970)},
    {"Again59x970", false, {59, 970}, Size(1900, 970)},
    {"Again109x970", false, {109, 970}, Size(1900, 970)},
};

class BandAsTheScreenLaysIt : public ::testing::TestWithParam<Laying> {
protected:
    void SetUp() override {
        const Laying& c = GetParam();
        preview.emplace(c.preview);
        ASSERT_TRUE(preview->show());
    }
    void TearDown() override { testing_support::runEventsFor(20); }
    double low(const Rect& r) const { return GetParam().horizontal ? r.y() : r.x(); }
    double high(const Rect& r) const { return GetParam().horizontal ? r.maxY() : r.maxX(); }
    double extent(const Rect& r) const { return GetParam().horizontal ? r.height() : r.width(); }
    Point point(double across) const { return GetParam().horizontal ? Point(60, across) : Point(across, 60); }
    screen::BandRects laid() const {
        const Laying& c = GetParam();
        if (!c.laidOn) return c.horizontal ? screen::defaultHorizontalBand(c.preview) : screen::defaultVerticalBand(c.preview);
        // A band narrowed to its least sizes across the middle of the larger preview, as fractions.
        const Size was = *c.laidOn;
        const double e = c.horizontal ? was.height : was.width, length = c.horizontal ? was.width : was.height;
        const double lo = e / 2 - LineRectView::kMinimumInnerExtent / 2, hi = e / 2 + LineRectView::kMinimumInnerExtent / 2;
        const double gap = LineRectView::kMinimumFeatherGap;
        auto fraction = [&](double from, double to) {
            return c.horizontal ? Rect(-10 / length, from / e, (length + 20) / length, (to - from) / e)
                                : Rect(from / e, -10 / length, (to - from) / e, (length + 20) / length);
        };
        return screen::relaidBand(fraction(lo - gap, hi + gap), fraction(lo, hi), c.horizontal, c.preview);
    }
    LineRectView* band() const { return preview->host->lineRectvw(); }
    Rect bar(int tag) const { return band()->viewWithTag(tag)->frame(); }
    std::optional<Preview> preview;
};

}  // namespace

// The bars lie low to high as 1000, 1002, 1003, 1001, clear of each other,
// and all on the preview.
TEST_P(BandAsTheScreenLaysIt, LaysItsBarsApartOnThePreview) {
    ASSERT_TRUE(preview->layBand(laid(), GetParam().horizontal ? 3 : 4));
    const double across = GetParam().horizontal ? GetParam().preview.height : GetParam().preview.width;
    const int order[] = {1000, 1002, 1003, 1001};
    for (int k = 0; k + 1 < 4; ++k)
        EXPECT_LE(high(bar(order[k])), low(bar(order[k + 1]))) << order[k] << " reaches onto " << order[k + 1];
    EXPECT_GE(low(bar(1000)), 0);
    EXPECT_LE(high(bar(1001)), across);
}

// Pressed on its centre line and dragged 4 points outward, each bar widens
// its own band: an outer bar the feather band, an inner bar the sharp band
// (and the feather band with it).
TEST_P(BandAsTheScreenLaysIt, EachBarTakesItsOwnPress) {
    for (int tag = 1000; tag <= 1003; ++tag) {
        SCOPED_TRACE(testing::Message() << "bar " << tag);
        ASSERT_TRUE(preview->layBand(laid(), GetParam().horizontal ? 3 : 4));
        const Rect o = band()->outerRectFrame(), i = band()->innerRectFrame();
        const double on = std::round((low(bar(tag)) + high(bar(tag))) / 2);
        const bool lowSide = tag == 1000 || tag == 1002;
        preview->drag(point(on), point(on + (lowSide ? -4 : 4)));
        const double outerBy = tag >= 1002 ? 8 : 4, innerBy = tag >= 1002 ? 4 : 0;
        EXPECT_NEAR(extent(band()->outerRectFrame()), extent(o) + 2 * outerBy, 1e-3);
        EXPECT_NEAR(extent(band()->innerRectFrame()), extent(i) + 2 * innerBy, 1e-3);
        EXPECT_NEAR(low(band()->innerRectFrame()), low(i) - innerBy, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BandAsTheScreenLaysIt, ::testing::ValuesIn(kLayings),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// ---- The blend band laid again at its least height

struct BlendLaying {
    const char* name;
    Size was, now;
    double y;  // the least-height band's bottom edge on the larger preview
};

const BlendLaying kBlendLayings[] = {
    {"MiddleOntoAPanorama", {1455, 970}, {980, 49}, 480},
    {"BottomOntoAPanorama", {1455, 970}, {1488, 74.4}, 1},
    {"TopOntoAPanorama", {1455, 970}, {1488, 74.4}, 960},
};

class BlendAsTheScreenLaysItAgain : public ::testing::TestWithParam<BlendLaying> {};

}  // namespace

// A band at its least height laid again on a much lower preview keeps that
// height, lies on the preview, and each edge bar widens it from its own edge.
TEST_P(BlendAsTheScreenLaysItAgain, KeepsItsLeastHeightAndEachEdgeBarWidensIt) {
    const BlendLaying& c = GetParam();
    Preview p(c.now);
    ASSERT_TRUE(p.show());
    const Rect r = screen::relaidBlendBand(Rect(-10, c.y, c.was.width + 20, BlendRectView::kMinimumHeight), c.was, c.now);
    EXPECT_GE(r.height(), BlendRectView::kMinimumHeight);
    EXPECT_GT(r.y(), 0);
    EXPECT_LT(r.maxY() + BlendRectView::kBarThickness, c.now.height);
    for (int tag : {BlendRectView::kBottomBarTag, BlendRectView::kTopBarTag}) {
        SCOPED_TRACE(testing::Message() << "bar " << tag);
        ASSERT_TRUE(p.layBlend(r));
        const Rect f = p.host->blendRectvw()->viewWithTag(tag)->frame();
        const Point at(100, std::round(f.midY()));
        p.drag(at, at + Point(0, tag == BlendRectView::kBottomBarTag ? -2 : 2));
        const Rect now = p.host->blendRectvw()->outerRectFrame();
        EXPECT_GT(now.height(), r.height()) << "the band did not widen";
        EXPECT_NEAR(now.midY(), r.midY(), 1e-4) << "the band did not widen about its centre line";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlendAsTheScreenLaysItAgain, ::testing::ValuesIn(kBlendLayings),
                         [](const auto& info) { return std::string(info.param.name); });
