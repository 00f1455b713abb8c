/*
 * Observers sit in one list guarded by a mutex, and new ones go at the end, which gives the
 * delivery order. Posting copies the matching handlers under the lock and calls them after
 * releasing it.
 */
#include "platform/ui/NotificationCenter.h"

#include <algorithm>

namespace platform::ui {

void Observation::reset() {
    if (center_) center_->remove(id_);
    // Clearing the pointer makes a second reset, or the destructor after a reset, do nothing.
    center_ = nullptr;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so an Observation destroyed during program exit still has a center to call.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

Observation NotificationCenter::addObserver(const std::string& name, Handler handler) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextId_++;
    // Shared ownership keeps a handler alive for a delivery already under way after its entry is
    // erased.
    entries_.push_back({id, name, std::make_shared<Handler>(std::move(handler))});
    return Observation(this, id);
}

void NotificationCenter::remove(uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::postNotificationName(const std::string& name, std::any object, UserInfo userInfo) {
    // Handlers run outside the lock so they may post or (un)register; one
    // removed during the delivery is still called this time.
    std::vector<std::shared_ptr<Handler>> handlers;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (e.name == name) handlers.push_back(e.handler);
    }
    Notification notification{name, std::move(object), std::move(userInfo)};
    for (const auto& handler : handlers) (*handler)(notification);
}

}  // namespace platform::ui
