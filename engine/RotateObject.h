#pragma once
// Quarter turns, fine rotation and the two flips of the preview and export.

namespace engine {

struct RotateObject {
    float angle = 0;           // 0, 90, 180, 270 or 360 degrees
    float variationAngle = 0;  // fine rotation in degrees
    bool isFlipH = false;      // mirror left to right
    bool isFlipV = false;      // mirror top to bottom

    friend bool operator==(const RotateObject&, const RotateObject&) = default;
};

}  // namespace engine
