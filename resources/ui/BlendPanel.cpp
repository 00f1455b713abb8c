/*
 * Makes one panel-wide view, 300 points high, and gives it to the builder.
 */
#include "resources/ui/ToolPanels.h"

namespace resources::interface {

void buildBlendPanel(Builder& screen) {
    screen.topLevel("vwTopBottomBlend", instance<View>("TopBottomBlendView", Rect(0, 0, kPanelWidth, 300)));
}

}  // namespace resources::interface
