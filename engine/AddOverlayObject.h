#pragma once
// One overlay shape: image name, rectangle, size, rotation, tint, opacity.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Color.h"
#include "platform/Geometry.h"

namespace engine {

struct AddOverlayObject {
    int32_t tagId = 0;  // nothing reads it
    // Fractions 0..1 of the overlay view.
    platform::Rect boundedRect;
    float alpha = 0;  // 0..255
    float angle = 0;  // degrees
    float shadowAmount = 0;  // carried, nothing reads it
    // Percent of the overlay view's smaller side.
    float percentSize = 0;
    std::optional<platform::Color> bgcolor;
    std::optional<std::string> imgName;

    // Every number 0 and both references absent (the plain initialiser).
    AddOverlayObject() = default;
    // Alpha 100, angle 0, white tint with alpha 100/255 (computed once from
    // the alpha), empty image name, size 100 percent.
    static AddOverlayObject initWithId(int32_t tagId, const platform::Rect& boundedRect);
};

}  // namespace engine
