/*
 * Keeps one request running and the latest one waiting, handing results from the global queue back
 * to the main queue. submit either starts work or parks it; finished starts the parked work,
 * publishes, then reports idleness. The state lives in a shared Core that queued closures also
 * hold, so a late result can still find out that its queue is gone.
 */
#include "screen/PreviewRequestQueue.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <exception>
#include <optional>
#include <utility>

#include "platform/dispatch/Dispatch.h"

namespace screen {

using platform::dispatch::globalQueue;
using platform::dispatch::mainQueue;

// Apart from inFlight, the fields are read and written on the main thread, so they need no lock.
struct PreviewRequestQueue::Core {
    bool alive = true;
    bool running = false;
    std::optional<std::pair<uint64_t, Work>> waiting;
    uint64_t requested = 0;
    uint64_t published = 0;
    std::function<void()> idle;
    // Work on the global queue; the only field the background touches.
    std::mutex flightLock;
    std::condition_variable landed;
    int inFlight = 0;

    static void start(const std::shared_ptr<Core>& core, uint64_t number, Work work);
    static void finished(const std::shared_ptr<Core>& core, uint64_t number, const std::function<void()>& publish);
};

void PreviewRequestQueue::Core::start(const std::shared_ptr<Core>& core, uint64_t number, Work work) {
    core->running = true;
    {
        std::lock_guard lock(core->flightLock);
        ++core->inFlight;
    }
    globalQueue().async([core, number, work = std::move(work)] {
        std::function<void()> publish;
        // A failed request answers with nothing, so the queue moves on.
        try {
            publish = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "preview request %llu failed: %s\n", static_cast<unsigned long long>(number),
                         e.what());
        } catch (...) {
            std::fprintf(stderr, "preview request %llu failed\n", static_cast<unsigned long long>(number));
        }
        // The result is posted before the count drops, so once the destructor's wait ends nothing
        // more is posted; the captured core keeps the alive flag readable.
        mainQueue().async([core, number, publish = std::move(publish)] { finished(core, number, publish); });
        std::lock_guard lock(core->flightLock);
        --core->inFlight;
        core->landed.notify_all();
    });
}

void PreviewRequestQueue::Core::finished(const std::shared_ptr<Core>& core, uint64_t number,
                                         const std::function<void()>& publish) {
    if (!core->alive) return;
    core->running = false;
    // The waiting request starts before this result is shown, so the
    // background keeps working while the main thread publishes.
    if (core->waiting) {
        // Starting sets running again, so a submit made from within publish waits its turn instead
        // of running alongside.
        auto next = std::move(*core->waiting);
        core->waiting.reset();
        start(core, next.first, std::move(next.second));
    }
    // An empty publish leaves the published number as it was.
    if (publish && number > core->published) {
        core->published = number;
        publish();
    }
    // publish may have submitted more work or destroyed the queue, so everything is tested afresh.
    if (core->alive && !core->running && !core->waiting && core->idle) {
        // The copy lets the handler replace itself while it runs.
        auto idle = core->idle;
        idle();
    }
}

PreviewRequestQueue::PreviewRequestQueue() : core_(std::make_shared<Core>()) {}

// The running work is waited for, so none outlives its owner (or the
// program) while it still draws.
PreviewRequestQueue::~PreviewRequestQueue() {
    core_->alive = false;
    core_->waiting.reset();
    std::unique_lock lock(core_->flightLock);
    core_->landed.wait(lock, [&] { return core_->inFlight == 0; });
}

uint64_t PreviewRequestQueue::submit(Work work) {
    const uint64_t number = ++core_->requested;
    // With 1 running, submitting 2 and then 3 leaves 3 waiting; 2 keeps its number but is never
    // published, so lastPublished goes from 1 to 3.
    if (core_->running)
        core_->waiting.emplace(number, std::move(work));
    else
        Core::start(core_, number, std::move(work));
    return number;
}

bool PreviewRequestQueue::isBusy() const { return core_->running || core_->waiting.has_value(); }
uint64_t PreviewRequestQueue::lastRequested() const { return core_->requested; }
uint64_t PreviewRequestQueue::lastPublished() const { return core_->published; }
void PreviewRequestQueue::setIdleHandler(std::function<void()> handler) { core_->idle = std::move(handler); }

}  // namespace screen
