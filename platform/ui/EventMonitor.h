#pragma once
// A local event monitor: a handler that sees the application's mouse-down
// events (left, right and other buttons) before they reach their target.
// The handler answers whether the event goes on; the token keeps the
// monitor installed, and removing it (or dropping the last copy) ends it.

#include <functional>
#include <memory>

#include "platform/ui/Event.h"

namespace platform::ui {

using EventMonitorHandler = std::function<bool(const Event&)>;

class EventMonitor {
public:
    // Mouse-down events of any button, once each, in the order they arrive.
    static std::shared_ptr<void> addLocalMonitorForMouseDownEvents(EventMonitorHandler handler);
    // Ends the monitor of the token; an unknown or empty token is ignored.
    static void removeMonitor(const std::shared_ptr<void>& token);
};

}  // namespace platform::ui
