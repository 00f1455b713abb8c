#pragma once
// A borderless window of a canvas's size that real presses and moves reach,
// in the tools' points (y up).

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cmath>

#include "platform/ui/Window.h"
#include "tests/support/EventLoop.h"

namespace tools_tests {

class PointerCanvas {
public:
    PointerCanvas(double w, double h) : w_(w), h_(h), window_(platform::Rect(40, 40, w, h), platform::ui::BorderlessWindowMask) {}
    platform::ui::Window& window() { return window_; }
    bool show() {
        window_.show();
        return QTest::qWaitForWindowExposed(&window_);
    }
    QPoint at(platform::Point p) const { return QPoint(int(std::lround(p.x)), int(std::lround(h_ - p.y))); }
    // Each press far enough in time from the last not to make a double click.
    void press(platform::Point p) {
        testing_support::runEventsFor(QApplication::doubleClickInterval() + 60);
        QTest::mousePress(window_.windowHandle(), Qt::LeftButton, {}, at(p));
    }
    void moveTo(platform::Point p) { QTest::mouseMove(window_.windowHandle(), at(p)); }
    void release(platform::Point p) { QTest::mouseRelease(window_.windowHandle(), Qt::LeftButton, {}, at(p)); }
    double width() const { return w_; }
    double height() const { return h_; }

private:
    double w_, h_;
    platform::ui::Window window_;
};

}  // namespace tools_tests
