// Blur behind a window: the rectangles its effect views ask the X server
// for, read back from the test's own server, and the see-through window
// where the desktop blurs.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/BlurBehind.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Fixtures.h"
#include "tests/support/XProperties.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr const char* kRegion = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// The property as rectangles (x, y, width, height), sorted.
std::optional<std::vector<std::vector<uint32_t>>> askedRects(const QWidget& window) {
    std::optional<std::vector<uint32_t>> values = testing_support::cardinalProperty(window, kRegion);
    if (!values) return std::nullopt;
    std::vector<std::vector<uint32_t>> rects;
    for (size_t i = 0; i + 3 < values->size(); i += 4)
        rects.push_back({(*values)[i], (*values)[i + 1], (*values)[i + 2], (*values)[i + 3]});
    std::sort(rects.begin(), rects.end());
    return rects;
}

class BlurBehind : public ::testing::Test {
protected:
    void TearDown() override { setBlurBehindOfferedForTesting(std::nullopt); }
};

// Shown effect views only, each clipped to what holds it; y up in the
// views, top left in the property.
TEST_F(BlurBehind, TheWindowAsksForTheRectanglesOfItsShownEffectViews) {
    Window window(Rect(100, 100, 400, 300), BorderlessWindowMask);
    auto* whole = new VisualEffectView(Rect(0, 0, 400, 300));
    window.contentView()->addSubview(whole);
    auto* holder = new View(Rect(50, 50, 200, 100));
    window.contentView()->addSubview(holder);
    // Reaches 40 points above its holder and 20 left of it.
    auto* clipped = new VisualEffectView(Rect(-20, 60, 100, 80));
    holder->addSubview(clipped);
    auto* hidden = new VisualEffectView(Rect(10, 10, 20, 20));
    hidden->setHidden(true);
    window.contentView()->addSubview(hidden);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (!window.internalWinId()) GTEST_SKIP() << "no X window";

    using Rects = std::vector<std::vector<uint32_t>>;
    const Rects both{{0, 0, 400, 300}, {50, 150, 80, 40}};
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return askedRects(window) == both; }))
        << testing::PrintToString(askedRects(window));

    clipped->setFrame(Rect(0, 0, 60, 30));
    const Rects moved{{0, 0, 400, 300}, {50, 220, 60, 30}};
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return askedRects(window) == moved; }))
        << testing::PrintToString(askedRects(window));

    // None left to show: no blur at all, rather than the whole window.
    whole->setHidden(true);
    clipped->setHidden(true);
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return !askedRects(window); }))
        << testing::PrintToString(askedRects(window));
}

// Where the desktop blurs, a window that is not opaque lets it through:
// clear where nothing is drawn, the tint over its effect view. An opaque
// window, or a desktop that does not blur, keeps the window opaque.
TEST_F(BlurBehind, AWindowThatIsNotOpaqueLetsTheBlurThroughWhereTheDesktopGivesIt) {
    auto make = [](bool opaque) {
        auto window = std::make_unique<Window>(Rect(100, 100, 200, 100), BorderlessWindowMask);
        window->setOpaque(opaque);
        window->setBackgroundColor(Color::clear());
        window->contentView()->addSubview(new VisualEffectView(Rect(0, 0, 100, 100)));
        return window;
    };
    setBlurBehindOfferedForTesting(true);
    std::unique_ptr<Window> seeThrough = make(false), opaque = make(true);
    EXPECT_TRUE(seeThrough->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(opaque->testAttribute(Qt::WA_TranslucentBackground));
    seeThrough->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seeThrough.get()));
    const QImage shot = seeThrough->grab().toImage();
    EXPECT_EQ(testing_support::pixelAt(shot, 150, 50).a, 0);
    EXPECT_NEAR(testing_support::pixelAt(shot, 50, 50).a, 0.86 * 255, 2);
    const QImage opaqueShot = opaque->grab().toImage();
    EXPECT_EQ(testing_support::pixelAt(opaqueShot, 150, 50).a, 255);

    setBlurBehindOfferedForTesting(false);
    EXPECT_FALSE(make(false)->testAttribute(Qt::WA_TranslucentBackground));
}

// The test display has no compositor, so nothing offers the blur there.
TEST_F(BlurBehind, WithoutACompositorNothingOffersIt) { EXPECT_FALSE(isBlurBehindOffered()); }

}  // namespace
