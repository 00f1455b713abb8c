#include "platform/ui/ControlText.h"

#include "platform/graphics/GraphicsContext.h"

namespace platform::ui {

void drawControlText(GraphicsContext& context, const std::string& text, const Rect& box, const Font& font,
                     const Color& color, TextAlignment alignment) {
    if (text.empty() || box.isEmpty()) return;
    // The text's first line hangs from the box's top edge; a box reaching
    // from the bottom up to the centred block's top edge centres it.
    double h = std::min(box.height(), sizeOfText(text, font).height);
    double reach = (box.height() + h) / 2;
    Rect line(box.minX(), context.isFlipped() ? box.maxY() - reach : box.minY(), box.width(), reach);
    drawText(context, text, line, TextAttributes{font, color, std::nullopt, 0, alignment});
}

}  // namespace platform::ui
