#pragma once
// Makes the classes of this layer known by name to the interface files.

namespace controls {

void registerControlClasses();

}  // namespace controls
