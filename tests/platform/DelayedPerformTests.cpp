/*
 * Checks a delayed call that holds at most one pending piece of work, using real timers. Each test
 * schedules work on the main thread and then runs the event loop for a while, since nothing fires
 * until events are served.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>
#include <vector>

#include "platform/dispatch/DelayedPerform.h"
#include "tests/support/EventLoop.h"

using namespace platform;
using testing_support::runEventsFor;
using testing_support::runEventsUntil;

namespace {


}  // namespace

TEST(DelayedPerform, SchedulingAgainReplacesThePendingOne) {
    dispatch::DelayedPerform perform;
    std::vector<int> fired;
    QElapsedTimer clock;
    clock.start();
    perform.schedule(0.08, [&] { fired.push_back(1); });
    runEventsFor(40);
    perform.schedule(0.08, [&] { fired.push_back(2); });  // re-armed before the first was due
    EXPECT_TRUE(perform.isPending());
    ASSERT_TRUE(runEventsUntil([&] { return !fired.empty(); }, 3000));
    // The second schedule comes about 40 ms in and waits 80 ms, so it is due near 120 ms; 110
    // leaves some slack for the timer.
    EXPECT_GE(clock.elapsed(), 110);  // counted from the second schedule
    runEventsFor(100);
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
    runEventsFor(80);
    EXPECT_EQ(fired, 0);

    // Work may re-arm its own perform.
    int rounds = 0;
    // The function captures itself by reference, so it must outlive every pending round. Rounds 1
    // and 2 re-arm, round 3 does not.
    std::function<void()> again = [&] {
        if (++rounds < 3) kept.schedule(0.005, again);
    };
    kept.schedule(0.005, again);
    ASSERT_TRUE(runEventsUntil([&] { return rounds == 3; }, 3000));
}
