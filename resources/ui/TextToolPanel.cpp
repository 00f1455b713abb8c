#include "resources/ui/ToolPanels.h"

namespace resources::interface {

void buildTextTool(Builder& screen, View*) {
    View* text = screen.panel("vwWatermarkSetting", 100, "TEXT");
    screen.label(text, nullptr, Rect(10, 40, 50, 18), "Font");
    screen.label(text, "lblSelectedFontName", Rect(60, 40, 150, 18), "");
    screen.button(text, nullptr, Rect(216, 36, 62, 24), "Choose", "selectFontTapped:");
}

}  // namespace resources::interface
