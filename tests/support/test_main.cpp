// Test main: every test program runs with a real QApplication, on an X
// server of its own; without Xvfb and with no display at all it falls back
// to Qt's offscreen platform so non-GUI tests still run from a plain shell.

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "tests/support/OwnDisplay.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

// A test that asks the program to quit while no event loop runs leaves Qt
// quitting: every modal run after it, in the same process, would return at
// once. A loop of its own takes that quit after each test.
class QuitTakenAfterEachTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

// The verdict is printed once the tests ran; a teardown that then waits on
// something that never comes (a server, a thread) must not turn it into a
// timeout. The stage it hung in is told.
std::atomic<const char*> teardownStage{"finishing background work"};
std::atomic<int> verdict{0};

void endIfTeardownHangs() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::fprintf(stderr, "test program: the teardown did not end within 60 s, while %s\n", teardownStage.load());
        std::fflush(stderr);
        _exit(verdict.load());
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new QuitTakenAfterEachTest);
    // Listing the tests shows no window; only a run needs the server.
    if (!GTEST_FLAG_GET(list_tests)) testsupport::useOwnDisplay();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // A new server puts the pointer mid-screen, where test windows open;
    // parked in a corner no test window reaches, it sends no window a
    // crossing that its test did not make.
    if (QScreen* screen = QGuiApplication::primaryScreen()) QCursor::setPos(screen->geometry().bottomRight());
    const int result = RUN_ALL_TESTS();
    verdict = result;
    endIfTeardownHangs();
    // A test may leave a decode or render running; it ends before exit
    // destroys what it uses.
    platform::dispatch::finishBackgroundWork();
    teardownStage = "closing the application and stopping the display";
    return result;
}
