#pragma once
// Where a text watermark lands when it is burnt into an image.

#include "engine/AddWatermarkObject.h"
#include "platform/Geometry.h"

namespace engine {

struct WatermarkPlacement {
    // The record's box on the image, moved 11 points right and made 8
    // points narrower (never narrower than nothing).
    platform::Rect textBox;
    // The drawing turns counter-clockwise by `radians` about the box's
    // centre; the two rectangles below are centred on that turned origin.
    double radians = 0;
    platform::Rect textRect;
    // The text box grown by 8/1000 of the image width left and right and
    // 2/1000 of its height above and below: the background colour's box.
    platform::Rect backgroundRect;
    // The record's size fraction times the image height, whole points, at
    // least one.
    double fontSize = 1;
};

WatermarkPlacement placeWatermark(const AddWatermarkObject& watermark, platform::Size imageSize);

}  // namespace engine
