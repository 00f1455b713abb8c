#pragma once
// Running the main event loop from a test: timers fire, posted main-queue
// work runs and views deleted later are deleted, as in the running program.

#include <functional>

namespace testing_support {

// Runs the event loop for ms milliseconds.
void runEventsFor(int ms);
// Runs the event loop until the condition holds, for at most timeoutMs;
// returns the condition.
bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace testing_support
