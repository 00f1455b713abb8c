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

#include <map>
#include <string>

#include "platform/ui/Window.h"
#include "tools/TouchDrawView.h"

namespace tools_tests {

struct CountingDelegate : tools::TouchViewDelegate {
    std::map<std::string, int> calls;
    int count(const std::string& name) const {
        auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }
    void touchesBeganWithEvent(const platform::ui::Event&) override { ++calls["began"]; }
    void touchesMovedWithEvent(const platform::ui::Event&) override { ++calls["moved"]; }
    void touchesEndedWithEvent(const platform::ui::Event&) override { ++calls["ended"]; }
    void ovalPositionUpdated() override { ++calls["oval"]; }
    void lineRectPositionUpdated() override { ++calls["band"]; }
    void autoRectUpdated() override { ++calls["auto"]; }
    void cropRectUpdated() override { ++calls["crop"]; }
    void blendRectPositionUpdated() override { ++calls["blend"]; }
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
    static void spin(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(1);
        }
    }

    platform::ui::Window window{platform::Rect(100, 100, kW, kH), platform::ui::BorderlessWindowMask};
    tools::TouchDrawView* host = nullptr;
    CountingDelegate delegate;
};

}  // namespace tools_tests
