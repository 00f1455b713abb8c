#pragma once
// A re-armable delayed perform that an object owns: at most one is pending.
// Scheduling again cancels the pending one first, so a burst of schedules
// fires once, the given delay after the last; cancel() drops the pending
// one, and so does destroying the owner's DelayedPerform. The work runs on
// the main run loop, like performAfterDelay (which is never cancelled unless
// asked). performNow() runs the pending work at once instead.

#include <functional>
#include <memory>

#include "platform/dispatch/Dispatch.h"

namespace platform::dispatch {

class DelayedPerform {
public:
    DelayedPerform() = default;
    ~DelayedPerform() { cancel(); }
    DelayedPerform(const DelayedPerform&) = delete;
    DelayedPerform& operator=(const DelayedPerform&) = delete;

    void schedule(double seconds, std::function<void()> work);
    void cancel();
    // Runs the pending work now, in place of its delay; nothing without one.
    void performNow();
    // True from schedule() until the work has run or been cancelled.
    bool isPending() const { return pending_ != nullptr; }

private:
    std::shared_ptr<PerformToken> pending_;
    std::function<void()> work_;
};

}  // namespace platform::dispatch
