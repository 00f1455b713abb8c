/*
 * Checks that a drag area passes mouse and wheel events to its delegate and lets none through to
 * the view it lies in. The fixture nests the area in a counting view and gives it a recorder as
 * delegate. Events are then sent to the area, and each test compares the recorded calls with what
 * the view behind received.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include "platform/ui/MouseDownView.h"
#include "platform/ui/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The three lists grow together, one entry for each call, so the same index describes the same
// event in all of them.
struct Recorder : MouseDownViewDelegate {
    std::vector<std::string> calls;
    std::vector<int> clickCounts;
    std::vector<Point> locations;
    void mouseDown(const Event& e, MouseDownView&) override { record("down", e); }
    void mouseDoubbleClicked(const Event& e, MouseDownView&) override { record("double", e); }
    void mouseDragged(const Event& e, MouseDownView&) override { record("dragged", e); }
    void mouseUp(const Event& e, MouseDownView&) override { record("up", e); }
    void scrollWheel(const Event& e, MouseDownView&) override { record("scroll", e); }
    void rightMouseDown(const Event& e) override { record("right", e); }
    void record(const char* what, const Event& e) {
        calls.push_back(what);
        clickCounts.push_back(e.clickCount);
        locations.push_back(e.locationInWindow);
    }
};

// Counts what reaches the view behind the drag area.
struct Behind : View {
    using View::View;
    // Presses and wheel turns share this one counter; releases and drags are not counted.
    int events = 0;
    void mouseDown(const Event&) override { ++events; }
    void scrollWheel(const Event&) override { ++events; }
};

class MouseDownViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        behind = new Behind(Rect(0, 0, 200, 100));
        area = new MouseDownView(Rect(20, 10, 100, 50));
        window.contentView()->addSubview(behind);
        // The area is a child of the counting view, so an event it left unanswered would go on to
        // that view.
        behind->addSubview(area);
        area->setDelegate(&recorder);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A click elsewhere, so no earlier test's click makes this one's first a double.
        QTest::mouseClick(behind, Qt::LeftButton, {}, QPoint(195, 95));
        // The click just made was counted, so the tests start again from zero.
        behind->events = 0;
    }
    Window window{Rect(0, 0, 200, 100), BorderlessWindowMask};
    Behind* behind = nullptr;
    MouseDownView* area = nullptr;
    Recorder recorder;
};

TEST_F(MouseDownViewTest, SingleClickSendsDownAndUpWithYUpWindowLocation) {
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, 45));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(recorder.clickCounts[0], 1);
    // (5, 45) from the area's top left is 5 above its bottom, which sits 10 up.
    EXPECT_EQ(recorder.locations[0], Point(25, 15));
    EXPECT_EQ(behind->events, 0);
}

TEST_F(MouseDownViewTest, DoubleClickSendsOnlyDoubleClickForTheSecondPress) {
    // What Qt delivers for a double click: press, release, double-click, release.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(10, 10));
    std::vector<std::string> downs;
    // Releases are left out and each remaining call is joined with its click count. A second press
    // that also arrived as an ordinary one would add an extra "down" entry.
    for (size_t i = 0; i < recorder.calls.size(); ++i)
        if (recorder.calls[i] != "up") downs.push_back(recorder.calls[i] + std::to_string(recorder.clickCounts[i]));
    EXPECT_EQ(downs, (std::vector<std::string>{"down1", "double2"}));
}

TEST_F(MouseDownViewTest, DragsScrollsAndRightPressesGoToTheDelegateOnly) {
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(area, QPoint(20, 12));
    QTest::mouseMove(area, QPoint(30, 14));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(30, 14));
    QTest::mouseClick(area, Qt::RightButton, {}, QPoint(10, 10));
    QPointF at(10, 10);
    // Built by hand and sent straight to the area, with a vertical turn of 120 and no scroll
    // phase.
    QWheelEvent wheel(at, area->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    // The right click gives one entry, for its press; its release is not reported.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"down", "dragged", "dragged", "up", "right", "scroll"}));
    EXPECT_EQ(behind->events, 0);
}

TEST_F(MouseDownViewTest, WithoutDelegateNothingReachesTheViewsBehind) {
    // Even with nobody to tell, the area must take the press and not hand it on.
    area->setDelegate(nullptr);
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(behind->events, 0);
    // Outside the area the view behind takes the press itself.
    QTest::mouseClick(behind, Qt::LeftButton, {}, QPoint(190, 5));
    // The area spans x from 20 to 120, so a press at 190 misses it.
    EXPECT_EQ(behind->events, 1);
}

}  // namespace
