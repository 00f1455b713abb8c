#pragma once
// Makes the editing screen known by name ("MainScreenViewController") to
// the window controller that installs it.

namespace screen {

void registerScreenClasses();

}  // namespace screen
