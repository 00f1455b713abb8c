#include "platform/dispatch/DelayedPerform.h"

#include <utility>

namespace platform::dispatch {

void DelayedPerform::schedule(double seconds, std::function<void()> work) {
    cancel();
    work_ = std::move(work);
    // The token is cancelled before this object goes away, so the captured
    // pointer is never followed after its end.
    pending_ = performAfterDelay(seconds, [this] { performNow(); });
}

void DelayedPerform::performNow() {
    if (!pending_) return;
    pending_->cancel();
    pending_.reset();
    // Taken out first: the work may schedule again.
    std::function<void()> work = std::exchange(work_, nullptr);
    if (work) work();
}

void DelayedPerform::cancel() {
    if (pending_) pending_->cancel();
    pending_.reset();
    work_ = nullptr;
}

}  // namespace platform::dispatch
