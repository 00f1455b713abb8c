#include "platform/dispatch/DelayedPerform.h"

namespace platform::dispatch {

void DelayedPerform::schedule(double seconds, std::function<void()> work) {
    cancel();
    // The token is cancelled before this object goes away, so the captured
    // pointer is never followed after its end.
    pending_ = performAfterDelay(seconds, [this, work = std::move(work)] {
        pending_.reset();  // the work may schedule again
        work();
    });
}

void DelayedPerform::cancel() {
    if (pending_) pending_->cancel();
    pending_.reset();
}

}  // namespace platform::dispatch
