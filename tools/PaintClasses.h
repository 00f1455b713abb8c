#pragma once
// Makes the painting canvas and its brush settings known by name
// ("AKPaintView", "AKPaintControl") to the interface files.

namespace tools {

void registerPaintClasses();

}  // namespace tools
