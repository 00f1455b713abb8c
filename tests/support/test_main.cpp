// Test main: every test program runs with a real QApplication, on the X
// display that xvfb-run gives; with no display at all it falls back to
// Qt's offscreen platform so non-GUI tests still run from a plain shell.

#include <QApplication>
#include <QCursor>
#include <QScreen>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Test programs run side by side on one display and share its pointer;
    // parked in a corner no test window reaches, it sends no window a
    // crossing that its test did not make.
    if (QScreen* screen = QGuiApplication::primaryScreen()) QCursor::setPos(screen->geometry().bottomRight());
    const int result = RUN_ALL_TESTS();
    // A test may leave a decode or render running; it ends before exit
    // destroys what it uses.
    platform::dispatch::finishBackgroundWork();
    return result;
}
