#pragma once
// Makes the mask brush view ("VMBrushImageView") and the filter paint view
// ("CIMicroPaintView") known by name to the interface files.

namespace tools {

void registerBrushClasses();

}  // namespace tools
