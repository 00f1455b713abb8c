// The backdrops of the window's body and title bar ask the desktop to blur
// what lies behind them: their rectangles, read back from the X server.

#include <QTest>

#include <algorithm>

#include "platform/ui/VisualEffectView.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/XProperties.h"

namespace screen_tests {
namespace {

using namespace platform;
using namespace platform::ui;

// The property as rectangles (x, y, width, height), sorted.
std::vector<std::vector<uint32_t>> askedRects(const QWidget& window) {
    std::vector<std::vector<uint32_t>> rects;
    const auto values = testing_support::cardinalProperty(window, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (!values) return rects;
    for (size_t i = 0; i + 3 < values->size(); i += 4)
        rects.push_back({(*values)[i], (*values)[i + 1], (*values)[i + 2], (*values)[i + 3]});
    std::sort(rects.begin(), rects.end());
    return rects;
}

// The view's rectangle in the window, clipped to what holds it.
std::vector<uint32_t> inWindow(const QWidget& window, QWidget* view) {
    QRect r(view->mapTo(&window, QPoint()), view->size());
    for (QWidget* holder = view->parentWidget(); holder && holder != &window; holder = holder->parentWidget())
        r &= QRect(holder->mapTo(&window, QPoint()), holder->size());
    r &= window.rect();
    return {uint32_t(r.x()), uint32_t(r.y()), uint32_t(r.width()), uint32_t(r.height())};
}

class BackdropBlur : public EditingScreen {};

TEST_F(BackdropBlur, TheWindowAsksForTheBlurUnderBothBackdrops) {
    View* body = screen().bodyBackgroundEffect();
    View* header = screen().headerBackgroundEffect();
    ASSERT_TRUE(body && header);
    if (!window->internalWinId()) GTEST_SKIP() << "no X window";
    auto expected = [&] {
        std::vector<std::vector<uint32_t>> rects{inWindow(*window, body), inWindow(*window, header)};
        std::sort(rects.begin(), rects.end());
        return rects;
    };
    ASSERT_TRUE(testing_support::runEventsUntil([&] { return askedRects(*window) == expected(); }))
        << testing::PrintToString(askedRects(*window)) << " for " << testing::PrintToString(expected());
    // Under the 40-point title bar the body's backdrop covers all the rest.
    EXPECT_EQ(inWindow(*window, body), (std::vector<uint32_t>{0, 40, 1220, 660}));
    // The tint stays: nothing here blurs.
    EXPECT_EQ(body->backgroundColor(), VisualEffectView::darkMaterialColor());
    EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground));

    // A wider window: the backdrops grow with it, and so does what is asked.
    window->setFrame(Rect(window->frame().origin, Size(1300, 720)), true);
    ASSERT_TRUE(testing_support::runEventsUntil([&] {
        return inWindow(*window, body)[2] == 1300 && askedRects(*window) == expected();
    })) << testing::PrintToString(askedRects(*window));
}

}  // namespace
}  // namespace screen_tests
