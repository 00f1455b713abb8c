#pragma once
// Makes the canvas tools known by name to the interface files that create
// them ("TouchDrawView", "AKPaintView", "VMBrushImageView", "CropRectView",
// "TopBottomBlendView", ...).

namespace tools {

void registerToolClasses();

}  // namespace tools
