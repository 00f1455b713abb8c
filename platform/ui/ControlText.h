#pragma once
// Text of a control (a title, a label) drawn into a box: one block,
// centred on the box's height when it fits, else from the box's top.

#include <string>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/text/Font.h"
#include "platform/text/TextDrawing.h"

namespace platform {
class GraphicsContext;
}

namespace platform::ui {

void drawControlText(GraphicsContext& context, const std::string& text, const Rect& box, const Font& font,
                     const Color& color, TextAlignment alignment);

}  // namespace platform::ui
