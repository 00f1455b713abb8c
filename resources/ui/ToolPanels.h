#pragma once
// The panels of the three tools that keep their own controls: the overlay
// shape, the text watermarks and the top/bottom blend. Each builds its panel
// as a top-level object of the screen's file; the controls that act on a tool
// are that tool's outlets and aim at it, the rest are the screen's.

#include "resources/ui/InterfaceBuilder.h"

namespace resources::interface {

// "vwOverlaySetting", with the controls of the overlay-shape tool `tool`
// (laid over the preview) and their parts inside the tool itself.
void buildOverlayTool(Builder& screen, View* tool);
// "vwWatermarkSetting", with the styling controls of the text tool `tool`,
// the editor box inside the tool, and the screen's font row. The rendered
// boxes go into `watermarks` when given (a view framed with the tool),
// otherwise into a holder inside the tool.
void buildTextTool(Builder& screen, View* tool, View* watermarks = nullptr);
// "vwTopBottomBlend", the blend panel with its sliders and reset buttons.
void buildBlendPanel(Builder& screen);

}  // namespace resources::interface
