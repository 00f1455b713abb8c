/*
 * Exercises the main queue, the global worker queue, delayed calls and the parallel loops against
 * real threads. Work sent to the main queue from a worker runs only while the main thread serves
 * events, so those tests pump the loop until a flag is set rather than block. Flags shared between
 * threads are atomic, and the lambdas capture locals by reference, so a test has to see its work
 * finished before it returns.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "tests/support/EventLoop.h"

using namespace platform;
using testing_support::runEventsFor;
using testing_support::runEventsUntil;

TEST(Dispatch, ResultsComeBackOnTheMainThread) {
    ASSERT_TRUE(dispatch::isMainThread());
    std::atomic<bool> ranOnWorker{false}, backOnMain{false}, done{false};
    dispatch::globalQueue().async([&] {
        ranOnWorker = !dispatch::isMainThread();
        dispatch::mainQueue().async([&] {
            backOnMain = dispatch::isMainThread();
            // Set last, so that once the waiting loop sees it, both other flags already hold their
            // results.
            done = true;
        });
    });
    ASSERT_TRUE(runEventsUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnWorker);
    EXPECT_TRUE(backOnMain);
}

TEST(Dispatch, SyncFromWorkerToMainReturns) {
    std::atomic<int> value{0};
    std::atomic<bool> done{false};
    dispatch::globalQueue().async([&] {
        // Three outcomes stay apart: 42 for the main thread, -1 for a wrong thread, 0 if the block
        // never ran.
        dispatch::mainQueue().sync([&] { value = dispatch::isMainThread() ? 42 : -1; });
        done = true;  // only reached once sync has returned
    });
    ASSERT_TRUE(runEventsUntil([&] { return done.load(); }));
    EXPECT_EQ(value, 42);
}

TEST(Dispatch, SyncOnOwnQueueRunsInline) {
    int ran = 0;
    dispatch::mainQueue().sync([&] { ++ran; });  // main waiting on itself must not hang
    EXPECT_EQ(ran, 1);
    std::atomic<bool> nested{false};
    // The inner sync targets the queue its caller is already running on; waiting for a free worker
    // here could hang once all are busy.
    dispatch::globalQueue().sync([&] { dispatch::globalQueue().sync([&] { nested = true; }); });
    EXPECT_TRUE(nested);
}

TEST(Dispatch, SyncRethrowsTheWorkersException) {
    EXPECT_THROW(dispatch::globalQueue().sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

TEST(Dispatch, DelayedPerformsFireInOrderAndCancelOnlyWhenAsked) {
    std::vector<int> order;
    // Scheduled out of order on purpose: the 0.01 s call must overtake this one, while the two
    // 0.05 s calls keep the order they were made in.
    dispatch::performAfterDelay(0.05, [&] { order.push_back(2); });
    dispatch::performAfterDelay(0.01, [&] { order.push_back(1); });
    dispatch::performAfterDelay(0.05, [&] { order.push_back(3); });
    auto cancelled = dispatch::performAfterDelay(0.02, [&] { order.push_back(99); });
    cancelled->cancel();
    ASSERT_TRUE(runEventsUntil([&] { return order.size() >= 3; }));
    runEventsFor(50);  // time for the cancelled perform to fire, were it not cancelled
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Dispatch, DelayedPerformFromWorkerRunsOnMain) {
    std::atomic<bool> onMain{false}, fired{false};
    dispatch::globalQueue().async([&] {
        dispatch::performAfterDelay(0.01, [&] {
            onMain = dispatch::isMainThread();
            fired = true;
        });
    });
    ASSERT_TRUE(runEventsUntil([&] { return fired.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, ApplyVisitsEveryIndexOnceAndNests) {
    constexpr size_t n = 1000;
    // Atomic counters, because iterations may run on several threads at once; a skipped index
    // would leave 0 and a repeated one 2.
    std::vector<std::atomic<int>> hits(n);
    dispatch::apply(n, [&](size_t i) {
        hits[i]++;
        dispatch::apply(3, [](size_t) {});  // nested loops from pool threads finish
    });
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
    // A count of zero must never call the body.
    dispatch::apply(0, [](size_t) { FAIL(); });
    EXPECT_GE(dispatch::concurrency(), 1u);
}

// Under taskset (or a cpuset) the pool must not outnumber the CPUs it may use.
TEST(Dispatch, PoolFollowsTheProcessAffinity) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(dispatch::concurrency(), size_t(CPU_COUNT(&set)));
}

TEST(Dispatch, ApplyRethrowsAfterAllWorkIsDone) {
    std::atomic<int> ran{0};
    EXPECT_THROW(dispatch::apply(64,
                                 [&](size_t i) {
                                     // Counted before the throw, so index 7 is included and the
                                     // total reaches 64 only if the exception stops no other
                                     // index.
                                     ran++;
                                     if (i == 7) throw std::runtime_error("bad index");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 64);
}

TEST(Dispatch, ApplyInBandsCoversTheRangeOnceInAtMostThatManyBands) {
    struct Case {
        size_t count, bands, expectedBands;
    };
    // No items give no bands, zero bands count as one, and 5 items asked for in 8 bands give 5,
    // because no band may be empty.
    for (const Case& c : {Case{0, 4, 0}, Case{1, 0, 1}, Case{5, 8, 5}, Case{10, 3, 3}, Case{1000, 7, 7}}) {
        std::vector<std::atomic<int>> seen(c.count);
        std::atomic<size_t> calls{0};
        platform::dispatch::applyInBands(c.count, c.bands, [&](size_t begin, size_t end) {
            EXPECT_LT(begin, end);
            // Overlapping bands would push a count above 1, and a gap would leave it at 0.
            for (size_t i = begin; i < end; ++i) ++seen[i];
            ++calls;
        });
        EXPECT_EQ(calls, c.expectedBands) << c.count << " in " << c.bands;
        for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(seen[i], 1) << i;
    }
}

// Before exit: running work ends first, even work that waits on the main
// queue, which the finishing main thread keeps serving.
TEST(Dispatch, FinishingBackgroundWorkWaitsForRunningWorkAndServesTheMainQueue) {
    std::atomic<bool> ended{false};
    std::atomic<bool> answered{false};
    dispatch::globalQueue().async([&] {
        // Keeps the worker busy long enough that the main thread is normally already inside
        // finishBackgroundWork when the sync below is made. If that call merely blocked, the two
        // threads would wait on each other forever.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        dispatch::mainQueue().sync([&] { answered = true; });
        ended = true;
    });
    dispatch::finishBackgroundWork();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(ended);
}
