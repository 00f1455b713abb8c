#pragma once
// Dispatch queues: a global pool sized to the CPUs the process may run on
// (its affinity) and the main queue (the Qt event loop of the GUI thread),
// plus delayed performs on the main run loop and a parallel loop for kernels.
//
// mainQueue() needs a QCoreApplication; without one, work runs inline.

#include <cstddef>
#include <functional>
#include <memory>

namespace platform::dispatch {

class Queue {
public:
    virtual ~Queue() = default;
    // Runs the work later, in order of submission on the main queue.
    virtual void async(std::function<void()> work) = 0;
    // Runs the work and waits for it. Called from the queue's own thread
    // (the main thread for mainQueue(), a pool thread for globalQueue()) it
    // runs inline instead of waiting on itself.
    virtual void sync(const std::function<void()>& work) = 0;
};

Queue& globalQueue();
Queue& mainQueue();

bool isMainThread();
// Number of threads of the global pool.
size_t concurrency();

// Before the process ends: waits until the global pool has no work left,
// for at most maxSeconds, serving the main queue meanwhile when called on
// the main thread (work waiting on it can finish). Exit destroys the
// statics that running work may still use; this lets that work end first.
void finishBackgroundWork(double maxSeconds = 30);

// Calls body(i) for every i in [0, count) across the pool and returns when
// all are done. The caller takes part, so nesting cannot deadlock. The first
// exception thrown by a body is rethrown here.
void apply(size_t count, const std::function<void(size_t)>& body);

// Splits [0, count) into `bands` runs of near-equal length (at least one,
// at most count) and calls body(begin, end) for each across the pool.
void applyInBands(size_t count, size_t bands, const std::function<void(size_t, size_t)>& body);

// Calls body(firstRow, endRow) over [0, rows) in chunks across the pool;
// `cols` (pixels per row) sets how finely the work is split.
void parallelRows(int rows, int cols, const std::function<void(int, int)>& body);

// A pending delayed perform; cancel() stops it if it has not fired yet.
class PerformToken {
public:
    void cancel();
    bool isCancelled() const;

private:
    friend std::shared_ptr<PerformToken> performAfterDelay(double, std::function<void()>);
    struct Flag;
    std::shared_ptr<Flag> flag_;
};

// Runs the work on the main run loop after the delay (seconds). Performs
// with equal delays fire in the order they were made. Nothing cancels a
// perform unless the token is asked to.
std::shared_ptr<PerformToken> performAfterDelay(double seconds, std::function<void()> work);

}  // namespace platform::dispatch
