#include "resources/ui/ToolPanels.h"

namespace resources::interface {

void buildOverlayTool(Builder& screen, View*) { screen.panel("vwOverlaySetting", 120, "OVERLAY"); }

}  // namespace resources::interface
