// Test main: every test program runs with a real QApplication, on the X
// display that xvfb-run gives; with no display at all it falls back to
// Qt's offscreen platform so non-GUI tests still run from a plain shell.

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // A test may leave a decode or render running; it ends before exit
    // destroys what it uses.
    platform::dispatch::finishBackgroundWork();
    return result;
}
