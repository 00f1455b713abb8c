#pragma once
// Running the main event loop from a test: timers fire, posted main-queue
// work runs and views deleted later are deleted, as in the running program.

#include <functional>

namespace testing_support {

// Runs the event loop for ms milliseconds.
void runEventsFor(int ms);
// Runs the event loop until the condition holds, for at most timeoutMs;
// returns the condition. The limit is multiplied by timeScale().
bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// What the limits of waits for expected work are multiplied by: more than 1
// in an instrumented build, which runs several times slower.
int timeScale();

}  // namespace testing_support
