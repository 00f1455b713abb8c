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

}  // namespace testing_support
