#pragma once
// Makes the canvas tools known by name to the interface files that create
// them ("TouchDrawView", "AKPaintView", "VMBrushImageView", "CropRectView", ...).

namespace tools {

void registerToolClasses();

}  // namespace tools
