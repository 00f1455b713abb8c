#pragma once

// Each test program runs on an X server of its own. Programs that CTest runs
// side by side would otherwise share one display's pointer, keyboard focus
// and active window, and steal crossings and key presses from each other.
namespace testsupport {

// Starts a private Xvfb and points DISPLAY at it, unless
// VISTRANE_TEST_DISPLAY=inherit asks for the display the program was given
// (to watch the tests on a desktop) or Xvfb is not installed. The server
// ends with the program, also when the program dies. Call it before any
// thread starts.
void useOwnDisplay();

}  // namespace testsupport
