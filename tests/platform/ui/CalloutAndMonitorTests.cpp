// The attached callout window's placement beside its anchor, the local
// mouse-down monitor, and image views that play frames.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/ui/AttachedWindow.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/ImageView.h"
#include "tests/support/CaseNames.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The expected frame covers view and arrow together: where a row has an arrow, the frame is longer
// by the arrow's height along the line to the anchor.
struct PlacementCase {
    const char* name;
    AttachedWindowPosition side;
    bool arrow;
    Rect frame;  // relative to the anchor on the screen
};

using testing_support::PrintTo;

class CalloutPlacement : public ::testing::TestWithParam<PlacementCase> {};

}  // namespace

// A 100 × 60 view hung 5 points from the anchor (400, 300) of a parent window at (100, 100).
TEST_P(CalloutPlacement, LiesOnItsSideAtItsDistance) {
    const PlacementCase& c = GetParam();
    Window parent(Rect(100, 100, 800, 600), BorderlessWindowMask);
    View hosted(Rect(0, 0, 100, 60));
    {
        // The inner block ends the callout while the hosted view and the parent still live, so the
        // check after it sees what the callout's destruction did to the view. The view is a local
        // object and must not be deleted by the callout.
        AttachedWindow callout(&hosted, Point(400, 300), &parent, c.side, 5);
        callout.setHasArrow(c.arrow);
        // Read only after the arrow is set, because the frame has to follow the setter and not
        // just the constructor's arguments.
        const Rect f = callout.frame();
        EXPECT_EQ(callout.anchorOnScreen(), Point(500, 400));
        EXPECT_EQ(Rect(f.x() - 500, f.y() - 400, f.width(), f.height()), c.frame);
        EXPECT_EQ(hosted.superview(), callout.contentView());
    }
    // The view is lent, not given.
    EXPECT_EQ(hosted.superview(), nullptr);
}

constexpr double A = AttachedWindow::kArrowHeight;
// Distance from the callout's corner to the middle of its arrow, for the sides where the arrow
// sits near a corner. Such a callout has that corner R beyond the anchor and the rest of its
// height on the other side.
constexpr double R = AttachedWindow::kArrowInset + AttachedWindow::kArrowBase / 2;

// Below, the 60 point height and the distance of 5 give y = -65, and centring a width of 100 gives
// x = -50. On the left, x is -(5 + 100 + A). Reaching down, the frame runs from R - 60 to R about
// the anchor; reaching up, from -R to 60 - R.
INSTANTIATE_TEST_SUITE_P(
    Table, CalloutPlacement,
    ::testing::Values(PlacementCase{"BelowWithoutArrow", AttachedWindowPosition::Below, false, Rect(-50, -65, 100, 60)},
                      PlacementCase{"BelowWithArrow", AttachedWindowPosition::Below, true,
                                    Rect(-50, -65 - A, 100, 60 + A)},
                      PlacementCase{"Above", AttachedWindowPosition::Above, false, Rect(-50, 5, 100, 60)},
                      PlacementCase{"LeftReachingDown", AttachedWindowPosition::LeftBottom, true,
                                    Rect(-105 - A, R - 60, 100 + A, 60)},
                      PlacementCase{"LeftReachingUp", AttachedWindowPosition::LeftTop, true,
                                    Rect(-105 - A, -R, 100 + A, 60)},
                      PlacementCase{"RightReachingDown", AttachedWindowPosition::RightBottom, true,
                                    Rect(5, R - 60, 100 + A, 60)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventMonitor, SeesEachPressOnceWhileInstalledAndPassesItOn) {
    Window window(Rect(100, 100, 300, 200), BorderlessWindowMask);
    auto* outer = new View(Rect(0, 0, 300, 200));
    auto* inner = new View(Rect(10, 10, 100, 100));
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<Event> seen;
    std::shared_ptr<void> token = EventMonitor::addLocalMonitorForMouseDownEvents([&](const Event& e) {
        seen.push_back(e);
        return true;
    });
    // The press is offered to the inner view and then, unanswered, to its parents.
    QTest::mouseClick(inner, Qt::RightButton, {}, QPoint(5, 5));
    // One entry, although the same press travels through several views: the monitor must see the
    // press itself, not each delivery of it. The release adds nothing either.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, EventType::RightMouseDown);
    EXPECT_EQ(seen[0].window, &window);
    // 5 points in from the inner view's top left, whose top is at 110 (y up).
    EXPECT_EQ(seen[0].locationInWindow, Point(15, 105));
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(seen.size(), 2u);
    // The token is still in scope here, so it is this call that has to end the monitoring; the
    // third click leaves the count at 2.
    EventMonitor::removeMonitor(token);
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ImageViewAnimation, PlaysItsFramesInTurnAndKeepsTheOneShownWhenStopped) {
    ImageView view(Rect(0, 0, 10, 10));
    std::vector<ImageRef> frames;
    for (double g : {0.1, 0.5, 0.9}) frames.push_back(Image::make(Size(4, 4), Color::gray(g)));
    view.setAnimationFrames(frames, {0.02, 0.02, 0.02});
    EXPECT_EQ(view.image(), frames[0]);
    EXPECT_FALSE(view.animates());
    view.setAnimates(true);
    // Starts with the frame on show and grows only when the index changes, so polling the same
    // frame repeatedly adds nothing. The loop gives up after 400 waits, so a stuck animation fails
    // the comparison instead of hanging.
    std::vector<size_t> order{view.currentFrameIndex()};
    for (int i = 0; i < 400 && order.size() < 5; ++i) {
        QTest::qWait(2);
        if (view.currentFrameIndex() != order.back()) order.push_back(view.currentFrameIndex());
    }
    // The return to 0 after 2 shows that the frames start over at the end.
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 0, 1}));
    view.setAnimates(false);
    const size_t kept = view.currentFrameIndex();
    // Long enough for frames of 0.02 seconds to have moved on if the animation were still running.
    QTest::qWait(60);
    EXPECT_EQ(view.currentFrameIndex(), kept);
    EXPECT_EQ(view.image(), frames[kept]);
    // A still picture ends the animation.
    view.setImage(frames[2]);
    EXPECT_EQ(view.animationFrameCount(), 0u);
}
