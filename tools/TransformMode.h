#pragma once
// What a drag on the overlay-shape or text tool does, chosen by the press.

#include <cstdint>

namespace tools {

enum TransformMode : int64_t {
    TransformModeNone = 0,
    TransformModeScale = 1,
    TransformModeRotate = 2,
    TransformModeMove = 3,
};

}  // namespace tools
