#pragma once
// Makes the application's classes known by name to the interface files.

namespace app {

void registerApplicationClasses();

}  // namespace app
