#pragma once
// The program's own event loop run from a test, with the steps the test
// plays into it. The steps and the give-up belong to the run: whatever is
// still pending when the loop ends is dropped with the run, so it never
// fires into a later test of the same process.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/dispatch/Dispatch.h"
#include "tests/support/EventLoop.h"

class LoopRun {
public:
    // On the loop's first turn.
    void soon(std::function<void()> step) { QTimer::singleShot(0, &owner_, std::move(step)); }
    // Once, the first time the condition holds.
    void when(std::function<bool()> condition, std::function<void()> step) {
        auto* poll = new QTimer(&owner_);
        QObject::connect(poll, &QTimer::timeout, &owner_, [poll, condition = std::move(condition),
                                                           step = std::move(step)] {
            if (!condition()) return;
            poll->stop();
            step();
        });
        poll->start(10);
    }
    // After the work already queued on the main queue (what a close or a
    // notice handed on there), and only while this run lasts.
    void afterMainQueue(std::function<void()> step) {
        QPointer<QObject> alive = &owner_;
        platform::dispatch::mainQueue().async([alive, step = std::move(step)] {
            if (alive) step();
        });
    }
    // What ends a run that nothing else ended in time.
    void giveUpAfter(int ms, std::function<void()> step) { QTimer::singleShot(ms, &owner_, std::move(step)); }
    // Runs the loop until something ends it; giveUpCode when nothing has
    // after giveUpMs.
    int exec(int giveUpMs = 10000, int giveUpCode = 99) {
        giveUpAfter(giveUpMs, [giveUpCode] { QCoreApplication::exit(giveUpCode); });
        return QCoreApplication::exec();
    }

private:
    QObject owner_;
};

// Runs events until the work queued on the main queue so far has run.
inline bool drainMainQueue() {
    auto drained = std::make_shared<bool>(false);
    platform::dispatch::mainQueue().async([drained] { *drained = true; });
    return testing_support::runEventsUntil([drained] { return *drained; });
}
