/*
 * Pumps Qt events in short slices until a duration passes or a condition holds, so a wait may
 * slightly overrun.
 */
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace testing_support {

namespace {

void runEventsOnce() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents leaves deferred deletes pending, so deleteLater objects need this explicit
    // delivery.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
}

}  // namespace

void runEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) runEventsOnce();
}

int timeScale() { return VISTRANE_TEST_TIME_SCALE; }

bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    const qint64 limit = qint64(timeoutMs) * timeScale();
    while (!condition() && t.elapsed() < limit) runEventsOnce();
    // Asked again, so a condition met during the last slice still counts.
    return condition();
}

}  // namespace testing_support
