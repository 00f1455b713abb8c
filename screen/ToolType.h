#pragma once
// The editing modes. Rows 0..4 of the mode menu are modes 0..4.

#include <cstdint>

namespace screen {

enum ToolType : int32_t {
    ToolTypeEdge = 0,
    ToolTypeCustom = 1,
    ToolTypeCircular = 2,
    ToolTypeHorizontal = 3,
    ToolTypeVertical = 4,
    ToolTypeOverlay = 5,
    ToolTypeCrop = 6,
    ToolTypeRotate = 7,
    ToolTypeBorderStrokes = 8,
    ToolTypeBlend = 9,
    ToolTypeFace = 10,
    ToolTypeCustomErase = 11,
    ToolTypeAutoRect = 12,
    ToolTypeTextEditor = 13,
    ToolTypeNone = 14,
};

// The mode menu's rows, in order.
inline constexpr const char* ModeMenuNames[] = {"Border", "Custom", "Circular", "Horizontal", "Vertical"};
inline constexpr int kModeMenuRows = 5;

// The panels opened over a mode to look at the photo or lay a global edit:
// the mode beneath them is what a save writes.
inline bool isLookingPanel(int32_t toolType) {
    return toolType == ToolTypeCrop || toolType == ToolTypeRotate || toolType == ToolTypeTextEditor;
}

}  // namespace screen
