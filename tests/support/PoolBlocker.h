#pragma once
// Keeps every thread of the global pool busy until released (destroyed), so
// background work queued meanwhile waits: a test can change what the main
// thread shows before that work runs.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/dispatch/Dispatch.h"

namespace testing_support {

class PoolBlocker {
public:
    PoolBlocker() {
        for (size_t i = 0; i < platform::dispatch::concurrency(); ++i)
            platform::dispatch::globalQueue().async([released = released_] {
                while (!*released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
    }
    ~PoolBlocker() { release(); }
    PoolBlocker(const PoolBlocker&) = delete;
    PoolBlocker& operator=(const PoolBlocker&) = delete;
    void release() { *released_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

// Becomes true on the main thread once every task queued on the global pool
// before the call has finished and what each handed to the main queue has
// run there: one task per thread waits for all the others, which can only
// start together once the tasks ahead of them have let go of every thread.
inline std::shared_ptr<std::atomic<bool>> poolDrained() {
    const size_t threads = platform::dispatch::concurrency();
    auto arrived = std::make_shared<std::atomic<size_t>>(0);
    auto drained = std::make_shared<std::atomic<bool>>(false);
    for (size_t i = 0; i < threads; ++i)
        platform::dispatch::globalQueue().async([=] {
            ++*arrived;
            while (*arrived < threads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (i == 0) platform::dispatch::mainQueue().async([drained] { *drained = true; });
        });
    return drained;
}

}  // namespace testing_support
