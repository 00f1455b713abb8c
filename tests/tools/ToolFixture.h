#pragma once
// A shown 400 × 300 window whose content is one tool host, and a delegate
// that counts what the host tells it. Mouse events go in through the window
// system's entry (QTest on the QWindow), so Qt finds the widget under the
// pointer, grabs it for the drag and sends enter and leave as for a user.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "tests/support/EventLoop.h"
#include "tools/TouchDrawView.h"

namespace tools_tests {

// Counts what the host says and when (ms on its own clock), so timing
// checks rest on lower bounds, which a loaded machine cannot break: a
// delayed report never comes early, however late the test runs.
struct CountingDelegate : tools::TouchViewDelegate {
    CountingDelegate() { clock.start(); }
    std::map<std::string, int> calls;
    std::map<std::string, std::vector<qint64>> at;
    QElapsedTimer clock;
    qint64 now() const { return clock.elapsed(); }
    int count(const std::string& name) const {
        auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }
    void clear() {
        calls.clear();
        at.clear();
    }
    void note(const std::string& name) {
        ++calls[name];
        at[name].push_back(now());
    }
    void touchesBeganWithEvent(const platform::ui::Event&) override { note("began"); }
    void touchesMovedWithEvent(const platform::ui::Event&) override { note("moved"); }
    void touchesEndedWithEvent(const platform::ui::Event&) override { note("ended"); }
    void ovalPositionUpdated() override { note("oval"); }
    void lineRectPositionUpdated() override { note("band"); }
    void autoRectUpdated() override { note("auto"); }
    void cropRectUpdated() override { note("crop"); }
    void blendRectPositionUpdated() override { note("blend"); }
};

class ToolHost : public ::testing::Test {
protected:
    static constexpr double kW = 400, kH = 300;

    void SetUp() override {
        host = new tools::TouchDrawView(platform::Rect(0, 0, kW, kH));
        window.contentView()->addSubview(host);
        host->setDelegate(&delegate);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        spin(1);
    }

    // Host points (y up) as the window's Qt points.
    QPoint at(platform::Point p) const { return QPoint(int(std::lround(p.x)), int(std::lround(kH - p.y))); }
    void press(platform::Point p) { QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at(p)); }
    void moveTo(platform::Point p) { QTest::mouseMove(window.windowHandle(), at(p)); }
    void release(platform::Point p) {
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at(p));
    }
    void drag(platform::Point from, platform::Point to) {
        press(from);
        moveTo(to);
        release(to);
    }
    // Runs the event loop for a while (delayed reports fire in it, and
    // removed overlays are deleted as the running program's loop would).
    static void spin(int ms) { testing_support::runEventsFor(ms); }
    // Runs the event loop until the condition holds, for at most 10 s.
    static bool waitUntil(const std::function<bool()>& condition) {
        return testing_support::runEventsUntil(condition, 10000);
    }

    platform::ui::Window window{platform::Rect(100, 100, kW, kH), platform::ui::BorderlessWindowMask};
    tools::TouchDrawView* host = nullptr;
    CountingDelegate delegate;
};

}  // namespace tools_tests
