#pragma once
// A mouse, scroll or key event as views receive it. Locations are y-up:
// in the window's coordinates (origin at the window's lower left) and on the
// screen (origin at the lower left of the primary screen).

#include <cstdint>
#include <string>

#include "platform/Geometry.h"

namespace platform::ui {

class Window;

enum class EventType {
    LeftMouseDown,
    LeftMouseUp,
    LeftMouseDragged,
    RightMouseDown,
    RightMouseUp,
    RightMouseDragged,
    MouseMoved,
    MouseEntered,
    MouseExited,
    ScrollWheel,
    KeyDown,
    KeyUp,
    OtherMouseDown,  // a button other than the left and right
};

enum ModifierFlags : uint32_t {
    ShiftKeyMask = 1u << 17,
    ControlKeyMask = 1u << 18,
    AlternateKeyMask = 1u << 19,
    CommandKeyMask = 1u << 20,
};

// Key codes of the keys the editor reacts to, as its code names them.
enum KeyCode : uint16_t {
    KeyCodeReturn = 36,
    KeyCodeTab = 48,
    KeyCodeDelete = 51,  // backspace
    KeyCodeEscape = 53,
    KeyCodeForwardDelete = 117,
    KeyCodeLeftArrow = 123,
    KeyCodeRightArrow = 124,
    KeyCodeDownArrow = 125,
    KeyCodeUpArrow = 126,
    KeyCodeUnknown = 0xffff,
};

struct Event {
    EventType type = EventType::MouseMoved;
    Window* window = nullptr;
    Point locationInWindow;
    Point locationOnScreen;
    int clickCount = 0;  // mouse-down and mouse-up: 1 single, 2 double, ...
    uint32_t modifierFlags = 0;
    double scrollingDeltaX = 0, scrollingDeltaY = 0;
    uint16_t keyCode = KeyCodeUnknown;
    std::string characters;
};

}  // namespace platform::ui
