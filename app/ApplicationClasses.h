#pragma once
// Makes the application's classes known by name to the interface files, and
// the program's image resources known to the engine's effects by name.

namespace app {

void registerApplicationClasses();

}  // namespace app
