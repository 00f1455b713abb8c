#pragma once
// Numbered background requests of one kind (mask production, preview
// render). At most one runs on the global queue and one waits; a newer
// request replaces the waiting one, which then never runs. A finished
// request publishes its result on the main thread, and only when no newer
// request has published already, so what the screen shows always ends on
// the newest request. Main thread only; the work itself must read nothing
// but what it captured.

#include <cstdint>
#include <functional>
#include <memory>

namespace screen {

class PreviewRequestQueue {
public:
    // Runs on the global queue and returns the step that publishes its
    // result on the main thread (empty for nothing to publish).
    using Work = std::function<std::function<void()>()>;

    PreviewRequestQueue();
    // Waits for the running work; results still on their way are dropped.
    ~PreviewRequestQueue();
    PreviewRequestQueue(const PreviewRequestQueue&) = delete;
    PreviewRequestQueue& operator=(const PreviewRequestQueue&) = delete;

    // Queues the work and returns its number (1, 2, ...).
    uint64_t submit(Work work);
    // Some request has not answered yet (running or waiting).
    bool isBusy() const;
    uint64_t lastRequested() const;
    uint64_t lastPublished() const;
    // Runs on the main thread whenever the last outstanding request has answered.
    void setIdleHandler(std::function<void()> handler);

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace screen
