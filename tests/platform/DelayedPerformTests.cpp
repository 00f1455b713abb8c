#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <vector>

#include "platform/dispatch/DelayedPerform.h"

using namespace platform;

namespace {

bool runUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

void spinFor(int ms) {
    runUntil([] { return false; }, ms);
}

}  // namespace

TEST(DelayedPerform, SchedulingAgainReplacesThePendingOne) {
    dispatch::DelayedPerform perform;
    std::vector<int> fired;
    QElapsedTimer clock;
    clock.start();
    perform.schedule(0.08, [&] { fired.push_back(1); });
    spinFor(40);
    perform.schedule(0.08, [&] { fired.push_back(2); });  // re-armed before the first was due
    EXPECT_TRUE(perform.isPending());
    ASSERT_TRUE(runUntil([&] { return !fired.empty(); }));
    EXPECT_GE(clock.elapsed(), 110);  // counted from the second schedule
    spinFor(100);
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_FALSE(perform.isPending());
}

TEST(DelayedPerform, CancelAndDestructionDropThePendingWork) {
    int fired = 0;
    dispatch::DelayedPerform kept;
    kept.schedule(0.02, [&] { ++fired; });
    kept.cancel();
    EXPECT_FALSE(kept.isPending());
    {
        auto owned = std::make_unique<dispatch::DelayedPerform>();
        owned->schedule(0.02, [&] { ++fired; });
    }  // its owner is gone before it is due
    spinFor(80);
    EXPECT_EQ(fired, 0);

    // Work may re-arm its own perform.
    int rounds = 0;
    std::function<void()> again = [&] {
        if (++rounds < 3) kept.schedule(0.005, again);
    };
    kept.schedule(0.005, again);
    ASSERT_TRUE(runUntil([&] { return rounds == 3; }));
}
